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
    /// Cancels what the output plays from the microphone's signal (noise suppression and gain
    /// are always on).
    bool echoCancellation = true;
};

/// Whether GStreamer has every element the voice stack needs (webrtcbin, webrtcdsp, opus).
bool gstVoiceAvailable();
/// The GStreamer elements voice needs that this installation lacks, in a fixed order; empty
/// when voice can run.
std::vector<std::string> gstVoiceMissingElements();

struct GstVoiceFactories
{
    VoicePeerConnectionFactory peerConnections;
    VoiceMicrophoneFactory microphone;
};

/// One engine's connections and microphone over `webrtcbin`, sharing one pipeline: the
/// microphone branch (`webrtcdsp` for echo cancellation, noise suppression and gain, `volume`
/// for muting, `opusenc`) is encoded once and fanned out to every connection; what arrives is
/// decoded, metered by `level` (its energy totals stand in for the stats webrtcbin lacks),
/// mixed and played through the echo probe. The pipeline lives as long as any connection or the
/// microphone stream. Every callback is handed to the main thread.
GstVoiceFactories gstVoiceFactories(std::shared_ptr<const GstVoiceOptions> options);

} // namespace zavro
