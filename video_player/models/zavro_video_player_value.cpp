/*
 * Maps the player enums to their text names and back, and compares controller values for change
 * detection. The names are found by casting an enumerator to an index, so each table must follow
 * the declaration order of its enum.
 */
#include "video_player/models/zavro_video_player_value.h"

#include <array>

namespace zavro {

namespace {

// Serves both ZavroVideoPlayerStatus and PlayerStatus, so the two enums must keep the same order.
constexpr std::array statusNames{"kNoSource", "kLoading", "kSuccess", "kFailure"};

bool sameFailure(const std::optional<Failure> &a, const std::optional<Failure> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Two absent failures are equal; past the check above, `b` holds a value whenever `a` does.
    return !a || a->isSameAs(*b);
}

} // namespace

const char *zavroVideoPlayerStatusName(ZavroVideoPlayerStatus status)
{
    return statusNames[static_cast<std::size_t>(status)];
}

// The match is exact and case-sensitive: "kSuccess" is found at index 2 and becomes that
// enumerator, while "success" fails.
Result<ZavroVideoPlayerStatus> parseZavroVideoPlayerStatus(std::string_view name)
{
    for (std::size_t i = 0; i < statusNames.size(); ++i) {
        if (name == statusNames[i])
            return static_cast<ZavroVideoPlayerStatus>(i);
    }
    return Failure::decoding("unknown ZavroVideoPlayerStatus '" + std::string(name) + "'");
}

bool ZavroVideoPlayerValue::operator==(const ZavroVideoPlayerValue &other) const
{
    return status == other.status && video == other.video && sameFailure(failure, other.failure);
}

std::string enumText(PlayerStatus value)
{
    return std::string("PlayerStatus.") + statusNames[static_cast<std::size_t>(value)];
}

std::string enumText(PlaybackDirection value)
{
    return std::string("PlaybackDirection.") + playbackDirectionName(value);
}

std::string enumText(ArchiveDurationWait value)
{
    // A new enumerator needs its name at the same place here, or the index runs past the end.
    constexpr std::array names{"reached", "timedOut", "closed"};
    return std::string("ArchiveDurationWait.") + names[static_cast<std::size_t>(value)];
}

std::string enumText(VodCompletionAction value)
{
    constexpr std::array names{"stop", "goLive", "reloadPlaylist"};
    return std::string("VodCompletionAction.") + names[static_cast<std::size_t>(value)];
}

std::string enumText(VodPlaylistCompletionOutcome value)
{
    constexpr std::array names{"grew", "unchanged", "stale"};
    return std::string("VodPlaylistCompletionOutcome.") + names[static_cast<std::size_t>(value)];
}

const char *playbackDirectionName(PlaybackDirection direction)
{
    return direction == PlaybackDirection::forward ? "forward" : "backward";
}

} // namespace zavro
