#pragma once

#include "domain/features/voice/voice_records.h"

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>

namespace zavro {

/// Sends one signal to a member through the box.
using VoiceSignalSender =
    std::function<QCoro::Task<>(std::string to, VoiceSignalKind kind, std::string payload)>;

/// The way out of a voice engine's offers, answers and candidates: the sender the engine was
/// started with.
/// - Before a sender is set every signal fails with an exception.
/// - `send` resumes once the sender took the signal; what the sender throws reaches the caller.
/// - `post` waits for nobody: a failure is logged with the signal's kind and member, and
///   `owner` is kept alive until the send ends.
/// Each send uses the sender of the moment it starts. Owned by the voice engine; main thread only.
class VoiceSignalOutbox
{
public:
    explicit VoiceSignalOutbox(ZavroLogger logger);

    void setSender(VoiceSignalSender sender) { m_sender = std::move(sender); }
    QCoro::Task<> send(std::string to, VoiceSignalKind kind, std::string payload) const;
    QCoro::Task<> post(std::shared_ptr<const void> owner, std::string to, VoiceSignalKind kind,
                       std::string payload) const;

private:
    VoiceSignalSender m_sender;
    ZavroLogger m_logger;
};

} // namespace zavro
