/*
 * Exercises the playback driver on top of the gateway implementation and a started media server,
 * with a scripted box behind them and a fake player in front. A test registers a track, builds the
 * loopback URL of its handle and lets the driver load it. The driver hands the player bindings,
 * and through these the test plays the part of the user and of the renderer. Timers and the steady
 * clock come from one manual source, so a gap passes when a test moves it. The port that guards
 * which endpoints reach the player is also tested on its own.
 */
#include "app/features/session/session_v2_playback_driver.h"

#include "data/services/media_server/media_server_playback_gateway_impl.h"

#include "tests/data/services/media_server/media_server_fixture.h"

#include <gtest/gtest.h>

#include <QTimer>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;

namespace {

/// A player that records what the driver asks of it; opens succeed unless `refusal` is set.
class FakeV2Player final : public PlaybackV2Player
{
public:
    QCoro::Task<> prepareOpenFromCoordinator(VideoInfo) override
    {
        calls.push_back("prepare");
        co_return;
    }
    QCoro::Task<Result<void>> openFromCoordinator(int, bool useLiveRenderer,
                                                  VideoInfo video) override
    {
        calls.push_back(useLiveRenderer ? "open live" : "open review");
        // Recorded before the refusal is looked at, so a refused open still shows which URLs it
        // was given.
        opened.push_back(video);
        if (refusal)
            co_return Result<void>(*refusal);
        co_return Result<void>{};
    }
    QCoro::Task<> playFromCoordinator(int) override
    {
        calls.push_back("play");
        co_return;
    }
    QCoro::Task<> pauseFromCoordinator(int) override
    {
        calls.push_back("pause");
        co_return;
    }
    QCoro::Task<> seekFromCoordinator(milliseconds position, int) override
    {
        calls.push_back("seek " + std::to_string(position.count()));
        co_return;
    }
    void supersedeFromCoordinator(int) override {}
    QCoro::Task<> closeFromCoordinator(int) override
    {
        calls.push_back("close");
        co_return;
    }
    void setTimelineOffsetFromCoordinator(milliseconds value) override { offset = value; }
    void updateVideoMetadataFromCoordinator(VideoInfo) override {}
    void updateProbeFromCoordinator(bool) override {}
    void installPlaybackCoordinator(PlaybackCoordinatorBindings installed) override
    {
        bindings = std::move(installed);
    }
    void detachPlaybackCoordinator() override
    {
        // The count tells one detach from two. The bindings go as well, so a test cannot call
        // through them after a disposal.
        ++detached;
        bindings.reset();
    }
    void setSourceError(const Failure &failure) override { sourceErrors.push_back(failure); }
    milliseconds position() const override { return shown; }
    milliseconds duration() const override { return durations.value(); }
    Stream<milliseconds> durationStream() const override { return durations.stream(); }

    std::vector<std::string> calls;
    std::vector<VideoInfo> opened;
    std::optional<Failure> refusal;
    std::optional<PlaybackCoordinatorBindings> bindings;
    std::vector<Failure> sourceErrors;
    std::optional<milliseconds> offset;
    milliseconds shown{0};
    BehaviorSubject<milliseconds> durations{milliseconds{0}};
    int detached = 0;
};

std::string finishedPlaylist()
{
    // Three segments of 2 s closed by an end tag: a recording of 6 s that no longer grows,
    // matching the track's duration in registeredVideo().
    return "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\n0.ts\n"
           "#EXTINF:2.0,\n1.ts\n#EXTINF:2.0,\n2.ts\n#EXT-X-ENDLIST\n";
}

class V2Driver : public MediaServerFixture
{
public:
    void SetUp() override
    {
        // The order matters: the server is dereferenced for the gateway and has to exist by then,
        // and the account is active before a test registers tracks.
        MediaServerFixture::SetUp();
        startServer();
        handles.activateAccount(1, "owner-1");
        gateway = std::make_unique<MediaServerPlaybackGatewayImpl>(handles, *server);
        box.script("/t1/vod.m3u8",
                   FakeReply{.body = QByteArray::fromStdString(finishedPlaylist())});
    }
    void TearDown() override
    {
        // The driver was built on a reference to the gateway, so it is disposed and released
        // first. A test that made no driver skips the disposal.
        if (driver)
            runTask(driver->dispose());
        driver.reset();
        gateway.reset();
    }

    void makeDriver()
    {
        PlaybackV2DriverOptions options;
        // The answer is read from the member when the driver asks, so a test can set continuation
        // after the load, as long as it does so before the end of media.
        options.continuationResolver = [this](const std::string &trackId) {
            asked.push_back(trackId);
            return continuation;
        };
        options.onContinuationReady = [this](const std::string &ended, const std::string &next,
                                             bool play) {
            ready.push_back(ended + ">" + next + (play ? " playing" : " paused"));
        };
        // A gap that ends or is cancelled arrives as an empty value and is kept as nullopt: one
        // finished gap of 3 s leaves {3 s, nullopt}.
        options.onGapChanged = [this](const std::optional<ChainContinuation> &gap) {
            gaps.push_back(gap ? std::optional(gap->gap) : std::nullopt);
        };
        options.timers = driverTimers;
        // Timers and clock have to move together. With a clock on real time, the driver would
        // measure a different rest of the gap than its timers do.
        options.steadyClock = [this] { return epoch + driverTimers->elapsed(); };
        driver = std::make_unique<PlaybackV2Driver>(player, *gateway, options);
    }

    /// A finished recording of 6 s at the box, registered under a handle of its own.
    VideoInfo registeredVideo()
    {
        VideoTrack track;
        track.trackId = "t1";
        track.duration = seconds{6};
        track.startTime = SessionInstant(seconds{1'700'000'000});
        PlaybackSourceDescriptor source;
        source.kind = SourceKind::Recorder;
        source.manifestUri = box.baseUrl() + "/t1/vod.m3u8";
        track.sources = {source};
        const auto registration = runTask(gateway->registerTracks({track}));
        EXPECT_TRUE(registration.ok());
        VideoInfo video{"t1", {160, 90}};
        // The URL has to carry the id that the registration returned; with another id the load
        // ends in a source error, as the load test shows with a missing handle.
        video.vodUrl = "http://127.0.0.1:" + std::to_string(server->port()) + "/playback/v1/" +
                       registration->handleId + "/t1/archive/manifest.m3u8";
        return video;
    }

    /// Loads `video` while the manual clock moves on in small steps. On a loaded machine the
    /// first probe can come before the media server holds the segment, and the coordinator's
    /// retry waits on a timer that only the test moves.
    void loadMovingTheClock(VideoInfo video)
    {
        // A real timer of 50 ms moves the manual one by a full retry delay each time. It is local,
        // so the manual clock stands still again once the load returns, and a gap measured later
        // starts from rest.
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [this] {
            driverTimers->advance(PlaybackCoordinator::preflightRetryDelay);
        });
        clock.start(50);
        runTask(driver->load(true, std::move(video)), seconds{10});
    }

    void advance(milliseconds by)
    {
        driverTimers->advance(by);
        QCoreApplication::processEvents();
    }

    std::shared_ptr<ManualTimerSource> driverTimers = std::make_shared<ManualTimerSource>();
    std::unique_ptr<MediaServerPlaybackGatewayImpl> gateway;
    FakeV2Player player;
    std::unique_ptr<PlaybackV2Driver> driver;
    ChainContinuation continuation;
    std::vector<std::string> asked;
    std::vector<std::string> ready;
    std::vector<std::optional<microseconds>> gaps;
};

} // namespace

TEST(ZavroPlaybackEnginePort, OpensOnlyLoopbackEndpointsUnderThePlaybackPath)
{
    const std::pair<std::string, bool> cases[] = {
        {"http://127.0.0.2:8249/playback/v1/h/t1/live/manifest.m3u8", true},
        {"http://127.0.0.1:8249/playback/v1/h/t1/archive/manifest.m3u8?island=latest", true},
        {"http://localhost:8249/playback/v1/h/t1/live/manifest.m3u8", true},
        {"http://[::1]:8249/playback/v1/h/t1/live/manifest.m3u8", true},
        {"http://192.168.1.20:8249/playback/v1/h/t1/live/manifest.m3u8", false},
        {"https://localhost:8249/playback/v1/h/t1/live/manifest.m3u8", false},
        {"http://localhost:8249/v1/HlsHevc/vod.m3u8", false},
        {"http://127.0.0.1.box.test/playback/v1/h/t1/live/manifest.m3u8", false},
        {"file:///playback/v1/h/t1/live/manifest.m3u8", false},
    };
    for (const auto &[uri, accepted] : cases)
        EXPECT_EQ(ZavroPlaybackEnginePort::acceptsEndpoint(uri), accepted) << uri;

    FakeV2Player player;
    ZavroPlaybackEnginePort port(player);
    const std::string endpoint = "http://127.0.0.1:8249/playback/v1/h/t1/archive/manifest.m3u8";
    const auto failureOf = [](const TaskOutcome<void> &outcome) {
        return outcome.error ? failureFromException(outcome.error).message().value_or("")
                             : std::string("none");
    };
    EXPECT_EQ(failureOf(runForOutcome(port.open(1, PlaybackIntent::Review, endpoint, {}))),
              "No VideoInfo prepared for renderer");

    VideoInfo prepared{"t1", {160, 90}};
    prepared.vodUrl = "http://localhost:8249/playback/v1/h/t1/archive/manifest.m3u8";
    prepared.liveUrl = "http://localhost:8249/playback/v1/h/t1/live/manifest.m3u8";
    prepared.requestHeaders = {{"authorization", "Bearer x"}};
    prepared.growing = true;
    // One prepare serves the opens that follow: the refused address does not use it up, and both
    // the review and the live open below still find the prepared URLs.
    port.prepare(prepared);
    EXPECT_EQ(failureOf(runForOutcome(port.open(
                  1, PlaybackIntent::Review,
                  "http://192.168.1.20:8249/playback/v1/h/t1/archive/manifest.m3u8", {}))),
              "Playback-v2 renderer accepts localhost handles only");
    EXPECT_TRUE(player.opened.empty());

    // A review opens the endpoint as the archive, keeps the live URL, sends no headers and
    // shows positions of the whole recording.
    const PlaylistViewOrigin origin{{"t1", 0, 15}, seconds{30}, seconds{12}};
    EXPECT_EQ(failureOf(runForOutcome(port.open(2, PlaybackIntent::Review, endpoint, origin))),
              "none");
    ASSERT_EQ(player.opened.size(), 1u);
    EXPECT_EQ(player.opened[0].vodUrl, endpoint);
    EXPECT_EQ(player.opened[0].liveUrl, prepared.liveUrl);
    EXPECT_TRUE(player.opened[0].requestHeaders.empty());
    EXPECT_FALSE(player.opened[0].growing);
    // The first of the origin's two times is the shift: 30 s becomes an offset of 30000 ms, and
    // engine position 2 s is source position 32 s. The 12 s do not enter here.
    EXPECT_EQ(player.offset, milliseconds{30000});
    EXPECT_EQ(port.sourcePositionForEnginePosition(seconds{2}), seconds{32});

    // The player's refusal is told apart from other failures.
    player.refusal = Failure::playbackOpen("demuxer gave up");
    const auto refused = runForOutcome(port.open(3, PlaybackIntent::LiveEdge, endpoint, {}));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(player.opened.back().liveUrl, endpoint);
    EXPECT_EQ(player.opened.back().vodUrl, prepared.vodUrl);
    EXPECT_TRUE(port.isRendererFailure(failureFromException(refused.error)));
    // Kind and text are the same as those of the refusal, so neither of them can be what marks a
    // failure as the renderer's.
    EXPECT_FALSE(port.isRendererFailure(Failure::playbackOpen("demuxer gave up")));
    // The empty origin of this open replaces the 30 s of the one before, even though the player
    // refused.
    EXPECT_EQ(port.sourcePositionForEnginePosition(seconds{2}), seconds{2});
}

TEST_F(V2Driver, LoadsTheRegisteredTrackToAReadyEngineAndDisposesOnce)
{
    makeDriver();
    ASSERT_TRUE(player.bindings);

    // A video no handle holds any more.
    VideoInfo gone{"t1", {160, 90}};
    gone.vodUrl = "http://127.0.0.1:" + std::to_string(server->port()) +
                  "/playback/v1/missing/t1/archive/manifest.m3u8";
    runTask(driver->load(true, gone));
    ASSERT_EQ(player.sourceErrors.size(), 1u);
    EXPECT_EQ(player.sourceErrors[0].kind(), FailureKind::NotAvailable);
    EXPECT_EQ(player.sourceErrors[0].message(), "Playback-v2 endpoint is no longer active");
    EXPECT_EQ(driver->coordinator(), nullptr);

    const auto video = registeredVideo();
    loadMovingTheClock(video);
    ASSERT_NE(driver->coordinator(), nullptr);
    EXPECT_EQ(driver->coordinator()->snapshot().engine, PlaybackEngineState::Ready);
    EXPECT_EQ(driver->coordinator()->snapshot().desiredAction, PlaybackDesiredAction::Playing);
    ASSERT_EQ(player.opened.size(), 1u);
    const auto opened = player.opened[0].vodUrl.value_or("");
    // The value of the scope is not fixed, so the text up to it is compared: rfind with position 0
    // can match at the very start and nowhere else.
    EXPECT_EQ(opened.rfind(*video.vodUrl + "?command_scope=", 0), 0u) << opened;
    EXPECT_NE(opened.find("&position_us=0"), std::string::npos) << opened;
    // The log is not cleared after the failed load, so the exact list also shows that this load
    // asked nothing of the player.
    EXPECT_EQ(player.calls, (std::vector<std::string>{"prepare", "open review", "seek 0", "play"}));
    // The fake itself reports a duration of 0; the 6 s reach the player through the bindings.
    EXPECT_EQ(player.bindings->durationOverride(), milliseconds{6000});

    // Disposing twice detaches once, and TearDown disposes a third time. The coordinator stays
    // reachable afterwards, marked as disposed.
    runTask(driver->dispose());
    runTask(driver->dispose());
    EXPECT_EQ(player.detached, 1);
    EXPECT_TRUE(driver->coordinator()->isDisposed());
    EXPECT_EQ(player.calls.back(), "close");
}

TEST_F(V2Driver, TheGapWaitsInPlayingTimeAndASeekCancelsIt)
{
    makeDriver();
    loadMovingTheClock(registeredVideo());
    ASSERT_EQ(driver->coordinator()->snapshot().engine, PlaybackEngineState::Ready);
    continuation = ChainContinuation{ChainContinuationStatus::Next, "t2", seconds{3}, {}};

    player.bindings->onRendererCompleted(milliseconds{6000});
    // A second end of media while the first is handled is no second continuation.
    player.bindings->onRendererCompleted(milliseconds{6000});
    EXPECT_EQ(asked, std::vector<std::string>{"t1"});
    ASSERT_EQ(gaps, (std::vector<std::optional<microseconds>>{seconds{3}}));

    // 1 s played, then paused for a while: 2 s are left once playing again.
    advance(milliseconds{1000});
    runTask(player.bindings->pause());
    advance(seconds{10});
    EXPECT_TRUE(ready.empty());
    runTask(player.bindings->play());
    // 1000 ms and 1999 ms make 2999 ms of playing time, one short of the gap; the 10 s of pause do
    // not count.
    advance(milliseconds{1999});
    EXPECT_TRUE(ready.empty());
    advance(milliseconds{1});
    EXPECT_EQ(ready, std::vector<std::string>{"t1>t2 playing"});
    EXPECT_EQ(gaps.back(), std::nullopt);
    EXPECT_FALSE(driver->hasPendingContinuation());

    // Hidden during the gap: the clock stops; a seek then cancels the continuation.
    player.bindings->onRendererCompleted(milliseconds{6000});
    // The fixture's callback notes the continuation without loading t2, so t1 can end once more
    // and open a second gap of 3 s.
    ASSERT_TRUE(driver->hasPendingContinuation());
    player.bindings->onAppHidden();
    advance(seconds{5});
    EXPECT_EQ(ready.size(), 1u);
    runTask(player.bindings->seekToDisplayedPosition(milliseconds{1000}));
    EXPECT_FALSE(driver->hasPendingContinuation());
    // Two gaps, each set and then cleared: {3 s, nullopt, 3 s, nullopt}.
    EXPECT_EQ(gaps.size(), 4u);
    EXPECT_EQ(gaps.back(), std::nullopt);
    advance(seconds{10});
    EXPECT_EQ(ready.size(), 1u);
}
