#pragma once

#include "app/features/session/session_page_event.h"
#include "domain/models/session/media.h"
#include "video_player/models/zavro_video_player_value.h"

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

struct OnlineState;

/// The other cameras of the session a switch can go to: the session's videos in their order,
/// without the one playing and without any that has no format to play.
std::vector<Media>
selectParallelVideoAlternatives(const std::optional<std::string> &selectedMediaId,
                                const std::vector<Media> &media);

/// The 5-second step of a player position; the row follows the position only when it changes,
/// so thumbnails move in 5-second steps and are not rebuilt at frame rate. Negative positions
/// count as step 0.
std::int64_t parallelVideoPositionBucket(std::chrono::milliseconds position);

/// Why a camera's tile cannot be tapped, when it cannot.
enum class ParallelVideoTileBlock { None, MomentUnavailable, MobileDataDisabled };

/// One camera of the row at the session moment now playing.
struct ParallelVideoTile
{
    Media media;
    bool live = false;
    /// The camera recorded the moment (a live camera always does).
    bool covers = false;
    /// The position in that camera's video of the moment; zero for a live camera.
    std::chrono::microseconds position{0};
    bool enabled = false;
    ParallelVideoTileBlock block = ParallelVideoTileBlock::None;
    bool operator==(const ParallelVideoTile &) const = default;
};

/// What the row needs besides the alternatives: the playing camera and its position (as last
/// taken, in 5-second steps), the connection and the setting for playback on mobile data, and
/// whether the player is loading (every tile waits then).
struct ParallelVideoContext
{
    Media selected;
    std::chrono::milliseconds position{0};
    bool onMobileData = false;
    bool allowPlaybackOnMobileData = true;
    ZavroVideoPlayerStatus playerStatus = ZavroVideoPlayerStatus::kSuccess;
};

/// The session moment every tile shows: the playing camera's session time of the position.
std::chrono::system_clock::time_point parallelVideoSessionTime(const ParallelVideoContext &context);

std::vector<ParallelVideoTile> parallelVideoTiles(const std::vector<Media> &alternatives,
                                                  const ParallelVideoContext &context);

/// The event a tap on an enabled tile sends to the session page: a live camera goes live; a
/// recorded one opens at the same session moment, keeping the play or pause state, and the page
/// keeps following it. None for a disabled tile.
std::optional<SessionPageEvent> parallelVideoTap(const ParallelVideoTile &tile,
                                                 const ParallelVideoContext &context);

} // namespace zavro
