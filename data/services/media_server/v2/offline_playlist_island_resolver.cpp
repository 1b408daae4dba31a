/*
 * Cuts a manifest into runs of available segments and makes each run a manifest that can stand
 * alone. Segments are asked about in order, and a gap or the end of the list closes the current
 * run. Times inside an island restart at zero, while its origin keeps the first key and the offset
 * in the whole track, which is what the selection by target time compares against.
 */
#include "data/services/media_server/v2/offline_playlist_island_resolver.h"

#include "core/format/hls_tags.h"
#include "core/format/trim.h"

#include <algorithm>
#include <string_view>

namespace zavro {

namespace {

// The run must not be empty, as its first segment is read unchecked; both callers test for that.
OfflinePlaylistIsland islandOf(const HlsManifest &source, std::vector<HlsSegment> run)
{
    OfflinePlaylistIsland island;
    auto &m = island.manifest;
    m.trackId = source.trackId;
    m.targetDuration = source.targetDuration;
    // A run is an ordered part of the source, so equal sizes mean that nothing is missing.
    m.lifecycle =
        source.lifecycle == TrackLifecycle::Finalized && run.size() == source.segments.size()
            ? TrackLifecycle::Finalized
            : TrackLifecycle::Growing;
    const auto first = run.front().key;
    m.mediaSequence = first.mediaSequence;
    m.discontinuitySequence = first.discontinuitySequence;
    island.origin.originKey = first;
    // Must be read before the loop below resets the positions.
    island.origin.mediaOffset = run.front().mediaPosition;
    std::chrono::microseconds position{0};
    // Two 4 s segments at 20 s and 24 s move to 0 s and 4 s, and the view lasts 8 s.
    for (auto &segment : run) {
        segment.mediaPosition = position;
        segment.uri.clear();
        position += segment.duration;
    }
    island.origin.viewDuration = position;
    // The first key's discontinuity number already counts this tag; keeping it would count the
    // break twice.
    std::erase_if(run.front().tags,
                  [](const std::string &tag) { return trimmedView(tag) == hlsDiscontinuityTag; });
    m.segments = std::move(run);
    bool sawMedia = false;
    bool sawDiscontinuity = false;
    for (const auto &line : source.headerLines) {
        const auto text = trimmedView(line);
        if (text == hlsEndListTag || text == hlsOnDemandTypeLine)
            continue;
        if (line.starts_with(hlsMediaSequenceTag)) {
            m.headerLines.push_back(std::string(hlsMediaSequenceTag) +
                                    std::to_string(first.mediaSequence));
            sawMedia = true;
        } else if (line.starts_with(hlsDiscontinuitySequenceTag)) {
            m.headerLines.push_back(std::string(hlsDiscontinuitySequenceTag) +
                                    std::to_string(first.discontinuitySequence));
            sawDiscontinuity = true;
        } else {
            m.headerLines.push_back(line);
        }
    }
    // A playlist without this tag numbers its segments from 0, which would be wrong for a run that
    // starts later in the track.
    if (!sawMedia)
        m.headerLines.push_back(std::string(hlsMediaSequenceTag) +
                                std::to_string(first.mediaSequence));
    if (!sawDiscontinuity)
        m.headerLines.push_back(std::string(hlsDiscontinuitySequenceTag) +
                                std::to_string(first.discontinuitySequence));
    return island;
}

} // namespace

QCoro::Task<std::vector<OfflinePlaylistIsland>>
OfflinePlaylistIslandResolver::resolve(HlsManifest manifest, IsAvailable isAvailable)
{
    std::vector<OfflinePlaylistIsland> islands;
    std::vector<HlsSegment> run;
    // The manifest is held by value, so this reference stays valid while the availability check is
    // suspended.
    for (const auto &segment : manifest.segments) {
        if (co_await isAvailable(segment.key)) {
            run.push_back(segment);
        } else if (!run.empty()) {
            // The exchange leaves the run empty for the next island, and further missing segments
            // add nothing: yes, yes, no, no, yes gives islands of two segments and one.
            islands.push_back(islandOf(manifest, std::exchange(run, {})));
        }
    }
    // A run that reaches the last segment has no gap after it to close it.
    if (!run.empty())
        islands.push_back(islandOf(manifest, std::move(run)));
    co_return islands;
}

std::optional<OfflinePlaylistIsland>
OfflinePlaylistIslandResolver::select(const std::vector<OfflinePlaylistIsland> &islands,
                                      std::optional<std::chrono::microseconds> target)
{
    if (islands.empty())
        return std::nullopt;
    if (!target)
        return islands.front();
    // An island at 20 s lasting 8 s holds 20 s to 28 s; a target in a gap matches none and is not
    // moved to a neighbour.
    const auto found = std::find_if(islands.begin(), islands.end(), [&](const auto &island) {
        return island.origin.mediaOffset <= *target &&
               *target <= island.origin.mediaOffset + island.origin.viewDuration;
    });
    return found == islands.end() ? std::nullopt : std::optional(*found);
}

} // namespace zavro
