/*
 * Builds the tiles for switching to another video of the same session at the same moment. The
 * selected video's position is converted to session time, each alternative is checked against that
 * moment, and a tap on an enabled tile becomes an event for the session page. Nothing is stored
 * here, so tiles and taps agree on the moment only when given the same context.
 */
#include "app/features/session/view/parallel_video_switcher.h"

#include "domain/features/online/online_state.h"

using namespace std::chrono;

namespace zavro {

std::vector<Media>
selectParallelVideoAlternatives(const std::optional<std::string> &selectedMediaId,
                                const std::vector<Media> &media)
{
    std::vector<Media> alternatives;
    for (const auto &m : media) {
        // With no selection nothing is left out here; media without a format is still skipped
        // below.
        if (selectedMediaId && m.uuid == *selectedMediaId)
            continue;
        if (!m.format)
            continue;
        alternatives.push_back(m);
    }
    return alternatives;
}

// Groups positions into five-second steps: 4,999 ms gives 0 and 12,400 ms gives 2. Zero and
// negative positions share bucket 0.
std::int64_t parallelVideoPositionBucket(milliseconds position)
{
    if (position.count() <= 0)
        return 0;
    return position.count() / 5000;
}

system_clock::time_point parallelVideoSessionTime(const ParallelVideoContext &context)
{
    return context.selected.sessionTimeForPosition(duration_cast<microseconds>(context.position));
}

std::vector<ParallelVideoTile> parallelVideoTiles(const std::vector<Media> &alternatives,
                                                  const ParallelVideoContext &context)
{
    const auto moment = parallelVideoSessionTime(context);
    std::vector<ParallelVideoTile> tiles;
    tiles.reserve(alternatives.size());
    for (const auto &media : alternatives) {
        ParallelVideoTile tile;
        tile.media = media;
        tile.live = media.isLive;
        tile.covers = tile.live || media.coversSessionTime(moment);
        const bool blocked =
            !tile.live && context.onMobileData && !context.allowPlaybackOnMobileData;
        tile.position = tile.live ? microseconds{0} : media.positionForSessionTime(moment);
        tile.enabled =
            tile.covers && !blocked && context.playerStatus != ZavroVideoPlayerStatus::kLoading;
        // A missing moment outranks the mobile data block when both apply. While the player is
        // loading, a tile can be disabled with neither reason set.
        if (!tile.covers)
            tile.block = ParallelVideoTileBlock::MomentUnavailable;
        else if (blocked)
            tile.block = ParallelVideoTileBlock::MobileDataDisabled;
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

std::optional<SessionPageEvent> parallelVideoTap(const ParallelVideoTile &tile,
                                                 const ParallelVideoContext &context)
{
    if (!tile.enabled)
        return std::nullopt;
    // Live media has no position to match, so this request carries no session time.
    if (tile.live)
        return SessionPageEvent{SessionPageLiveModeRequested{tile.media, true}};
    SessionPageMediaSelected selected;
    selected.media = tile.media;
    selected.sessionTime = parallelVideoSessionTime(context);
    selected.policy = MediaSelectionPlaybackPolicy::PreserveCurrent;
    selected.rememberTrack = true;
    return SessionPageEvent{std::move(selected)};
}

} // namespace zavro
