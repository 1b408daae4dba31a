#pragma once

#include <memory>

namespace zavro {

class WebRtcVoiceEngine;

/// An engine on the desktop's GStreamer stack (the default microphone and output), with the
/// voice session's timings; without the stack its connections fail and are logged.
std::shared_ptr<WebRtcVoiceEngine> makeDesktopVoiceEngine();

} // namespace zavro
