#include "data/services/media_server/media_server_playback_gateway_impl.h"

#include "tests/data/services/media_server/media_server_fixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;

namespace {

std::string playlistOf(int segments)
{
    std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
    for (int n = 0; n < segments; ++n)
        text += "#EXTINF:2.0,\n" + std::to_string(n) + ".ts\n";
    return text;
}

/// Turns of the event loop for `span` milliseconds of real time.
void spin(int span)
{
    const auto until = steady_clock::now() + milliseconds{span};
    while (steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QCoro::Task<> preflightInto(MediaServerPlaybackGatewayImpl *gateway, std::int64_t generation,
                            LocalPlaybackEndpoint endpoint,
                            std::optional<PlaybackPreflightResult> *out)
{
    auto running = gateway->preflight(generation, std::move(endpoint));
    const auto result = co_await std::move(running);
    if (result.ok())
        out->emplace(result.value());
    else
        ADD_FAILURE() << result.failure().toString();
}

class PlaybackGatewayTest : public MediaServerFixture
{
public:
    void SetUp() override
    {
        MediaServerFixture::SetUp();
        startServer();
        handles.activateAccount(1, "owner-1");
        gateway = std::make_unique<MediaServerPlaybackGatewayImpl>(handles, *server, timers);
    }
    void TearDown() override { gateway.reset(); }

    VideoTrack track(const std::string &id = "t1") const
    {
        VideoTrack t;
        t.trackId = id;
        t.lifecycle = TrackLifecycle::Growing;
        PlaybackSourceDescriptor source;
        source.kind = SourceKind::Recorder;
        source.manifestUri = box.baseUrl() + "/" + id + "/vod.m3u8";
        source.liveManifestUri = box.baseUrl() + "/" + id + "/live.m3u8";
        t.sources = {source};
        return t;
    }

    LocalPlaybackEndpoint
    open(const std::string &handle, PlaybackManifestPurpose purpose, std::int64_t generation = 1,
         ArchiveIslandSelection selection = ArchiveIslandSelection::ContainingTarget)
    {
        const auto opened = runTask(
            gateway->open(generation, handle, purpose, track(), microseconds{1500000}, selection));
        EXPECT_TRUE(opened.ok()) << opened.failure().toString();
        return opened.ok() ? opened.value() : LocalPlaybackEndpoint{};
    }

    std::unique_ptr<MediaServerPlaybackGatewayImpl> gateway;
};

} // namespace

TEST_F(PlaybackGatewayTest, OpensEndpointsWithTheQueryInOrderOnlyForActiveHandles)
{
    const auto registration = *runTask(gateway->registerTracks({track()}));
    const auto base = "http://127.0.0.1:" + std::to_string(server->port()) + "/playback/v1/" +
                      registration.handleId + "/t1/";
    const auto scope = std::to_string(gateway->scope());
    EXPECT_EQ(open(registration.handleId, PlaybackManifestPurpose::Archive, 4,
                   ArchiveIslandSelection::LatestAvailable)
                  .uri,
              base + "archive/manifest.m3u8?command_scope=" + scope +
                  "&command_generation=4&island=latest");
    EXPECT_EQ(open(registration.handleId, PlaybackManifestPurpose::Archive, 5).uri,
              base + "archive/manifest.m3u8?command_scope=" + scope +
                  "&command_generation=5&position_us=1500000");
    EXPECT_EQ(open(registration.handleId, PlaybackManifestPurpose::Live, 6).uri,
              base + "live/manifest.m3u8?command_scope=" + scope + "&command_generation=6");

    const auto other = gateway->commandScope();
    EXPECT_NE(dynamic_cast<const MediaServerPlaybackGatewayImpl &>(*other).scope(),
              gateway->scope());

    runTask(gateway->close(registration.handleId));
    EXPECT_FALSE(gateway->isPrimaryRegistrationActive(registration));
    const auto refused =
        runTask(gateway->open(7, registration.handleId, PlaybackManifestPurpose::Live, track(),
                              microseconds{0}, ArchiveIslandSelection::ContainingTarget));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().message(), "Playback handle is not active");
    const auto stale = runTask(gateway->updateTrack(registration.handleId, track()));
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.failure().message(), "Playback track is not active");
}

TEST_F(PlaybackGatewayTest, RecognisesOnlyItsOwnLoopbackEndpoints)
{
    const auto registration = *runTask(gateway->registerTracks({track()}));
    const auto port = std::to_string(server->port());
    const auto otherPort = std::to_string(server->port() + 1);
    const auto path = "/playback/v1/" + registration.handleId + "/t1/";
    const std::pair<std::string, bool> cases[] = {
        {"http://127.0.0.1:" + port + path + "live/manifest.m3u8?command_scope=1", true},
        {"http://127.0.0.1:" + port + path + "segments/t1%3A0%3A3", true},
        // "localhost" may be ::1, where another process can listen on the same port.
        {"http://localhost:" + port + path + "live/manifest.m3u8", false},
        {"http://[::1]:" + port + path + "live/manifest.m3u8", false},
        {"http://127.0.0.1:" + otherPort + path + "live/manifest.m3u8", false},
        {"https://127.0.0.1:" + port + path + "live/manifest.m3u8", false},
        {"http://127.0.0.2:" + port + path + "live/manifest.m3u8", false},
        {"http://127.0.0.1:" + port + path + "live/x/manifest.m3u8", false},
        {"http://127.0.0.1:" + port + "/playback/v2/" + registration.handleId +
             "/t1/live/manifest.m3u8",
         false},
        {"http://127.0.0.1:" + port + "/playback/v1/unknown/t1/live/manifest.m3u8", false},
        {"not a url", false},
    };
    for (const auto &[url, known] : cases) {
        SCOPED_TRACE(url);
        const auto identity = gateway->identityForUrl(url);
        EXPECT_EQ(identity.has_value(), known);
        if (identity) {
            EXPECT_EQ(*identity, (PlaybackEndpointIdentity{registration.handleId, 0}));
        }
    }
    EXPECT_EQ(gateway->identityForUrl(std::nullopt), std::nullopt);
}

TEST_F(PlaybackGatewayTest, PreflightReadsReadinessWaitsAndTheirReasons)
{
    const auto registration = *runTask(gateway->registerTracks({track()}));
    box.script("/t1/live.m3u8", FakeReply{.body = QByteArray::fromStdString(playlistOf(3))});
    const auto live = open(registration.handleId, PlaybackManifestPurpose::Live);
    const auto ready = runTask(gateway->preflight(1, live));
    EXPECT_EQ(ready.valueOrNull(),
              (PlaybackPreflightResult{PlaybackProbeOutcome::Ready, std::nullopt, std::nullopt}));

    box.script("/t1/live.m3u8", FakeReply{.status = 500});
    EXPECT_EQ(runTask(gateway->preflight(
                          2, open(registration.handleId, PlaybackManifestPurpose::Live, 2)))
                  .valueOrNull(),
              (PlaybackPreflightResult{PlaybackProbeOutcome::WaitingForSegment, std::nullopt,
                                       PlaybackWaitReason::SegmentUnavailable}));

    LocalPlaybackEndpoint foreign = live;
    foreign.uri = box.baseUrl() + "/t1/live.m3u8";
    const auto refused = runTask(gateway->preflight(3, foreign));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().message(), "Preflight accepts active localhost handles only");

    // The origin headers: all three valid, or no origin at all.
    EXPECT_EQ(MediaServerPlaybackGatewayImpl::viewOriginOf(
                  {{"x-zavro-playback-origin-key", "t1:0:15"},
                   {"x-zavro-playback-origin-offset-us", "30000000"},
                   {"x-zavro-playback-view-duration-us", "12000000"}}),
              (PlaylistViewOrigin{{"t1", 0, 15}, seconds{30}, seconds{12}}));
    EXPECT_EQ(MediaServerPlaybackGatewayImpl::viewOriginOf(
                  {{"x-zavro-playback-origin-key", "t1:0:15"},
                   {"x-zavro-playback-origin-offset-us", "-1"},
                   {"x-zavro-playback-view-duration-us", "12000000"}}),
              std::nullopt);
    EXPECT_EQ(MediaServerPlaybackGatewayImpl::viewOriginOf(
                  {{"x-zavro-playback-origin-key", "t1:0:15"},
                   {"x-zavro-playback-view-duration-us", "12000000"}}),
              std::nullopt);
}

TEST_F(PlaybackGatewayTest, SupersedeEndsOlderPreflightsAtOnceAndKeepsTheNewest)
{
    std::vector<std::string> handlesUsed;
    std::optional<PlaybackPreflightResult> results[3];
    std::vector<QCoro::Task<>> running;
    box.script("/t1/live.m3u8",
               FakeReply{.body = QByteArray::fromStdString(playlistOf(2)), .hold = true});
    for (int i = 0; i < 3; ++i) {
        const auto registration = *runTask(gateway->registerTracks({track()}));
        const auto endpoint = open(registration.handleId, PlaybackManifestPurpose::Live, 5 + i);
        running.push_back(preflightInto(gateway.get(), 5 + i, endpoint, &results[i]));
    }
    ASSERT_TRUE(runUntil([&] { return box.requestCount("/t1/live.m3u8") == 3; }));
    gateway->supersede(7);
    ASSERT_TRUE(runUntil([&] { return results[0] && results[1]; }));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(results[i]->waitReason, PlaybackWaitReason::SegmentUnavailable);
    EXPECT_FALSE(results[2]);
    box.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return results[2].has_value(); }));
    EXPECT_EQ(results[2]->outcome, PlaybackProbeOutcome::Ready);
}

TEST_F(PlaybackGatewayTest, APreflightWaitsHalfASecondForAnArchiveAndThirtySecondsForTheLive)
{
    // The gateway's own virtual clock: the server's upstream budgets do not move meanwhile, so
    // the held box keeps the preflight's request open until the gateway gives up on it.
    const auto clock = std::make_shared<ManualTimerSource>();
    gateway = std::make_unique<MediaServerPlaybackGatewayImpl>(handles, *server, clock);
    const auto registration = *runTask(gateway->registerTracks({track()}));
    box.script("/t1/live.m3u8",
               FakeReply{.body = QByteArray::fromStdString(playlistOf(2)), .hold = true});
    box.script("/t1/vod.m3u8",
               FakeReply{.body = QByteArray::fromStdString(playlistOf(2)), .hold = true});

    struct Case
    {
        PlaybackManifestPurpose purpose;
        const char *path;
        milliseconds budget;
    };
    const Case cases[] = {
        {PlaybackManifestPurpose::Archive, "/t1/vod.m3u8", milliseconds{500}},
        {PlaybackManifestPurpose::Live, "/t1/live.m3u8", seconds{30}},
    };
    std::int64_t generation = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        ++generation;
        std::optional<PlaybackPreflightResult> result;
        auto running = preflightInto(gateway.get(), generation,
                                     open(registration.handleId, c.purpose, generation), &result);
        ASSERT_TRUE(runUntil([&] { return box.requestCount(c.path) == 1; }));
        // Its timers are set once the request is under way.
        spin(50);
        clock->advance(c.budget - milliseconds{1});
        spin(50);
        EXPECT_FALSE(result.has_value());
        clock->advance(milliseconds{1});
        ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result,
                  (PlaybackPreflightResult{PlaybackProbeOutcome::WaitingForSegment, std::nullopt,
                                           PlaybackWaitReason::SegmentUnavailable}));
    }
    // The server's own requests to the box end before the server goes.
    box.releaseHeld();
    spin(200);
}
