#pragma once

#include <chrono>
#include <string>

namespace zavro {

/// A signed address of a video's thumbnail and when it stops working.
struct VideoThumbnailUrl
{
    std::string url;
    std::chrono::system_clock::time_point expiresAt;
    bool operator==(const VideoThumbnailUrl &) const = default;
};

} // namespace zavro
