#pragma once

#include "domain/models/session/video_v2.h"

#include "core/stream/stream.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// Signed thumbnail URLs of cloud videos. Main thread only.
class VideoThumbnailResolver
{
public:
    virtual ~VideoThumbnailResolver() = default;
    /// Grows whenever a new cloud thumbnail URL becomes known; a new listener first receives the
    /// current value.
    virtual Stream<std::int64_t> generation() = 0;
    /// The video's own non-empty `thumbnailUrl`; for a cloud or both video while signed in, the
    /// cached signed URL, or none while one is being fetched; none otherwise.
    virtual std::optional<std::string> resolve(const VideoV2 &video) = 0;
};

} // namespace zavro
