/*
 * Passes the engine's signals to the sender set by setSender, either awaited by the caller through
 * send or with failures logged through post, which itself goes through send.
 */
#include "app/features/voice/voice_signal_outbox.h"

#include "core/async/uncaught_error.h"

#include <stdexcept>

namespace zavro {

VoiceSignalOutbox::VoiceSignalOutbox(ZavroLogger logger) : m_logger(std::move(logger)) {}

QCoro::Task<> VoiceSignalOutbox::send(std::string to, VoiceSignalKind kind,
                                      std::string payload) const
{
    if (!m_sender)
        throw std::runtime_error("no signal sender before start");
    // The copy keeps the callable and its captures alive until the send ends, even if setSender
    // replaces m_sender meanwhile.
    auto sender = m_sender;
    auto sending = sender(std::move(to), kind, std::move(payload));
    co_await std::move(sending);
}

QCoro::Task<> VoiceSignalOutbox::post(std::shared_ptr<const void> owner, std::string to,
                                      VoiceSignalKind kind, std::string payload) const
{
    const auto keep = std::move(owner);
    try {
        // The member's id is copied, not moved, because the log line below still needs it.
        auto sending = send(to, kind, std::move(payload));
        co_await std::move(sending);
    } catch (...) {
        m_logger.warning(std::string("sending ") + voiceSignalKindName(kind) + " to " + to +
                             " failed",
                         describeError(std::current_exception()));
    }
}

} // namespace zavro
