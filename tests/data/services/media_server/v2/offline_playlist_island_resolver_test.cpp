/*
 * Checks how a partly cached track is cut into islands, runs of consecutive available segments
 * that can be played offline. A fixed track of ten segments is resolved against a set of missing
 * sequence numbers, and each island is compared by its place in the track and by its own manifest.
 * Selection by a target position then works on the islands found.
 */
#include "data/services/media_server/v2/offline_playlist_island_resolver.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <set>

using namespace zavro;
using zavro::test::runTask;
using namespace std::chrono;

namespace {

/// Segments 0-9 of 6 s each; segment 5 opens a new discontinuity and segment 7 another.
HlsManifest tenSegments(TrackLifecycle lifecycle)
{
    HlsManifest m;
    m.trackId = "t1";
    m.lifecycle = lifecycle;
    m.targetDuration = seconds{6};
    m.headerLines = {"#EXTM3U", "#EXT-X-PLAYLIST-TYPE:VOD", "#EXT-X-MEDIA-SEQUENCE:0",
                     "#EXT-X-ENDLIST"};
    std::int64_t discontinuity = 0;
    for (std::int64_t n = 0; n < 10; ++n) {
        HlsSegment s;
        s.tags = {"#EXTINF:6,"};
        // Segments 0-4 get discontinuity 0, 5 and 6 get 1, and 7-9 get 2.
        if (n == 5 || n == 7) {
            ++discontinuity;
            s.tags.insert(s.tags.begin(), "#EXT-X-DISCONTINUITY");
        }
        s.key = SegmentKey{"t1", discontinuity, n};
        s.duration = seconds{6};
        s.mediaPosition = seconds{6 * n};
        m.segments.push_back(s);
    }
    return m;
}

QCoro::Task<bool> islandAnswer(bool available)
{
    co_return available;
}

OfflinePlaylistIslandResolver::IsAvailable cachedExcept(std::set<std::int64_t> missing)
{
    // The set is captured by copy because the returned function is called after cachedExcept has
    // ended.
    return [missing](const SegmentKey &key) {
        return islandAnswer(!missing.count(key.mediaSequence));
    };
}

std::vector<OfflinePlaylistIsland> resolve(TrackLifecycle lifecycle, std::set<std::int64_t> missing)
{
    return runTask(
        OfflinePlaylistIslandResolver::resolve(tenSegments(lifecycle), cachedExcept(missing)));
}

} // namespace

TEST(OfflinePlaylistIslands, AHoleSplitsTheTrackIntoTwoIslands)
{
    const auto islands = resolve(TrackLifecycle::Finalized, {4});
    ASSERT_EQ(islands.size(), 2u);
    // Segments 0-3 last 4 x 6 s = 24 s. The second island starts after five segments, at 30 s, and
    // lasts another 30 s.
    EXPECT_EQ(islands[0].origin, (PlaylistViewOrigin{SegmentKey{"t1", 0, 0}, 0s, 24s}));
    EXPECT_EQ(islands[1].origin, (PlaylistViewOrigin{SegmentKey{"t1", 1, 5}, 30s, 30s}));
    const auto &second = islands[1].manifest;
    // The track is finalized, but an island that is only part of it must not claim to be complete.
    EXPECT_EQ(second.lifecycle, TrackLifecycle::Growing);
    EXPECT_EQ(second.mediaSequence, 5);
    EXPECT_EQ(second.discontinuitySequence, 1);
    // The playlist type and the end tag are dropped, since both describe the whole track.
    EXPECT_EQ(second.headerLines, (std::vector<std::string>{"#EXTM3U", "#EXT-X-MEDIA-SEQUENCE:5",
                                                            "#EXT-X-DISCONTINUITY-SEQUENCE:1"}));
    // Segment 5 loses its discontinuity tag because it now opens the playlist, and the header
    // already states sequence 1. Segment 7 lies inside the island and keeps its tag.
    EXPECT_EQ(second.segments.front().tags, std::vector<std::string>{"#EXTINF:6,"});
    EXPECT_EQ(second.segments[2].tags,
              (std::vector<std::string>{"#EXT-X-DISCONTINUITY", "#EXTINF:6,"}));
    // Positions restart with the island: segment 6 is at 36 s in the track and at 6 s here.
    EXPECT_EQ(second.segments[1].mediaPosition, 6s);

    struct Case
    {
        std::optional<microseconds> target;
        std::optional<std::int64_t> firstSequence;
    };
    // Without a target the first island is taken. Both ends belong to an island, so 24 s still
    // finds the first and 60 s the second, while 27 s falls into the hole and 61 s lies past the
    // end.
    const Case cases[] = {{std::nullopt, 0}, {24s, 0}, {27s, std::nullopt},
                          {30s, 5},          {60s, 5}, {61s, std::nullopt}};
    for (const auto &c : cases) {
        const auto chosen = OfflinePlaylistIslandResolver::select(islands, c.target);
        EXPECT_EQ(chosen ? std::optional(chosen->manifest.mediaSequence) : std::nullopt,
                  c.firstSequence);
    }
}

TEST(OfflinePlaylistIslands, OnlyTheWholeOfAFinalizedTrackIsFinalized)
{
    const auto whole = resolve(TrackLifecycle::Finalized, {});
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].manifest.lifecycle, TrackLifecycle::Finalized);
    EXPECT_EQ(whole[0].origin, (PlaylistViewOrigin{SegmentKey{"t1", 0, 0}, 0s, 60s}));
    // Having every segment is not enough, because a growing track may still get more.
    EXPECT_EQ(resolve(TrackLifecycle::Growing, {})[0].manifest.lifecycle, TrackLifecycle::Growing);

    const auto none = resolve(TrackLifecycle::Finalized, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_TRUE(none.empty());
    // With no islands, even a request without a target finds nothing.
    EXPECT_EQ(OfflinePlaylistIslandResolver::select(none, std::nullopt), std::nullopt);
}
