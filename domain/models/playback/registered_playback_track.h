#pragma once

#include "domain/models/playback/video_track.h"

#include <cstdint>
#include <string>

namespace zavro {

/// What a lookup of an active track answers: the handle that holds it, the handle's account and
/// the newest view of the track registered under it.
struct RegisteredPlaybackTrack
{
    std::string handleId;
    std::string ownerUserId;
    std::int64_t accountEpoch = 0;
    std::int64_t endpointGeneration = 0;
    VideoTrack track;
};

} // namespace zavro
