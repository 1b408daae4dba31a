#pragma once

#include "core/result/failure.h"
#include "core/result/result.h"
#include "video_player/models/video_info.h"

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// Where loading stands for a player controller, in this order.
enum class ZavroVideoPlayerStatus { kNoSource, kLoading, kSuccess, kFailure };
/// "kNoSource", "kLoading", "kSuccess", "kFailure".
const char *zavroVideoPlayerStatusName(ZavroVideoPlayerStatus status);
/// The status of its value name; any other text is a decoding failure.
Result<ZavroVideoPlayerStatus> parseZavroVideoPlayerStatus(std::string_view name);

/// The observable state of a player controller. Replaced as a whole on every change.
struct ZavroVideoPlayerValue
{
    ZavroVideoPlayerStatus status = ZavroVideoPlayerStatus::kNoSource;
    std::optional<VideoInfo> video;
    std::optional<Failure> failure;

    /// Failures compare by identity (copies of one failure are equal): a controller that reports
    /// the same failure again publishes no change, a new failure always is one.
    bool operator==(const ZavroVideoPlayerValue &other) const;

    bool isLive() const { return video && video->isLive(); }
    bool isSeekable() const { return video && video->isSeekable(); }
};

/// The load status of one native player.
enum class PlayerStatus { kNoSource, kLoading, kSuccess, kFailure };
enum class PlaybackDirection { forward, backward };
/// Outcome of waiting for the VOD player's duration to pass a target.
enum class ArchiveDurationWait { reached, timedOut, closed };
/// What the controller does when the VOD player reaches its end.
enum class VodCompletionAction { stop, goLive, reloadPlaylist };
/// Outcome of reloading the VOD playlist after its end was reached.
enum class VodPlaylistCompletionOutcome { grew, unchanged, stale };

/// Type name, a point and the value name ("VodCompletionAction.goLive").
std::string enumText(PlayerStatus value);
std::string enumText(PlaybackDirection value);
std::string enumText(ArchiveDurationWait value);
std::string enumText(VodCompletionAction value);
std::string enumText(VodPlaylistCompletionOutcome value);
/// "forward" or "backward", as libmpv's "play-dir" takes it.
const char *playbackDirectionName(PlaybackDirection direction);

} // namespace zavro
