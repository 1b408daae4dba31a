/*
 * Checks how a scene becomes a clip window, a track id and an accepted address, then drives
 * ScenePlayerArea against fakes. The fixture's inputs() hands the area a fake player, a fake media
 * server and a resolver coroutine. showScene() starts work that may finish later, so a test turns
 * the event loop with playerAreaSpin() before it reads the logs. Positions published by the fake
 * player then move the armed stop, which the tests follow through armedWindow().
 */
#include "app/features/scene_container/view/scene_player_area.h"

#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/core/async/gate.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <limits>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

ContainerScene playerAreaScene(std::string id, double start, double duration,
                               ContainerSceneVideoSource source = InSessionVideoSource{"s1", "v1"})
{
    ContainerScene s;
    s.id = std::move(id);
    s.title = "Scene " + s.id;
    s.startSeconds = start;
    s.durationSeconds = duration;
    s.videoSource = std::move(source);
    return s;
}

// A resumed coroutine can queue further events, so one pass may not reach the end of a chain; five
// passes leave room for that. Nothing here waits for time to pass.
void playerAreaSpin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(SceneClipWindow, PadsTenSecondsAroundTheSceneButNotBeforeTheStartOrAroundAnEmptyScene)
{
    struct Case
    {
        double start;
        double duration;
        // Holds a start and a length, not a start and an end: {20s, 25s} runs from 20 s to 45 s.
        SceneClipWindow window;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // First row: the scene ends at 4 + 6 = 10 s, the padded end is 20 s, and the start 4 - 10 is
    // clamped to 0, so the length is 20 s. Third row: 12345.6 ms is rounded to 12346, not cut off.
    // Fourth row: the negative start becomes 0 before the length is added, so the end is 0 + 5 +
    // 10 = 15 s. A length that is not a number counts as none.
    const Case cases[] = {
        {4, 6, {0ms, 20s}},           // 10 s before is before 0: from 0 to 10 s after the end
        {30, 5, {20s, 25s}},          // 10 s on both sides
        {12.3456, 0, {12346ms, 0ms}}, // no length: the exact start, no padding
        {-3, 5, {0ms, 15s}},          // a negative start from a document counts as 0
        {nan, 2, {0ms, 12s}},         // so does one that is not a number
        {10, nan, {10s, 0ms}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " / " + std::to_string(c.duration));
        EXPECT_EQ(sceneClipWindow(playerAreaScene("a", c.start, c.duration)), c.window);
    }
}

TEST(SceneTrackId, IsTheVideoIdOrTheSha256OfAnOutsideAddress)
{
    EXPECT_EQ(sceneTrackId(InSessionVideoSource{"s1", "v7"}), "v7");
    // An empty video id gives no track id at all, not an empty one.
    EXPECT_EQ(sceneTrackId(InSessionVideoSource{"s1", ""}), std::nullopt);
    // SHA-256 of "abc", the standard's own test vector.
    EXPECT_EQ(sceneTrackId(ExternalHlsVideoSource{"abc"}),
              "external-ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The id depends on the address alone: equal addresses give equal ids, and one changed letter
    // gives another.
    const auto a = sceneTrackId(ExternalHlsVideoSource{"https://cdn.test/a.m3u8"});
    EXPECT_EQ(a, sceneTrackId(ExternalHlsVideoSource{"https://cdn.test/a.m3u8"}));
    EXPECT_NE(a, sceneTrackId(ExternalHlsVideoSource{"https://cdn.test/b.m3u8"}));
    ASSERT_TRUE(a);
    // A SHA-256 digest has 32 bytes, written as 64 hex digits after the prefix.
    EXPECT_EQ(a->size(), std::string("external-").size() + 64);
}

TEST(HttpSceneUrl, TakesOnlyHttpAndHttpsAddressesWithAHost)
{
    const std::pair<const char *, bool> cases[] = {
        {"http://127.0.0.1:8080/a.m3u8", true},
        {"https://cdn.test/v/a.m3u8?sig=1", true},
        {"ftp://cdn.test/a.m3u8", false},
        {"file:///etc/passwd", false},
        {"http:///a.m3u8", false},
        {"cdn.test/a.m3u8", false},
        {"", false},
    };
    for (const auto &[text, accepted] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(httpSceneUrl(text).has_value(), accepted);
    }
}

class ScenePlayerAreaTest : public testing::Test
{
protected:
    ScenePlayerAreaInputs inputs(bool multiple)
    {
        ScenePlayerAreaInputs in;
        // The area gets plain pointers to fixture members. Each test keeps its area as a local, so
        // it is gone before the fixture and these fakes are.
        in.player = &m_player;
        in.mediaServer = &m_server;
        in.multipleSources = multiple;
        in.resolveUrl = [this](std::string videoId) { return resolve(std::move(videoId)); };
        return in;
    }

    // The id is taken by value so that it lives in the coroutine's frame; a reference could dangle
    // while the gate holds the coroutine up.
    QCoro::Task<Result<std::string>> resolve(std::string videoId)
    {
        // Noted before the wait, so a test can see that an address was asked for even while its
        // gate is still shut.
        m_resolved.push_back(videoId);
        if (auto found = m_gates.find(videoId); found != m_gates.end())
            co_await *found->second;
        co_return Result<std::string>("https://cloud.test/" + videoId + "/master.m3u8");
    }

    // Must stay above m_player, which is constructed from it; members are initialised in the order
    // of declaration.
    PlayerLog m_log;
    FakePlayer m_player{m_log};
    FakeMediaServer m_server;
    std::vector<std::string> m_resolved;
    // Gates by video id, owned by the test bodies. An id without a gate resolves without waiting.
    std::map<std::string, Gate *> m_gates;
};

TEST_F(ScenePlayerAreaTest, OneSourceOnlyMovesThePlayheadToTheSceneStart)
{
    ScenePlayerArea area(inputs(false));
    const auto a = playerAreaScene("a", 42.5, 8);
    area.showScene(&a);
    area.showScene(&a); // the same scene again moves nothing
    playerAreaSpin();
    // With one source the seek goes to the exact start, 42.5 s = 42500 ms, without the ten seconds
    // of padding, and the single entry shows that the second call added none.
    EXPECT_EQ(m_log.seeks, (std::vector<std::chrono::milliseconds>{42500ms}));
    EXPECT_TRUE(m_log.loads.empty());
    EXPECT_FALSE(area.canReplay());
    EXPECT_FALSE(area.armedWindow());
}

TEST_F(ScenePlayerAreaTest, SeveralSourcesLoadTheSceneTenSecondsEarlyThroughTheMediaServer)
{
    ScenePlayerArea area(inputs(true));
    const auto a = playerAreaScene("a", 30, 5, InSessionVideoSource{"s1", "v9"});
    area.showScene(&a);
    playerAreaSpin();
    // The load is logged under the scene's id "a", while the resolver and the media server work
    // with the address of video "v9".
    ASSERT_EQ(m_log.loads, (std::vector<std::string>{"a"}));
    EXPECT_EQ(m_log.loadSeeks.front(), 20s);
    ASSERT_EQ(m_server.proxyRequests.size(), 1u);
    EXPECT_EQ(m_server.proxyRequests.front().type, "HlsHevc");
    EXPECT_EQ(m_server.proxyRequests.front().vodSource, "https://cloud.test/v9/master.m3u8");
    EXPECT_EQ(m_server.proxyRequests.front().primarySource, MediaSource::Server);
    // The scene runs from 30 to 35 s, so the window starts at 20 s and is 25 s long, ending at 45
    // s.
    EXPECT_EQ(area.armedWindow(), (SceneClipWindow{20s, 25s}));
    EXPECT_TRUE(area.canReplay());
}

TEST_F(ScenePlayerAreaTest, ASceneWithoutLengthLoadsAtItsExactStartAndArmsNoStop)
{
    ScenePlayerArea area(inputs(true));
    const auto a = playerAreaScene("a", 7.25, 0);
    area.showScene(&a);
    playerAreaSpin();
    ASSERT_EQ(m_log.loadSeeks.size(), 1u);
    EXPECT_EQ(m_log.loadSeeks.front(), 7250ms);
    // A window of no length would end where it starts, so no stop is armed and the video plays on.
    EXPECT_FALSE(area.armedWindow());
}

TEST_F(ScenePlayerAreaTest, SelectingBWhileAsAddressIsStillResolvingLoadsOnlyB)
{
    // Declared before the area, so the gate outlives the coroutine that waits on it.
    Gate slow;
    m_gates["va"] = &slow;
    ScenePlayerArea area(inputs(true));
    const auto a = playerAreaScene("a", 30, 5, InSessionVideoSource{"s1", "va"});
    const auto b = playerAreaScene("b", 60, 5, InSessionVideoSource{"s1", "vb"});
    area.showScene(&a);
    area.showScene(&b);
    // Scene a's address arrives only now, after b was chosen. Its coroutine must notice that it is
    // outdated and drop the result, or a would replace b in the player.
    slow.open();
    playerAreaSpin();
    EXPECT_EQ(m_resolved, (std::vector<std::string>{"va", "vb"}));
    EXPECT_EQ(m_log.loads, (std::vector<std::string>{"b"}));
}

TEST_F(ScenePlayerAreaTest, AnOutsideAddressThatIsNotHttpIsNotLoaded)
{
    ScenePlayerArea area(inputs(true));
    const auto a = playerAreaScene("a", 30, 5, ExternalHlsVideoSource{"ftp://cdn.test/a.m3u8"});
    area.showScene(&a);
    playerAreaSpin();
    EXPECT_TRUE(m_log.loads.empty());
    // The address is turned down before the media server is asked for a proxy, not merely before
    // the player loads.
    EXPECT_TRUE(m_server.proxyRequests.empty());
}

TEST_F(ScenePlayerAreaTest, WithoutAResolverASessionVideoStaysUnloaded)
{
    auto in = inputs(true);
    in.resolveUrl = {};
    ScenePlayerArea area(std::move(in));
    const auto a = playerAreaScene("a", 30, 5);
    area.showScene(&a);
    playerAreaSpin();
    EXPECT_TRUE(m_log.loads.empty());
}

TEST_F(ScenePlayerAreaTest, TheStopFollowsThePlayerPositionNotTheClock)
{
    ScenePlayerArea area(inputs(true));
    const auto a = playerAreaScene("a", 30, 5); // window 20 s .. 45 s
    area.showScene(&a);
    playerAreaSpin();
    // Set by hand, so that a false later on shows the area has paused the player.
    m_log.playing = true;
    // A pause or a stall keeps the position: however long it lasts, the scene is not cut.
    m_player.publishPosition(30s);
    m_player.publishPosition(30s);
    // One millisecond before the window's end at 20 + 25 = 45 s: still playing, still armed.
    m_player.publishPosition(44999ms);
    playerAreaSpin();
    EXPECT_TRUE(m_log.playing);
    EXPECT_TRUE(area.armedWindow());
    m_player.publishPosition(45s);
    playerAreaSpin();
    EXPECT_FALSE(m_log.playing);
    EXPECT_FALSE(area.armedWindow());
    // Played on from beyond the end, nothing is stopped.
    m_log.playing = true;
    m_player.publishPosition(50s);
    playerAreaSpin();
    EXPECT_TRUE(m_log.playing);
    // Back inside the window (the controls start it over at its end), it stops at the end again
    // instead of running on into the match behind a bar that stands at the window's end.
    m_player.publishPosition(20s);
    // Read without a spin: the position update itself arms the window again.
    EXPECT_EQ(area.armedWindow(), (SceneClipWindow{20s, 25s}));
    // The end is hit by passing it, not by matching it: 46 s stops as well as 45 s did.
    m_player.publishPosition(46s);
    playerAreaSpin();
    EXPECT_FALSE(m_log.playing);
    // Another scene's window replaces it.
    const auto b = playerAreaScene("b", 100, 5);
    area.showScene(&b);
    playerAreaSpin();
    // From 100 - 10 = 90 s to 105 + 10 = 115 s, a length of 25 s.
    EXPECT_EQ(area.armedWindow(), (SceneClipWindow{90s, 25s}));
}

TEST_F(ScenePlayerAreaTest, ReplaySeeksToTheWindowStartPlaysAndArmsTheStopAgain)
{
    ScenePlayerArea area(inputs(true));
    const auto a = playerAreaScene("a", 30, 5);
    area.showScene(&a);
    playerAreaSpin();
    // Reaching the end disarms the stop, so the armed window checked below must come from
    // replay().
    m_player.publishPosition(45s);
    playerAreaSpin();
    area.replay();
    playerAreaSpin();
    EXPECT_EQ(m_log.seeks.back(), 20s);
    EXPECT_TRUE(m_log.playing);
    EXPECT_EQ(area.armedWindow(), (SceneClipWindow{20s, 25s}));
}

TEST_F(ScenePlayerAreaTest, NoSceneOffersNoReplayAndDisposalStopsPendingWork)
{
    Gate slow;
    m_gates["va"] = &slow;
    ScenePlayerArea area(inputs(true));
    area.showScene(nullptr);
    EXPECT_FALSE(area.canReplay());
    const auto a = playerAreaScene("a", 30, 5, InSessionVideoSource{"s1", "va"});
    area.showScene(&a);
    // The request for "va" is still held at the gate here. Opening the gate afterwards resumes it,
    // and it must not reach the player.
    area.dispose();
    slow.open();
    playerAreaSpin();
    EXPECT_TRUE(m_log.loads.empty());
    EXPECT_FALSE(area.canReplay());
}
