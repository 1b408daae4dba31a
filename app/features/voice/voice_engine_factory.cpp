/*
 * Builds the voice engine on GStreamer's connection and microphone factories, and reports which
 * media elements are missing.
 */
#include "app/features/voice/voice_engine_factory.h"

#include "app/features/voice/gst_peer_connection.h"
#include "app/features/voice/web_rtc_voice_engine.h"

namespace zavro {

std::shared_ptr<WebRtcVoiceEngine>
makeDesktopVoiceEngine(std::shared_ptr<const GstVoiceOptions> devices)
{
    WebRtcVoiceEngineOptions options;
    // Without the stack both factories keep the defaults of the options, and an engine is created
    // all the same.
    if (gstVoiceAvailable()) {
        auto stack = gstVoiceFactories(std::move(devices));
        options.peerConnectionFactory = std::move(stack.peerConnections);
        options.microphoneFactory = std::move(stack.microphone);
    }
    return WebRtcVoiceEngine::create(std::move(options));
}

VoiceMediaAvailability desktopVoiceMediaAvailability()
{
    return {gstVoiceMissingElements()};
}

} // namespace zavro
