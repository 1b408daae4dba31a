/*
 * Follows a video track from its identity for selection to the mapping between session time and
 * media position, and on to a playlist view that covers just part of the track. Times are absolute
 * session instants and positions are offsets from the track start, divided by the timeline scale.
 */
#include "domain/models/playback/local_playback_endpoint.h"
#include "domain/models/playback/video_track.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;

namespace {

SessionInstant trackAt(int hours, int minutes, int secs)
{
    return SessionInstant{sys_days{year{2024} / 3 / 1}} + hours * 1h + minutes * 1min + secs * 1s;
}

} // namespace

TEST(VideoTrack, SelectsItsTrimmedCameraOrItselfAlone)
{
    VideoTrack track;
    track.trackId = "t1";
    // A camera id of blanks counts as none, so the track is selected by its own id.
    track.cameraId = "   ";
    EXPECT_EQ(track.selectionKey(), (TrackSelectionKey{TrackSelectionKind::StandaloneTrack, "t1"}));
    track.cameraId = " 3 ";
    EXPECT_EQ(track.selectionKey(), (TrackSelectionKey{TrackSelectionKind::Camera, "3"}));
    EXPECT_EQ(track.selectionKey().toString(), "camera:3");
    // The kind is compared before the id, so camera "1" precedes standalone "0".
    EXPECT_LT((TrackSelectionKey{TrackSelectionKind::Camera, "1"}),
              (TrackSelectionKey{TrackSelectionKind::StandaloneTrack, "0"}));
}

TEST(VideoTrack, MapsSessionTimeThroughItsScaleBothWays)
{
    VideoTrack track;
    track.startTime = trackAt(10, 0, 0);
    track.timelineScale = 2;
    const auto mapping = track.timelineMapping();
    // Ten session seconds at scale 2 are 5 s of media. Times before the start give negative
    // positions rather than being clamped to zero.
    EXPECT_EQ(mapping.positionForSessionTime(trackAt(10, 0, 10)), 5s);
    EXPECT_EQ(mapping.sessionTimeForPosition(5s), trackAt(10, 0, 10));
    EXPECT_EQ(mapping.positionForSessionTime(trackAt(9, 59, 58)), -1s);
    // 3 µs at scale 2 is 1.5 µs of media: halves round away from zero.
    EXPECT_EQ(mapping.positionForSessionTime(trackAt(10, 0, 0) + 3us), 2us);
    EXPECT_EQ(mapping.positionForSessionTime(trackAt(10, 0, 0) - 3us), -2us);
}

TEST(VideoTrack, CoversFromItsStartToItsEndInclusive)
{
    VideoTrack track;
    track.startTime = trackAt(10, 0, 0);
    // Without a duration the track has no end and covers every later time.
    EXPECT_FALSE(track.sessionEnd());
    EXPECT_TRUE(track.coversSessionTime(trackAt(23, 0, 0)));
    EXPECT_FALSE(track.coversSessionTime(trackAt(9, 59, 59)));
    track.duration = 30min;
    EXPECT_EQ(track.sessionEnd(), trackAt(10, 30, 0));
    EXPECT_TRUE(track.coversSessionTime(trackAt(10, 30, 0)));
    EXPECT_FALSE(track.coversSessionTime(trackAt(10, 30, 0) + 1us));
}

TEST(PlaylistViewOrigin, MapsOnlyTimesInsideItsViewToEnginePositions)
{
    PlaybackTimelineMapping mapping{trackAt(10, 0, 0), 1.0, std::nullopt};
    // The view begins 60 s into the track and lasts 30 s. 10:01:15 is 75 s in, so the engine
    // position is 75 - 60 = 15 s. The end at 90 s still maps; 91 s and 59 s give no position.
    PlaylistViewOrigin view{{"t", 0, 10}, 60s, 30s};
    EXPECT_EQ(view.enginePositionForSessionTime(mapping, trackAt(10, 1, 15)), 15s);
    EXPECT_EQ(view.enginePositionForSessionTime(mapping, trackAt(10, 1, 30)), 30s);
    EXPECT_EQ(view.enginePositionForSessionTime(mapping, trackAt(10, 1, 31)), std::nullopt);
    EXPECT_EQ(view.enginePositionForSessionTime(mapping, trackAt(10, 0, 59)), std::nullopt);
}
