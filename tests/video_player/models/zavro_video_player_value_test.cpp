/*
 * Checks the value types that describe a video and the player's state. VideoInfo converts between
 * wall-clock session time and media position through its start time and timeline scale; the player
 * value derives its live and seekable answers from the video it holds. The status enum is checked
 * by turning names into values and back.
 */
#include "video_player/models/zavro_video_player_value.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// A fixed instant in whole milliseconds, so the offsets below are exact and do not depend on when
// the test runs.
const auto start = std::chrono::system_clock::time_point{1'700'000'000'000ms};

} // namespace

TEST(VideoInfo, MapsSessionTimeAndMediaPositionThroughTheTimelineScale)
{
    struct Case
    {
        double scale;
        std::chrono::milliseconds sessionOffset;
        std::optional<std::chrono::milliseconds> position;
    };
    // The position is the session offset divided by the scale, rounded to the nearest millisecond:
    // 10000 / 2.0 = 5000, and 1 / 3.0 = 0.333 becomes 0.
    const Case cases[] = {
        {1.0, 10'000ms, 10'000ms},
        {2.0, 10'000ms, 5'000ms},
        {1.0, -3'000ms, -3'000ms}, // before the start: negative, callers clamp
        {3.0, 1ms, 0ms},
        {3.0, 2ms, 1ms},               // 0.666 rounds up
        {0.0, 10'000ms, std::nullopt}, // a peer's scale of 0 maps nothing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        VideoInfo video{"v", {}};
        video.startTime = start;
        video.timelineScale = c.scale;
        EXPECT_EQ(video.positionForSessionTime(start + c.sessionOffset), c.position);
    }
    VideoInfo scaled{"v", {}};
    scaled.startTime = start;
    scaled.timelineScale = 2.0;
    // The way back multiplies: position 5000 ms at scale 2.0 lies 10000 ms after the start.
    EXPECT_EQ(scaled.sessionTimeForPosition(5'000ms), start + 10'000ms);
    // Without a start time there is nothing to anchor either conversion, so both give nullopt.
    const VideoInfo noStart{"v", {}};
    EXPECT_EQ(noStart.positionForSessionTime(start), std::nullopt);
    EXPECT_EQ(noStart.sessionTimeForPosition(1'000ms), std::nullopt);
}

TEST(ZavroVideoPlayerValue, LiveAndSeekableFollowTheUrlsAndFailuresCompareByIdentity)
{
    VideoInfo both{"v", {}};
    both.vodUrl = "http://127.0.0.1/a.m3u8";
    both.liveUrl = "http://127.0.0.1/l.m3u8";
    const ZavroVideoPlayerValue withBoth{ZavroVideoPlayerStatus::kSuccess, both, std::nullopt};
    EXPECT_TRUE(withBoth.isLive());
    EXPECT_TRUE(withBoth.isSeekable());
    const ZavroVideoPlayerValue none{ZavroVideoPlayerStatus::kSuccess, VideoInfo{"v", {}},
                                     std::nullopt};
    EXPECT_FALSE(none.isLive() || none.isSeekable());
    // A default value holds no video at all, and isLive() must cope with that.
    EXPECT_FALSE(ZavroVideoPlayerValue{}.isLive());

    // Copies of one failure compare equal, while a second failure built from the same text does
    // not. A repeated error with identical wording therefore still counts as a changed value.
    const auto failure = Failure::network("down");
    const ZavroVideoPlayerValue a{ZavroVideoPlayerStatus::kFailure, both, failure};
    const ZavroVideoPlayerValue sameFailure{ZavroVideoPlayerStatus::kFailure, both, failure};
    const ZavroVideoPlayerValue newFailure{ZavroVideoPlayerStatus::kFailure, both,
                                           Failure::network("down")};
    EXPECT_EQ(a, sameFailure);
    EXPECT_NE(a, newFailure);
}

TEST(ZavroVideoPlayerStatus, ReadsItsValueNamesAndRejectsOthers)
{
    for (auto status : {ZavroVideoPlayerStatus::kNoSource, ZavroVideoPlayerStatus::kLoading,
                        ZavroVideoPlayerStatus::kSuccess, ZavroVideoPlayerStatus::kFailure}) {
        const auto parsed = parseZavroVideoPlayerStatus(zavroVideoPlayerStatusName(status));
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(*parsed, status);
    }
    // An unknown name comes back as a failed result, not as a default status.
    EXPECT_FALSE(parseZavroVideoPlayerStatus("kPlaying").ok());
    EXPECT_EQ(enumText(VodCompletionAction::goLive), "VodCompletionAction.goLive");
}
