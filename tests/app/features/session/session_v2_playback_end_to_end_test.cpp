/*
 * Takes a track through the whole chain with the media server and the mpv player of the app: a
 * fake box holds playlist and segments, the gateway registers the track, and the driver hands the
 * player a loopback URL. SetUp puts fakes, a port and the player library into the locator before
 * the services are initialised, and the test fetches its services from that locator. It then goes
 * through server start, active account, registration and load in that order.
 */
#include "app/features/session/session_v2_playback_driver.h"

#include "tests/app/di/registered_app_test.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_online_state_repository.h"

#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;

namespace {

QByteArray fixture(const char *name)
{
    // A file that cannot be opened fails the expectation and gives an empty body, and the test
    // goes on to its own checks.
    QFile file(QStringLiteral(ZAVRO_FIXTURES_DIR "/video_player/hls/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

class V2PlaybackEndToEnd : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        m_auth->setSession(session);
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator,
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::online(
                ConnectedRecorderInfo{"box-node", m_box.baseUrl()})));
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator, std::make_shared<FakeEntityVisibilityRepository>());
        // Port 0 lets the system pick a free port. The number has to be read before the close,
        // since a server that no longer listens reports 0, and the close has to come before the
        // media server can bind the one port of the range.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_locator.registerSingleton(std::make_shared<MediaServerPortRange>(
            MediaServerPortRange{static_cast<std::uint16_t>(port), 1}));
        // The lifecycle stays as the test sets it: the offscreen application's own state
        // changes would pause and suspend the player.
        MpvFacilityConfig config;
        // With mpv's null outputs the player needs neither a window nor a sound device.
        config.videoOutput = "null";
        config.audioOutput = "null";
        ServiceReplacements::replace(
            m_locator, std::make_shared<VideoPlayerLibrary>(std::make_shared<MpvFacility>(config),
                                                            m_lifecycle));
        initialise(m_locator);
    }

    FakeHttpPeer m_box;
    std::shared_ptr<ManualAppLifecycle> m_lifecycle = std::make_shared<ManualAppLifecycle>();
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    // Declared last and so destroyed first: the locator lets go of its services while the box they
    // talk to still exists.
    ServiceLocator m_locator;
};

} // namespace

TEST_F(V2PlaybackEndToEnd, TheRealPlayerOpensTheLoopbackManifestOfATrackTheBoxServes)
{
    // The box serves the checked-in three-second fixture as the track's archive.
    m_box.script("/t1/vod.m3u8",
                 FakeReply{.headers = {{"content-type", "application/vnd.apple.mpegurl"}},
                           .body = fixture("playlist.m3u8")});
    for (const char *segment : {"segment_0.ts", "segment_1.ts", "segment_2.ts"})
        m_box.script(
            std::string("/t1/") + segment,
            FakeReply{.headers = {{"content-type", "video/mp2t"}}, .body = fixture(segment)});

    const auto server = m_locator.get<MediaServerImpl>();
    ASSERT_TRUE(runTask(server->start()).ok());
    const auto registry = m_locator.get<PlaybackHandleRegistry>();
    // The test does not activate the account by hand; it follows from the signed-in session at its
    // own pace, so it is waited for before the registration.
    ASSERT_TRUE(runUntil([&] { return registry->activeAccount().has_value(); }));
    const auto gateway = m_locator.get<MediaServerPlaybackGateway>();
    VideoTrack track;
    track.trackId = "t1";
    track.duration = seconds{3};
    track.startTime = SessionInstant(seconds{1'700'000'000});
    PlaybackSourceDescriptor source;
    source.kind = SourceKind::Recorder;
    source.manifestUri = m_box.baseUrl() + "/t1/vod.m3u8";
    track.sources = {source};
    const auto registration = runTask(gateway->registerTracks({track}));
    ASSERT_TRUE(registration.ok()) << registration.failure().toString();

    auto controller = m_locator.get<VideoPlayerLibrary>()->createPlayer("v2");
    // Player and driver each refer to the object made before them, so they are declared in this
    // order and go in reverse.
    ControllerPlaybackV2Player player(*controller);
    PlaybackV2Driver driver(player, *gateway);
    VideoInfo video{"t1", {160, 90}};
    video.vodUrl = "http://127.0.0.1:" + std::to_string(server->port()) + "/playback/v1/" +
                   registration->handleId + "/t1/archive/manifest.m3u8";
    video.startTime = system_clock::time_point(track.startTime);
    // Loaded without a wish to play, and the engine still has to become Ready. A real player takes
    // its time, hence the longer limit.
    runTask(driver.load(false, video), seconds{20});

    ASSERT_NE(driver.coordinator(), nullptr);
    EXPECT_EQ(driver.coordinator()->snapshot().engine, PlaybackEngineState::Ready);
    // The duration can become known after the load has returned, so it is polled; 2 s of the
    // fixture's 3 s are enough, which keeps the check free of the exact figure.
    EXPECT_TRUE(runUntil([&] { return controller->duration() >= seconds{2}; }, seconds{20}))
        << controller->duration().count();
    EXPECT_EQ(m_box.requestCount("/t1/segment_0.ts"), 1) << "the v2 cache serves a segment again";

    // The driver closes the player while it is being disposed, so the controller has to live until
    // that is done.
    runTask(driver.dispose(), seconds{20});
    runTask(controller->disposeAsync(), seconds{20});
}
