#pragma once

#include "app/features/voice/voice_peer_connection.h"

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zavro {

/// The microphone of a joined voice channel, opened through the platform's factory.
/// - `open` asks the factory once; without a factory, or when it fails, throws or gives no
///   stream, there is no stream (the channel goes on listen-only) and the reason is logged.
/// - An opened stream starts muted; `setMuted` switches its audio tracks, and does nothing
///   without a stream.
/// - `release` stops the tracks and lets the stream go for good: a stream that arrives after it
///   is released at once.
/// Owned by the voice engine; main thread only.
class VoiceMicrophone
{
public:
    VoiceMicrophone(VoiceMicrophoneFactory factory, ZavroLogger logger);

    QCoro::Task<> open(nlohmann::ordered_json constraints);
    /// The open stream; null before `open`, without a microphone and after `release`.
    const std::shared_ptr<VoiceMediaStream> &stream() const { return m_stream; }
    void setMuted(bool muted);
    void release();

private:
    VoiceMicrophoneFactory m_factory;
    ZavroLogger m_logger;
    std::shared_ptr<VoiceMediaStream> m_stream;
    bool m_released = false;
};

} // namespace zavro
