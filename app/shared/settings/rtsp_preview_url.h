#pragma once

#include <optional>
#include <string>

namespace zavro {

/// `url` unchanged when a camera preview can be played from it: it parses, names a host, and
/// its scheme is rtsp or rtsps in any case; otherwise none.
std::optional<std::string> validatedRtspCameraPreviewUrl(const std::string &url);

} // namespace zavro
