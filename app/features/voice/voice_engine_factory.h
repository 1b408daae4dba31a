#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zavro {

class WebRtcVoiceEngine;
struct GstVoiceOptions;

/// An engine on the desktop's GStreamer stack over `devices` (the microphone, the output and
/// the addresses ICE gathers on), with the voice session's timings; without the stack its
/// connections fail and are logged.
std::shared_ptr<WebRtcVoiceEngine>
makeDesktopVoiceEngine(std::shared_ptr<const GstVoiceOptions> devices);

/// Whether this installation can carry voice at all: the media elements it lacks (none when it
/// can). Looked at once by the voice registration; a channel is not joined without them, since
/// it would show as connected and carry no sound.
struct VoiceMediaAvailability
{
    std::vector<std::string> missingElements;
    bool available() const { return missingElements.empty(); }
};

/// The desktop stack's availability, asked of GStreamer.
VoiceMediaAvailability desktopVoiceMediaAvailability();

} // namespace zavro
