/*
 * Tests the two controllers of a session page that stand between the page bloc and the screen: one
 * chooses the player, no-source or failure content and the gap panel, the other offers the cameras
 * that are not playing. The fixture builds a real page bloc over a fake player, and tests feed
 * sessions, player values and positions by hand. The controllers are then asked what they show.
 * Selecting a camera and loading frames finish later, so those tests run the event loop until the
 * result is there, while many other results are read at once.
 */
#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/parallel_video_switcher_controller.h"
#include "app/features/session/view/session_media_player_controller.h"
#include "domain/features/downloads/local_downloads_repository.h"
#include "tests/app/features/presentation/fake_video_player.h"
#include "tests/core/async/gate.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_session_watch.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/support/run_task.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/preview/video_preview_frame_repository.h"

#include <gtest/gtest.h>

#include <QTest>

namespace zavro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// A fixed moment, 50 years of 365 days after the epoch, so no result depends on the day the tests
// run.
const auto controllersSessionStart = Clock::time_point{} + std::chrono::hours{24 * 365 * 50};

// Cameras made here share one start and last 100 s, so a position in one is the same moment in
// another, and 150 s is past the end of each.
Media controllersCamera(const std::string &uuid)
{
    Media m;
    m.uuid = uuid;
    m.name = "Kamera " + uuid;
    m.startTime = controllersSessionStart;
    m.duration = 100s;
    m.format =
        MediaFormat{"HlsHevc", "http://127.0.0.1:7000/" + uuid + "/vod.m3u8", {}, std::nullopt, {}};
    return m;
}

Session controllersSessionWith(std::vector<Media> media)
{
    Session session;
    session.sessionId = "session_1";
    session.startTime = controllersSessionStart;
    session.media = std::move(media);
    return session;
}

// The video info is the same for each status, so a test varies just the status and the failure.
ZavroVideoPlayerValue valueOf(ZavroVideoPlayerStatus status, std::optional<Failure> failure = {})
{
    ZavroVideoPlayerValue value;
    value.status = status;
    value.video = VideoInfo{"m1", {160, 90}};
    value.failure = std::move(failure);
    return value;
}

/// The downloads on this device by key; every answer waits for the test to open its gate.
class GatedLocalDownloads : public LocalDownloadsRepository
{
public:
    QCoro::Task<bool> hasLocalData(std::string mediaId) override
    {
        // Logged before the wait, so a test can see a question that has no answer yet, and the
        // order of the questions.
        asked.push_back(mediaId);
        co_await gate;
        // Read after the gate opens, so what counts is the content of the set at that time.
        co_return stored.count(mediaId) > 0;
    }
    Stream<std::vector<LocalSessionEntry>> watchAll() override { return {}; }
    QCoro::Task<Result<void>> deleteSession(std::string) override { co_return Result<void>{}; }
    QCoro::Task<Result<void>> deleteAll() override { co_return Result<void>{}; }
    QCoro::Task<Result<std::int64_t>> getTotalCacheBytes() override { co_return std::int64_t{0}; }
    std::set<std::string> stored;
    std::vector<std::string> asked;
    // One opening serves later questions too: a lookup that asks for two ids gets both answers
    // from it.
    test::Gate gate;
};

/// A session page over a fake player, fed by hand.
class SessionPlayerControllersTest : public testing::Test
{
protected:
    SessionPlayerControllersTest()
    {
        SessionPageServices services;
        services.player = &m_player;
        services.position = &m_position;
        services.session = &m_sessions;
        services.timers = std::make_shared<ManualTimerSource>();
        // The clock stands still ten minutes after the session start, long after a 100 s camera
        // has ended.
        services.clock = [] { return controllersSessionStart + 10min; };
        m_page = std::make_unique<SessionPageBloc>("entity_1", "session_1", std::move(services));
    }
    // The page is closed before the position cubit it was given a pointer to.
    ~SessionPlayerControllersTest() override
    {
        m_page->close();
        m_position.close();
    }

    // The order matters: the player takes the log, the position cubit takes the player, and the
    // page comes last so that it is destroyed first.
    test::PlayerLog m_log;
    test::FakePlayer m_player{m_log};
    PlayerPositionCubit m_position{m_player};
    test::FakeSessionWatch m_sessions;
    StreamController<std::optional<ProbeProgress>> m_probes;
    std::unique_ptr<SessionPageBloc> m_page;
};

TEST_F(SessionPlayerControllersTest, ThePlayerValueChoosesThePlayerTheNoSourceOrTheFailureContent)
{
    SessionMediaPlayerController screen(*m_page, m_player, m_probes.stream());
    m_sessions.add(controllersSessionWith({}));
    EXPECT_EQ(screen.content(), PlayerContent::PlayerNoSource);
    EXPECT_TRUE(screen.waitingForVideo()) << "a session without any video waits for one";
    m_sessions.add(controllersSessionWith({controllersCamera("m1")}));
    EXPECT_FALSE(screen.waitingForVideo());

    struct Case
    {
        const char *name;
        ZavroVideoPlayerValue value;
        PlayerContent content;
        const char *icon;
        bool details;
    };
    // The icon is checked for contents without a failure too, where it stays at "error". Details
    // are offered just for the failure of unknown kind, not for the network one, which has a text
    // of its own.
    const Case cases[] = {
        {"playing", valueOf(ZavroVideoPlayerStatus::kSuccess), PlayerContent::PlayerShown, "error",
         false},
        {"network failure",
         valueOf(ZavroVideoPlayerStatus::kFailure, Failure::network("unreachable")),
         PlayerContent::PlayerFailure, "wifi_off", false},
        {"failure of no known kind", valueOf(ZavroVideoPlayerStatus::kFailure, Failure::unknown()),
         PlayerContent::PlayerFailure, "error", true},
        {"no source", valueOf(ZavroVideoPlayerStatus::kNoSource), PlayerContent::PlayerNoSource,
         "error", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_player.publish(c.value);
        EXPECT_EQ(screen.content(), c.content);
        EXPECT_EQ(screen.failureIcon(), c.icon);
        EXPECT_EQ(screen.failureDetails(), c.details);
        if (screen.content() == PlayerContent::PlayerFailure) {
            EXPECT_FALSE(screen.failureText().isEmpty());
        }
    }

    EXPECT_FALSE(screen.preparingStream());
    // Any progress value would have to be cleared again by an empty one; here waiting sets the
    // flag and nullopt takes it back.
    m_probes.add(ProbeProgress{ProbeWaiting{}});
    EXPECT_TRUE(screen.preparingStream()) << "the controls wait while the stream is prepared";
    m_probes.add(std::nullopt);
    EXPECT_FALSE(screen.preparingStream());
}

TEST_F(SessionPlayerControllersTest, ANetworkFailureOfACameraOnlyTheBoxServesShowsTheBoxOnlyScreen)
{
    SessionMediaPlayerController screen(*m_page, m_player, m_probes.stream());
    auto boxOnly = controllersCamera("m1");
    // The one remote address comes from the recorder, which is what makes the camera box-only. The
    // same failure on an ordinary camera gives "wifi_off". No downloads repository is passed, so
    // there is no local copy to look for.
    boxOnly.format->remoteUrls = {RemoteUrl{"http://127.0.0.1:7001/m1", MediaSource::Recorder}};
    m_sessions.add(controllersSessionWith({boxOnly}));
    m_player.publish(valueOf(ZavroVideoPlayerStatus::kFailure, Failure::network("unreachable")));
    EXPECT_EQ(screen.failureIcon(), "cloud_off");
    EXPECT_TRUE(screen.failureText().contains(QStringLiteral("Zavro Box")))
        << screen.failureText().toStdString();
}

TEST_F(SessionPlayerControllersTest, ABoxOnlyCameraDownloadedHereShowsTheNetworkTextOnceLookedUp)
{
    struct Case
    {
        const char *name;
        std::set<std::string> stored;
        std::vector<std::string> asked;
        const char *icon;
    };
    // The lookup asks for the recording id first and for the camera's own id after that, and stops
    // at the first hit. So a copy stored under rec-1 is found with one question, while one stored
    // under m1 takes two. When neither is there, the box-only icon stays.
    const Case cases[] = {
        {"under its recording id", {"rec-1"}, {"rec-1"}, "wifi_off"},
        {"under its own id", {"m1"}, {"rec-1", "m1"}, "wifi_off"},
        {"not downloaded", {}, {"rec-1", "m1"}, "cloud_off"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new repository for each case gives a closed gate and an empty log; the page and the
        // player are shared by all cases.
        auto downloads = std::make_shared<GatedLocalDownloads>();
        downloads->stored = c.stored;
        SessionMediaPlayerController screen(*m_page, m_player, m_probes.stream(), downloads);
        auto boxOnly = controllersCamera("m1");
        boxOnly.recordingId = "rec-1";
        boxOnly.format->remoteUrls = {RemoteUrl{"http://127.0.0.1:7001/m1", MediaSource::Recorder}};
        m_sessions.add(controllersSessionWith({boxOnly}));
        m_player.publish(
            valueOf(ZavroVideoPlayerStatus::kFailure, Failure::network("unreachable")));
        EXPECT_EQ(screen.failureIcon(), "cloud_off") << "while the look runs, the box-only text";
        // Opening the gate lets the waiting lookup run to its end, so the icon can be read in the
        // next line without running the event loop.
        downloads->gate.open();
        EXPECT_EQ(screen.failureIcon(), c.icon);
        EXPECT_EQ(downloads->asked, c.asked);
        // Clears the failure, so the next case starts from a playing video and has to raise its
        // own.
        m_player.publish(valueOf(ZavroVideoPlayerStatus::kSuccess));
    }
}

TEST_F(SessionPlayerControllersTest, TheCameraRowOffersTheOtherCameraAndATapOpensItAtTheSameMoment)
{
    ParallelVideoSwitcherController row(*m_page, m_position, m_player);
    EXPECT_FALSE(row.shown()) << "nothing before the session loads";
    m_sessions.add(controllersSessionWith({controllersCamera("m1"), controllersCamera("m2")}));
    // The page picks the first camera by itself. The test reads its choice and works out the other
    // one, so it holds for either pick.
    const auto *loaded = std::get_if<SessionPageLoaded>(&m_page->state());
    ASSERT_TRUE(loaded && loaded->selectedMedia);
    const auto playing = loaded->selectedMedia->uuid;
    const auto other = playing == "m1" ? std::string("m2") : std::string("m1");
    ASSERT_TRUE(row.shown());
    ASSERT_EQ(row.currentTiles().size(), 1u);
    EXPECT_EQ(row.currentTiles().front().media.uuid, other);
    ASSERT_TRUE(row.currentTiles().front().enabled);
    ASSERT_EQ(row.tiles()->rows().size(), 1);
    // The view reads its tiles from this row model, so the name is checked there as well as in the
    // typed list.
    EXPECT_EQ(row.tiles()->rows().front().toMap().value("name").toString(),
              QString::fromStdString("Kamera " + other));

    // A tile the row does not show changes nothing.
    row.tap(QStringLiteral("m9"));
    EXPECT_EQ(std::get<SessionPageLoaded>(m_page->state()).selectedMedia->uuid, playing);

    // 30 s lies inside the 100 s of both cameras, so the other one has video at that moment.
    m_player.publishPosition(30s);
    row.tap(QString::fromStdString(other));
    EXPECT_TRUE(test::runUntil([&] {
        // Asks with get_if because the page may be in another state while it switches; std::get
        // would throw then.
        const auto *now = std::get_if<SessionPageLoaded>(&m_page->state());
        return now && now->selectedMedia && now->selectedMedia->uuid == other;
    }));
    ASSERT_EQ(row.currentTiles().size(), 1u);
    EXPECT_EQ(row.currentTiles().front().media.uuid, playing) << "the row now offers the first";
}

} // namespace
} // namespace zavro

namespace zavro {
namespace {

TEST_F(SessionPlayerControllersTest, TilesShowTheirCamerasFrameAndLoadAgainOnlyWhenTheyMustAsk)
{
    // Frames answered at once from a loopback address; each request is logged by its file.
    std::vector<std::string> asked;
    VideoPreviewFrameRepository::Options options;
    options.http =
        [&asked](std::string url, std::map<std::string, std::string>,
                 std::shared_ptr<PreviewRequestHandle>) -> QCoro::Task<PreviewFrameResponse> {
        // Keeps the part after the last slash, so a request for frame 2 of m2 is logged as
        // 000002.png.
        asked.push_back(url.substr(url.rfind('/') + 1));
        // The body contains the address, so two different frames never have the same bytes and a
        // comparison can tell them apart.
        co_return PreviewFrameResponse{200, {}, QByteArray("\x89PNG frame ") + url.c_str()};
    };
    auto lifecycle = std::make_shared<ManualAppLifecycle>();
    // The two null pointers stand in the places of the online state and the settings, so mobile
    // data plays no part here.
    ParallelVideoSwitcherController row(
        *m_page, m_position, m_player, nullptr, nullptr,
        ParallelVideoPreviews{std::make_shared<VideoPreviewFrameRepository>(std::move(options)),
                              lifecycle});
    auto withFrames = [](Media media) {
        VideoPreviewTimeline strip;
        strip.version = "v1";
        // 50 frames at 2 s each cover the camera's 100 s. The index is the position divided by the
        // interval and rounded down, then padded to six digits.
        strip.intervalMs = 2000;
        strip.frameCount = 50;
        strip.filePattern = "%06d.png";
        strip.baseUrl = "http://127.0.0.1:9/" + media.uuid;
        media.previewTimeline = strip;
        return media;
    };
    m_sessions.add(controllersSessionWith(
        {withFrames(controllersCamera("m1")), withFrames(controllersCamera("m2"))}));
    // Chooses m1 outright, so the tile under test is known to be m2.
    m_page->add(SessionPageMediaSelected{controllersCamera("m1"), std::nullopt,
                                         MediaSelectionPlaybackPolicy::ForceAutoplay, false,
                                         std::nullopt});
    ASSERT_TRUE(test::runUntil([&] {
        const auto *now = std::get_if<SessionPageLoaded>(&m_page->state());
        return now && now->selectedMedia && now->selectedMedia->uuid == "m1" &&
               !row.frameOf("m2").isEmpty();
    }));
    // Position 0 gives index 0, and it was asked for exactly once, although the session load and
    // the selection both touched the row.
    EXPECT_EQ(asked, std::vector<std::string>{"000000.png"});
    const auto frame = row.tiles()->rows().front().toMap().value("frame").toString();
    EXPECT_TRUE(frame.startsWith(QStringLiteral("data:image/png;base64,"))) << frame.toStdString();
    // The part after the comma, decoded, must be the bytes that were loaded, not just something
    // that looks like an image.
    EXPECT_EQ(QByteArray::fromBase64(frame.section(',', 1).toLatin1()), row.frameOf("m2"));

    struct Step
    {
        const char *name;
        std::function<void()> act;
        std::vector<std::string> asked;
        bool paused;
    };
    // The steps build on each other and must keep their order. The tile asks again when the
    // position enters another 5-second step, and the frame follows from the 2 s interval: 5 s
    // gives 2.5 and so frame 2, 10 s gives frame 5, 15 s gives 7.5 and so frame 7. A step passed
    // while paused is not asked for until the frames resume, and then at the current position.
    const Step steps[] = {
        {"a position in the same 5-second step asks nothing",
         [&] { m_player.publishPosition(4s); },
         {},
         false},
        {"the next step asks for the frame of its index",
         [&] { m_player.publishPosition(5s); },
         {"000002.png"},
         false},
        {"hidden controls pause the frames",
         [&] { m_player.controlsVisible().add(false); },
         {},
         true},
        {"a step while paused asks nothing", [&] { m_player.publishPosition(10s); }, {}, true},
        {"shown again, the tile asks for the frame it missed",
         [&] { m_player.controlsVisible().add(true); },
         {"000005.png"},
         false},
        {"a hidden window pauses them",
         [&] { lifecycle->post(AppLifecycleEvent::hidden); },
         {},
         true},
        {"a step while hidden asks nothing", [&] { m_player.publishPosition(15s); }, {}, true},
        {"a window shown again asks again",
         [&] { lifecycle->post(AppLifecycleEvent::shown); },
         {"000007.png"},
         false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        asked.clear();
        step.act();
        // A fixed wait and not a condition, because several steps expect no request, and a wrong
        // one needs time to show up.
        QTest::qWait(50);
        EXPECT_EQ(asked, step.asked);
        EXPECT_EQ(row.previewsPaused(), step.paused);
    }

    // The moment past the other camera's end: its tile is off, asks nothing and keeps its frame.
    asked.clear();
    // The frame is kept for the comparison, since an empty log alone would not show that the old
    // picture is still there.
    const auto before = row.frameOf("m2");
    m_player.publishPosition(150s);
    QTest::qWait(50);
    ASSERT_EQ(row.currentTiles().size(), 1u);
    EXPECT_FALSE(row.currentTiles().front().enabled);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(row.frameOf("m2"), before);

    // Another camera playing asks for the first one's frame at the moment.
    m_player.publishPosition(20s);
    m_page->add(SessionPageMediaSelected{controllersCamera("m2"), std::nullopt,
                                         MediaSelectionPlaybackPolicy::ForceAutoplay, false,
                                         std::nullopt});
    EXPECT_TRUE(test::runUntil([&] { return !row.frameOf("m1").isEmpty(); }));
}

TEST_F(SessionPlayerControllersTest, OnMobileDataTheRowDimsRecordedCamerasOnlyWhileTheSettingsSaySo)
{
    FakeOnlineStateRepository online;
    FakeSettingsRepo settings;
    ParallelVideoSwitcherController row(*m_page, m_position, m_player, &online, &settings);
    auto live = controllersCamera("m3");
    live.isLive = true;
    m_sessions.add(
        controllersSessionWith({controllersCamera("m1"), controllersCamera("m2"), live}));
    // With m1 playing, the row holds one recorded tile, m2, and one live tile, m3, so the live
    // flag is enough to tell them apart below.
    m_page->add(SessionPageMediaSelected{controllersCamera("m1"), std::nullopt,
                                         MediaSelectionPlaybackPolicy::ForceAutoplay, false,
                                         std::nullopt});
    ASSERT_TRUE(test::runUntil([&] {
        const auto *now = std::get_if<SessionPageLoaded>(&m_page->state());
        return now && now->selectedMedia && now->selectedMedia->uuid == "m1";
    }));
    const auto enabledOf = [&](bool isLive) {
        for (const auto &tile : row.currentTiles()) {
            if (tile.live == isLive)
                return tile.enabled;
        }
        // A missing tile is reported this way because the ASSERT macros need a function that
        // returns void, and this lambda returns a bool.
        ADD_FAILURE() << "no such tile";
        return false;
    };
    struct Case
    {
        ConnectivityStatus network;
        bool allowed;
        bool recordedEnabled;
    };
    // Both conditions are needed to dim a tile: the network is mobile data and the setting forbids
    // it. The first case forbids it too, but on Wi-Fi that changes nothing.
    const Case cases[] = {
        {ConnectivityStatus::Wifi, false, true},
        {ConnectivityStatus::MobileData, true, true},
        {ConnectivityStatus::MobileData, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.network)) + (c.allowed ? " allowed" : " forbidden"));
        // Changes one field in a copy of the current settings, so the others keep their values.
        auto next = settings.current();
        next.allowPlaybackOnMobileData = c.allowed;
        settings.settings.add(next);
        online.publish(false, c.network);
        ASSERT_EQ(row.currentTiles().size(), 2u);
        EXPECT_EQ(enabledOf(false), c.recordedEnabled);
        EXPECT_TRUE(enabledOf(true)) << "a live camera stays enabled";
        const auto recordedLabel = [&] {
            for (const auto &tile : row.tiles()->rows()) {
                if (!tile.toMap().value("live").toBool())
                    return tile.toMap().value("label").toString();
            }
            return QString();
        }();
        // An enabled tile has an empty label, so the reason appears just while the tile is dimmed.
        EXPECT_EQ(recordedLabel, c.recordedEnabled
                                     ? QString()
                                     : QStringLiteral("Playback on mobile data disabled"));
    }
}

TEST_F(SessionPlayerControllersTest, TheGapPanelCoversAContinuedRecordingWhileThePositionIsInItsGap)
{
    SessionMediaPlayerController screen(*m_page, m_player, m_probes.stream());
    auto continued = controllersCamera("m1");
    continued.continuationOf = "m0";
    continued.gap = 1200ms;
    m_sessions.add(controllersSessionWith({continued}));
    // The seconds are those of the whole gap, not the time left: at 600 ms half of it has passed
    // and the panel still says 2. Zero means that no panel shows.
    struct Case
    {
        std::chrono::milliseconds position;
        int seconds;
    };
    // 1200 ms read as 2 s; the gap ends at its length, and a negative position is outside.
    const Case cases[] = {{0ms, 2}, {1199ms, 2}, {1200ms, 0}, {-1ms, 0}, {600ms, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position.count());
        m_player.publishPosition(c.position);
        EXPECT_EQ(screen.gapSeconds(), c.seconds);
    }
    // The last case left the position at 600 ms, inside a gap of this length, so the zero expected
    // below has to come from the missing continuationOf.
    auto plain = controllersCamera("m1");
    plain.gap = 1200ms; // a gap without the recording it continues is none
    m_sessions.add(controllersSessionWith({plain}));
    // Selecting the camera hands the page the changed copy; until that is done the panel may still
    // follow the old one, hence the wait.
    m_page->add(SessionPageMediaSelected{
        plain, std::nullopt, MediaSelectionPlaybackPolicy::ForceAutoplay, false, std::nullopt});
    EXPECT_TRUE(test::runUntil([&] { return screen.gapSeconds() == 0; }));
}

} // namespace
} // namespace zavro
