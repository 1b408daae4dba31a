/*
 * Checks the preview strip of a video: reading it from JSON, writing it back, finding the frame
 * for a position and choosing between a local and a cloud strip. wireTimeline and timeline
 * describe the same strip as JSON and as an object, so a change to one needs the same change in
 * the other. fromWire is told the source by its caller, while fromJson reads it from the document.
 */
#include "domain/models/session/video_preview_timeline.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;
using Json = nlohmann::ordered_json;

namespace {

// Returned by value, so a test can erase or overwrite keys without touching the document of
// another test.
Json wireTimeline()
{
    return Json{{"version", "v3"},
                {"intervalMs", 2000},
                {"frameCount", 10},
                {"width", 160},
                {"height", 90},
                {"filePattern", "frame_%06d.jpg"},
                {"baseUrl", "https://cdn.example/p"}};
}

// The pattern and the base URL are parameters because the URL tests vary them. The interval of
// 2000 ms and the count of 10 frames are the basis of the index calculations below.
VideoPreviewTimeline timeline(std::string pattern = "frame_%06d.jpg",
                              std::string base = "https://cdn.example/p")
{
    return VideoPreviewTimeline{VideoPreviewSource::Local, "v3",           2000, 10, 160, 90,
                                std::move(pattern),        std::move(base)};
}

} // namespace

TEST(VideoPreviewTimeline, ReadsCamelCaseThenSnakeCaseAndRefusesWhatCannotBeIndexed)
{
    EXPECT_EQ(VideoPreviewTimeline::fromWire(wireTimeline(), VideoPreviewSource::Local),
              timeline());

    auto snake = wireTimeline();
    // The camel case key has to go first, otherwise it would be read and the snake case one would
    // not be put to the test.
    snake.erase("intervalMs");
    snake["interval_ms"] = 2000;
    EXPECT_EQ(VideoPreviewTimeline::fromWire(snake, VideoPreviewSource::Local), timeline());

    auto truncated = wireTimeline();
    // The fraction is cut off, not rounded: 10.9 gives 10, not 11.
    truncated["frameCount"] = 10.9;
    EXPECT_EQ(VideoPreviewTimeline::fromWire(truncated, VideoPreviewSource::Local)->frameCount, 10);

    struct Case
    {
        const char *key;
        Json value;
    };
    // Each row spoils one key of an otherwise valid document, so a refusal can be put down to that
    // key. Numbers are judged after truncation: a count of 0.9 becomes 0 and is refused. Numeric
    // text such as "2000" is not converted.
    const Case refused[] = {
        {"width", 0},           {"version", ""},
        {"intervalMs", 0.5}, // truncates to 0: no frame index could be computed
        {"frameCount", 0.9},    {"frameCount", -3},
        {"intervalMs", "2000"}, {"height", 1e300}, // does not fit an integer
        {"baseUrl", 7},         {"filePattern", nullptr},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(std::string{c.key} + "=" + c.value.dump());
        auto json = wireTimeline();
        json[c.key] = c.value;
        EXPECT_FALSE(VideoPreviewTimeline::fromWire(json, VideoPreviewSource::Local));
    }
    EXPECT_FALSE(VideoPreviewTimeline::fromWire(Json::array(), VideoPreviewSource::Local));
}

TEST(VideoPreviewTimelineSet, KeepsTheReadableSideAndIsNoneWithoutOne)
{
    // The local side cannot be read, yet the cloud side is kept. Its source comes from the key
    // "cloud", as the entry itself names none.
    const auto both = VideoPreviewTimelineSet::fromWire(
        Json{{"local", Json{{"width", 0}}}, {"cloud", wireTimeline()}});
    // ASSERT ends the test here if the set is empty, before the optional is dereferenced.
    ASSERT_TRUE(both);
    EXPECT_FALSE(both->local);
    ASSERT_TRUE(both->cloud);
    EXPECT_EQ(both->cloud->source, VideoPreviewSource::Cloud);

    // With neither side readable there is no set at all, instead of a set with two empty sides.
    EXPECT_FALSE(
        VideoPreviewTimelineSet::fromWire(Json{{"local", 1}, {"cloud", Json{{"version", ""}}}}));
    EXPECT_FALSE(VideoPreviewTimelineSet::fromWire(Json("text")));

    // The wire form round-trips and carries the source only as its key.
    const VideoPreviewTimelineSet set{timeline(), std::nullopt};
    // The absent cloud side is left out of the object, not written as null.
    EXPECT_EQ(set.toWire(), (Json{{"local", wireTimeline()}}));
    EXPECT_EQ(VideoPreviewTimelineSet::fromWire(set.toWire()), set);
}

TEST(VideoPreviewTimeline, GenericJsonRefusesAnUnknownSource)
{
    const auto json = timeline().toJson();
    EXPECT_EQ(VideoPreviewTimeline::fromJson(json).value(), timeline());
    // Unlike the wire form, this JSON holds the source as a field, so an unknown word there is a
    // Decoding failure and does not fall back to one of the two sources.
    auto unknown = json;
    unknown["source"] = "box";
    const auto read = VideoPreviewTimeline::fromJson(unknown);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.failure().kind(), FailureKind::Decoding);
}

TEST(VideoPreviewTimeline, FrameIndexIsTruncatedAndClampedToTheStrip)
{
    struct Case
    {
        microseconds position;
        std::int64_t index;
    };
    // With 2000 ms per frame, 4999 ms gives 2.4995 and so frame 2. One microsecond short of 2 s
    // must still be frame 0, so the position may not be rounded to milliseconds first. One hour
    // would be frame 1800 and is held at the last index, 9; a negative position is held at 0.
    const Case cases[] = {
        {seconds{-5}, 0},           {milliseconds{4999}, 2}, {seconds{6}, 3},
        {microseconds{1999999}, 0}, {hours{1}, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position.count());
        EXPECT_EQ(timeline().frameIndexForPosition(c.position), c.index);
    }
}

TEST(VideoPreviewTimeline, FrameUrlSubstitutesThePlaceholderAsText)
{
    struct Case
    {
        const char *pattern;
        const char *base;
        const char *url;
    };
    // Each row asks for 14 s, which is frame 7 at 2000 ms per frame. %06d pads to six digits and
    // %d does not; a slash at the end of the base is not doubled.
    const Case cases[] = {
        {"f_%06d.jpg", "https://cdn/p", "https://cdn/p/f_000007.jpg"},
        {"f_%d.jpg", "https://cdn/p/", "https://cdn/p/f_7.jpg"},
        {"still.jpg", "https://cdn/p", "https://cdn/p/still.jpg"},
        {"%06d_%06d.jpg", "https://cdn/p", "https://cdn/p/000007_%06d.jpg"}, // only the first
        // A pattern from a peer with formatter directives stays text: no %s or %n is ever expanded.
        {"%s%n%x_%d.jpg", "https://cdn/p", "https://cdn/p/%s%n%x_7.jpg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(timeline(c.pattern, c.base).frameUrlForPosition(seconds{14}), c.url);
    }
    // 1234 s at 1 ms per frame is frame 1234000, and the raised count keeps it from being clamped.
    // Six digits are a minimum width, so the seventh is kept.
    auto longStrip = timeline("f_%06d.jpg");
    longStrip.frameCount = 2'000'000;
    longStrip.intervalMs = 1;
    EXPECT_EQ(longStrip.frameUrlForPosition(seconds{1234}),
              "https://cdn.example/p/f_1234000.jpg"); // not cut
}

TEST(ResolveVideoPreviewTimeline, PicksTheStripByPlaybackModeAndBox)
{
    auto local = timeline();
    auto cloud = timeline();
    cloud.source = VideoPreviewSource::Cloud;
    const VideoPreviewTimelineSet localOnly{local, std::nullopt};
    const VideoPreviewTimelineSet bothStrips{local, cloud};
    const std::optional<std::string> box = "box-1";
    const std::optional<std::string> otherBox = "box-2";

    // Cloud playback falls back to the local strip when no cloud strip exists, but just if the two
    // box ids match. In the next call they differ and nothing is returned.
    EXPECT_EQ(resolveVideoPreviewTimeline(box, SessionPlaybackMode::VodCloud, box, localOnly),
              local);
    EXPECT_EQ(resolveVideoPreviewTimeline(otherBox, SessionPlaybackMode::VodCloud, box, localOnly),
              std::nullopt);
    // Matching ids do not put the local strip first here: in cloud playback an existing cloud
    // strip wins.
    EXPECT_EQ(resolveVideoPreviewTimeline(box, SessionPlaybackMode::VodCloud, box, bothStrips),
              cloud);
    // Live playback turns the preference round: the local strip is taken for matching ids, the
    // cloud strip otherwise.
    EXPECT_EQ(resolveVideoPreviewTimeline(box, SessionPlaybackMode::Live, box, bothStrips), local);
    EXPECT_EQ(resolveVideoPreviewTimeline(otherBox, SessionPlaybackMode::Live, box, bothStrips),
              cloud);
    // Two absent ids do not count as a match, so the local strip is not offered.
    EXPECT_EQ(resolveVideoPreviewTimeline(std::nullopt, SessionPlaybackMode::VodLocal, std::nullopt,
                                          localOnly),
              std::nullopt);
    EXPECT_EQ(resolveVideoPreviewTimeline(box, SessionPlaybackMode::Live, box, std::nullopt),
              std::nullopt);
}
