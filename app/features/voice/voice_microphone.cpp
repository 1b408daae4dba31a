/*
 * Opens the microphone stream, keeps it and switches its audio tracks. open() waits for the
 * factory, and release() may run during that wait; m_released is how the resumed open() learns of
 * it.
 */
#include "app/features/voice/voice_microphone.h"

#include "core/async/uncaught_error.h"

namespace zavro {

VoiceMicrophone::VoiceMicrophone(VoiceMicrophoneFactory factory, ZavroLogger logger)
    : m_factory(std::move(factory)), m_logger(std::move(logger))
{}

QCoro::Task<> VoiceMicrophone::open(nlohmann::ordered_json constraints)
{
    // Starting from a failure lets a missing factory take the same listen-only path as one that
    // fails.
    Result<std::shared_ptr<VoiceMediaStream>> opened =
        Failure::notAvailable("microphone", "no microphone facility");
    if (m_factory) {
        // The call itself is inside the try as well, since a factory may throw before it returns a
        // task.
        try {
            auto opening = m_factory(std::move(constraints));
            opened = co_await std::move(opening);
        } catch (...) {
            opened = Failure::unknown(describeError(std::current_exception()).text);
        }
    }
    // Tested before the stream is stored: release() found nothing to stop at that time, so the
    // late stream has to be let go here.
    if (m_released) {
        if (opened && opened.value())
            opened.value()->release();
        co_return;
    }
    if (!opened || !opened.value()) {
        m_logger.warning("microphone unavailable — continuing listen-only",
                         opened ? ErrorInfo("Failure", "no stream") : ErrorInfo(opened.failure()));
        m_stream = nullptr;
        co_return;
    }
    m_stream = opened.value();
    setMuted(true);
}

void VoiceMicrophone::setMuted(bool muted)
{
    if (!m_stream)
        return;
    for (const auto &track : m_stream->audioTracks())
        track->setEnabled(!muted);
}

void VoiceMicrophone::release()
{
    m_released = true;
    if (!m_stream)
        return;
    for (const auto &track : m_stream->audioTracks())
        track->stop();
    m_stream->release();
    m_stream = nullptr;
}

} // namespace zavro
