/*
 * Checks the scene preview cubit from the pure time rules up to playback with a real player. The
 * playback tests run the real media server, HLS probe and mpv player against a loopback origin
 * that serves a finished recording or one that grows with each request. Data flows from the origin
 * through probe and media server to the player, whose position then decides between playing,
 * countdown and completed. Two manual timer sources separate the cubit's waits from the probe's
 * polling; the player itself runs in real time, so tests wait for states or call spin().
 */
#include "app/features/sharing/scene_preview_cubit.h"

#include "tests/app/di/registered_app_test.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_online_state_repository.h"

#include "core/async/timer_source.h"
#include "data/services/inbox/http_hls_playlist_fetcher.h"
#include "data/services/media_server/media_server_impl.h"
#include "domain/features/inbox/hls_mode_probe.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>

#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;

namespace {

// A missing fixture fails the test but does not stop it; the caller then gets an empty array.
QByteArray previewFixture(const QString &name)
{
    QFile file(QStringLiteral(ZAVRO_FIXTURES_DIR "/video_player/hls/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

TEST(SceneClamp, TellsEndBeforeStartAndClampsAnEndBeforeTheStart)
{
    // 12.3456 s rounds to 12346 ms, and two seconds more make the end 14346 ms. The start belongs
    // to the scene and the end does not: 12346 plays on, 14345 is the last playing millisecond,
    // and 14346 is the end.
    const auto clamp = SceneClamp::fromSeconds(12.3456, 2);
    EXPECT_EQ(clamp.start, milliseconds{12346}) << "whole milliseconds, rounded";
    EXPECT_EQ(clamp.tickFor(milliseconds{12345}), SceneClampAction{SceneSnapToStart{}});
    EXPECT_EQ(clamp.tickFor(milliseconds{12346}), SceneClampAction{SceneContinuePlaying{}});
    EXPECT_EQ(clamp.tickFor(milliseconds{14345}), SceneClampAction{SceneContinuePlaying{}});
    EXPECT_EQ(clamp.tickFor(milliseconds{14346}), SceneClampAction{SceneEndReached{}});

    // A link whose end lies before its start plays nothing rather than a window that runs
    // backwards: any position at or past the start is its end.
    const auto backwards = SceneClamp::fromSeconds(30, -5);
    EXPECT_EQ(backwards.end(), backwards.start);
    EXPECT_EQ(backwards.tickFor(seconds{29}), SceneClampAction{SceneSnapToStart{}});
    EXPECT_EQ(backwards.tickFor(seconds{30}), SceneClampAction{SceneEndReached{}});
}

TEST(ScenePreviewCountdownText, ShowsWholeMinutesAndSecondsUpTo9959)
{
    // Parts of a second are cut off, so 400 ms left reads "00:00" and 61,999 ms is 61 s, "01:01".
    // 5999 s is 99 * 60 + 59, the largest value shown; 120 minutes stay there too, and a negative
    // rest reads as zero.
    const std::pair<milliseconds, const char *> cases[] = {
        {milliseconds{10'000}, "00:10"}, {milliseconds{10'400}, "00:10"},
        {milliseconds{400}, "00:00"},    {milliseconds{61'999}, "01:01"},
        {seconds{5999}, "99:59"},        {minutes{120}, "99:59"},
        {milliseconds{-3000}, "00:00"},
    };
    for (const auto &[remaining, text] : cases)
        EXPECT_EQ(ScenePreviewCubit::formatCountdown(remaining).toStdString(), text)
            << remaining.count();
}

/// A cloud video on loopback: the checked-in three one-second segments as a finished archive
/// ("/v/vod.m3u8"), or as a recording that grows by one segment per request until `finish`
/// ("/v/index.m3u8", then the whole recording with its end).
class PreviewOrigin
{
public:
    PreviewOrigin()
    {
        // The responder keeps `this`, so the origin must stay where it was built; the fixture
        // holds it as a plain member.
        m_peer.responder = [this](const RecordedRequest &request) -> std::optional<FakeReply> {
            const auto path = QString::fromStdString(request.path());
            if (path == u"/v/vod.m3u8")
                return reply(previewFixture(QStringLiteral("playlist.m3u8")),
                             "application/x-mpegurl");
            if (path == u"/v/index.m3u8")
                return reply(growingPlaylist(), "application/x-mpegurl");
            // Serves the names from the growing playlist. There are three files for any number of
            // segments, so live_7.ts gets 7 % 3 = 1, segment_1.ts. At most six digits keep the
            // number well inside an int.
            static const QRegularExpression segment(
                QStringLiteral("^/v/(?:live_)?(\\d{1,6})\\.ts$"));
            const auto match = segment.match(path);
            if (match.hasMatch())
                return reply(
                    previewFixture(
                        QStringLiteral("segment_%1.ts").arg(match.captured(1).toInt() % 3)),
                    "video/mp2t");
            // The finished archive names its three files directly.
            static const QRegularExpression plain(QStringLiteral("^/v/(segment_\\d\\.ts)$"));
            const auto fixed = plain.match(path);
            if (fixed.hasMatch())
                return reply(previewFixture(fixed.captured(1)), "video/mp2t");
            // Other paths end here, which is how the test with the missing playlist gets its
            // refusal.
            return FakeReply{.status = 404};
        };
    }
    std::string url(const std::string &path) const { return m_peer.baseUrl() + path; }
    // Takes effect with the next playlist request: the list then stops growing and carries its end
    // mark.
    void finish() { m_finished = true; }
    int playlistRequests() const { return m_peer.requestCount("/v/index.m3u8"); }

private:
    static FakeReply reply(QByteArray body, const char *type)
    {
        return FakeReply{.headers = {{"content-type", type}}, .body = std::move(body)};
    }
    // Every segment from the first, so the finished recording keeps the positions the live
    // stream had; the fixture's segments repeat behind discontinuities.
    QByteArray growingPlaylist()
    {
        const int newest = m_finished ? m_newest : (m_newest = 2 + m_requests++);
        QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n"
                          "#EXT-X-MEDIA-SEQUENCE:0\n";
        for (int i = 0; i <= newest; ++i) {
            // After segments 2, 5 and so on the first file comes round again and its timestamps
            // jump back, which HLS requires a playlist to announce.
            if (i % 3 == 0 && i > 0)
                text += "#EXT-X-DISCONTINUITY\n";
            text += "#EXTINF:1.000000,\nlive_" + QByteArray::number(i) + ".ts\n";
        }
        // This tag tells a player and the probe that the recording is complete; without it the
        // playlist counts as live.
        if (m_finished)
            text += "#EXT-X-ENDLIST\n";
        return text;
    }

    FakeHttpPeer m_peer;
    int m_requests = 0;
    int m_newest = 2;
    bool m_finished = false;
};

// The whole chain for one preview: SetUp() builds the registered services and a player,
// startPreview() puts a cubit on top, and TearDown() takes them down in the opposite order. m_seen
// collects the reported states for tests that check the full sequence.
class ScenePreviewPlayback : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        m_auth->setSession(session);
        // The replacements go in before initialise() below, so that the services it starts find
        // these and not the production ones.
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator,
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::online()));
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator, std::make_shared<FakeEntityVisibilityRepository>());
        // Listening on port 0 lets the system choose a free port. The probe is closed again so
        // that the media server can take that port, the single one in its range.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(std::make_shared<MediaServerPortRange>(
            MediaServerPortRange{static_cast<std::uint16_t>(port), 1}));
        MpvFacilityConfig config;
        // Null outputs let the player decode and keep time without a display or a sound device.
        config.videoOutput = "null";
        config.audioOutput = "null";
        ServiceReplacements::replace(
            m_locator, std::make_shared<VideoPlayerLibrary>(std::make_shared<MpvFacility>(config),
                                                            m_lifecycle));
        initialise(m_locator);
        m_server = m_locator.get<MediaServerImpl>();
        // The server has to run before any preview opens, since the player gets its streams
        // through it.
        ASSERT_TRUE(runTask(m_server->start()).ok());
        m_player = m_locator.get<VideoPlayerLibrary>()->createPlayer("PublicScenePreview");
    }
    void TearDown() override
    {
        // The cubit uses the player, so it is closed and released first. Disposing the player is
        // asynchronous and needs the event loop, hence runTask(). The checks for null matter
        // because GoogleTest calls TearDown() even when an ASSERT has ended SetUp() early.
        if (m_cubit)
            m_cubit->close();
        m_cubit.reset();
        if (m_player)
            runTask(m_player->disposeAsync(), seconds{20});
    }

    void startPreview(std::string playlistPath, double start, double duration)
    {
        ShareScenePayload payload;
        payload.sessionId = "s1";
        payload.videoId = "video_1";
        payload.startSeconds = start;
        payload.durationSeconds = duration;
        ScenePreviewCubit::Services services;
        const auto url = m_origin.url(playlistPath);
        // The lambda is no coroutine itself: it passes a copy of the address to answer(), whose
        // parameter lives in the coroutine frame. A coroutine lambda would read its capture from
        // the lambda object, which may be gone by the time it resumes.
        services.playbackUrl = [url](std::string) -> QCoro::Task<Result<std::string>> {
            return answer(url);
        };
        services.probe = m_probe;
        services.player = m_player;
        services.mediaServer = m_server;
        services.timers = m_timers;
        m_cubit = std::make_unique<ScenePreviewCubit>(payload, std::move(services));
        // Listening begins before start(), so that m_seen misses none of the states that follow.
        m_states = m_cubit->states().listen(
            [this](const ScenePreviewState &state) { m_seen.push_back(state); });
        m_cubit->start();
    }
    static QCoro::Task<Result<std::string>> answer(std::string url) { co_return url; }

    /// Lets real time pass for the player and the loopback peers.
    static void spin(milliseconds span)
    {
        const auto until = steady_clock::now() + span;
        while (steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    PreviewOrigin m_origin;
    std::shared_ptr<ManualAppLifecycle> m_lifecycle = std::make_shared<ManualAppLifecycle>();
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<ManualTimerSource> m_probeTimers = std::make_shared<ManualTimerSource>();
    // Needs m_probeTimers and so stands after it. Ten seconds is its polling interval, the step
    // the last test advances.
    std::shared_ptr<HlsModeProbe> m_probe = std::make_shared<HlsModeProbe>(
        std::make_shared<HttpHlsPlaylistFetcher>(), seconds{10}, m_probeTimers);
    ServiceLocator m_locator;
    std::shared_ptr<MediaServerImpl> m_server;
    std::shared_ptr<ZavroVideoPlayerControllerImpl> m_player;
    std::unique_ptr<ScenePreviewCubit> m_cubit;
    Subscription m_states;
    std::vector<ScenePreviewState> m_seen;
};

} // namespace

TEST_F(ScenePreviewPlayback, AFinishedRecordingPlaysTheSceneFromItsStartAndStopsAtItsEnd)
{
    // The scene runs from 0.5 s to 2 s of a three-second recording, so the player must be stopped
    // well before the file ends.
    startPreview("/v/vod.m3u8", 0.5, 1.5);
    ASSERT_TRUE(runUntil([&] { return m_cubit->phase() == ScenePreviewCubit::Phase::Playing; },
                         seconds{20}));
    EXPECT_FALSE(m_cubit->live());
    ASSERT_TRUE(runUntil([&] { return m_cubit->phase() == ScenePreviewCubit::Phase::Completed; },
                         seconds{20}))
        << m_player->position().count();
    // The end lies at 2000 ms; 100 ms are allowed for an inexact position report.
    EXPECT_GE(m_player->position(), milliseconds{1900});
    // Half a second more shows whether the player really stands still after the end.
    spin(milliseconds{500});
    EXPECT_FALSE(m_player->isPlaying());
    EXPECT_LE(m_player->position(), milliseconds{2600}) << "paused at the scene's end";
    // The exact list also proves that a finished recording passes through neither a countdown nor
    // a live state.
    EXPECT_EQ(m_seen, (std::vector<ScenePreviewState>{ScenePreviewPlaying{false},
                                                      ScenePreviewCompleted{}}));
}

TEST_F(ScenePreviewPlayback, AMissingPlaylistIsUnavailableWithoutOpeningThePlayer)
{
    startPreview("/v/missing.m3u8", 0, 1);
    ASSERT_TRUE(
        runUntil([&] { return m_cubit->phase() == ScenePreviewCubit::Phase::Unavailable; }));
    EXPECT_EQ(m_cubit->state(),
              ScenePreviewState{ScenePreviewUnavailable{ScenePreviewUnavailableReason::NotFound}});
    EXPECT_EQ(m_cubit->messageText(),
              ScenePreviewCubit::unavailableText(ScenePreviewUnavailableReason::NotFound));
    // No video in the player means that it was not opened: the probe's answer had already settled
    // the matter.
    EXPECT_FALSE(m_player->value().video.has_value());
}

TEST_F(ScenePreviewPlayback, ALiveStreamShortOfTheSceneCountsDownAndThenPlaysOn)
{
    // The scene begins long after the live edge.
    startPreview("/v/index.m3u8", 600, 20);
    // Loading goes on in real time; the active timer shows that the cubit has reached its settle
    // wait, and only then does advancing the clock have an effect.
    ASSERT_TRUE(runUntil([&] { return m_timers->activeTimers() > 0; }, seconds{20}))
        << "the settle wait after the live load";
    EXPECT_EQ(m_cubit->phase(), ScenePreviewCubit::Phase::Loading);
    m_timers->advance(milliseconds{800});
    ASSERT_TRUE(runUntil([&] { return m_cubit->phase() == ScenePreviewCubit::Phase::Countdown; },
                         seconds{5}))
        << static_cast<int>(m_cubit->phase()) << " at " << m_player->position().count() << " ms";
    const auto first = std::get<ScenePreviewCountdown>(m_cubit->state()).remaining;
    // The rest is measured from the player's position: at 1,600 ms the countdown would begin with
    // 598,400 ms. No events run between the two reads, so they can be compared exactly.
    EXPECT_EQ(first, milliseconds{600'000} - m_player->position());
    ASSERT_TRUE(runUntil([&] { return !m_player->isPlaying(); }, seconds{5}))
        << "paused while counting down";
    const auto before = m_player->position();

    // One second less per tick down to the last whole second; no seek past the live edge.
    std::vector<std::string> texts{m_cubit->countdownText().toStdString()};
    std::vector<std::string> expected{ScenePreviewCubit::formatCountdown(first).toStdString()};
    // From 598,400 ms the ticks give 597,400 and so on down to 400 ms, shown as "00:00". From an
    // even 598,000 ms the last value above zero is 1,000 ms, "00:01"; the check after the loop
    // allows for both.
    for (auto left = first - seconds{1}; left > milliseconds{0}; left -= seconds{1}) {
        m_timers->advance(seconds{1});
        texts.push_back(m_cubit->countdownText().toStdString());
        expected.push_back(ScenePreviewCubit::formatCountdown(left).toStdString());
    }
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(texts.back(), first % seconds{1} == milliseconds{0} ? "00:01" : "00:00");
    // Hundreds of virtual seconds have passed by now, yet the paused player may have moved by 1.5
    // s at most.
    EXPECT_LE(std::chrono::abs(m_player->position() - before), milliseconds{1500});

    // The tick at zero starts the player; the page stays on the countdown until a position
    // inside the window comes.
    m_timers->advance(seconds{1});
    ASSERT_TRUE(runUntil([&] { return m_player->isPlaying(); }, seconds{10}));
    EXPECT_EQ(m_cubit->phase(), ScenePreviewCubit::Phase::Countdown);
    EXPECT_LT(m_player->position(), seconds{600});
}

TEST_F(ScenePreviewPlayback, ALiveStreamThatFinishesSwapsToTheRecordingAtTheSamePosition)
{
    // The scene covers 0 to 600 s, so the live position is already inside it and playback starts
    // without a countdown.
    startPreview("/v/index.m3u8", 0, 600);
    ASSERT_TRUE(runUntil([&] { return m_timers->activeTimers() > 0; }, seconds{20}));
    m_timers->advance(milliseconds{800});
    ASSERT_TRUE(
        runUntil([&] { return m_cubit->phase() == ScenePreviewCubit::Phase::Playing; }, seconds{5}))
        << static_cast<int>(m_cubit->phase());
    EXPECT_TRUE(m_cubit->live());
    ASSERT_TRUE(runUntil([&] { return m_player->isPlaying(); }, seconds{20}));
    // Lets the player move on a little, so that a swap which began again at zero has a chance to
    // show in the position.
    spin(milliseconds{1000});

    // The next poll finds the finished playlist: the player moves to it, still playing.
    m_origin.finish();
    // The poll must be scheduled before the clock moves, or the ten seconds would pass without
    // one.
    ASSERT_TRUE(runUntil([&] { return m_probeTimers->activeTimers() > 0; }));
    const auto before = m_player->position();
    m_probeTimers->advance(seconds{10});
    // Both conditions are needed: the phase is already Playing before the swap, and live() alone
    // could change while the recording is still loading.
    ASSERT_TRUE(runUntil(
        [&] { return !m_cubit->live() && m_cubit->phase() == ScenePreviewCubit::Phase::Playing; },
        seconds{20}));
    ASSERT_TRUE(m_player->value().video.has_value());
    EXPECT_FALSE(m_player->value().video->isLive());
    ASSERT_TRUE(runUntil([&] { return m_player->isPlaying(); }, seconds{20}));
    // The positions can be compared because the finished playlist still lists every segment from
    // the first. The margin covers the real time that the swap takes.
    EXPECT_LE(std::chrono::abs(m_player->position() - before), milliseconds{2500})
        << before.count() << " -> " << m_player->position().count();
    EXPECT_EQ(m_seen.back(), ScenePreviewState{ScenePreviewPlaying{false}});
}
