#pragma once

#include "app/features/voice/voice_peer_connection.h"

#include <memory>
#include <string>
#include <vector>

namespace zavro {

/// How the GStreamer stack meets the machine: gst-launch descriptions of the microphone and
/// the output, and the only addresses ICE may gather candidates on (all when empty).
struct GstVoiceOptions
{
    std::string microphone = "autoaudiosrc";
    std::string output = "autoaudiosink";
    std::vector<std::string> localAddresses;
    /// Echo cancellation needs an echo probe on the played audio; each connection plays its own
    /// branch, so it stays off until the output is mixed in one place (noise suppression and
    /// gain stay on).
    bool echoCancellation = false;
};

/// Whether GStreamer has every element the voice stack needs (webrtcbin, webrtcdsp, opus).
bool gstVoiceAvailable();

/// Connections over `webrtcbin`: the microphone branch (`webrtcdsp` for echo cancellation,
/// noise suppression and gain, `volume` for muting, `opusenc`) feeds each connection, and what
/// arrives is decoded, metered by `level` (its energy totals stand in for the stats webrtcbin
/// lacks) and played. Every callback is handed to the main thread.
VoicePeerConnectionFactory gstPeerConnectionFactory(std::shared_ptr<const GstVoiceOptions> options);
VoiceMicrophoneFactory gstMicrophoneFactory(std::shared_ptr<const GstVoiceOptions> options);

} // namespace zavro
