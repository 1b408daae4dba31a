/*
 * Plays downloaded videos through the app's own media server on the loopback address and checks
 * that playback is bound to the right account. The fixture starts the app signed in but offline,
 * with the server on a port found free for the test. Two tests share a helper that writes a small
 * download and stores a session pointing to it, then follow the video's address from the session
 * or the page to the served bytes. Another test uses the registered player on a fixture video. The
 * account test moves playback by hand and restarts the app to see which epoch was stored.
 */
#include "tests/app/di/registered_app_test.h"

#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_online_state_repository.h"

#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/session_page_factory.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/playback_account_boundary.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/sessions/use_cases/watch_session_use_case.h"
#include "domain/notifications/notification_service.h"
#include "tests/app/features/presentation/fake_video_player.h"

#include "core/config/source_globals.h"
#include "video_player/video_player_library.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>

#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zavro;
using namespace zavro::test;

namespace {

constexpr const char *team = "team_1";
constexpr const char *sessionId = "session_abc123def456";

/// Two MPEG-TS packets: the smallest segment the server serves.
std::string tsBytes()
{
    // A transport stream packet is 188 bytes and starts with the sync byte 0x47, so 376 bytes need
    // it at offsets 0 and 188.
    std::string bytes(376, 's');
    bytes[0] = bytes[188] = '\x47';
    return bytes;
}

QByteArray fetch(QNetworkAccessManager &network, const std::string &url, int &status)
{
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(QString::fromStdString(url))));
    // The reply finishes only while the event loop runs, so this waits by running it and does not
    // block.
    EXPECT_TRUE(runUntil([reply] { return reply->isFinished(); }));
    // Without an HTTP answer the attribute is unset and the status becomes 0, which no caller
    // accepts.
    status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto body = reply->readAll();
    // Deleted by the event loop later, as Qt asks for with network replies; the body has been
    // copied out before.
    reply->deleteLater();
    return body;
}

class MediaRegistrationTest : public RegisteredAppTest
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
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::offline()));
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator, std::make_shared<FakeEntityVisibilityRepository>());
        // A free port of its own: the test never meets a running app or another test.
        QTcpServer probe;
        // Port 0 lets the system choose a free one. The number is read while the probe listens,
        // and the probe is closed before the server needs the port.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        probe.close();
        m_ports = MediaServerPortRange{static_cast<std::uint16_t>(port), 1};
        // Registered before initialise(), so the media server is built with this range. The value
        // is also kept in m_ports for the restart in the account test.
        m_locator.registerSingleton(std::make_shared<MediaServerPortRange>(m_ports));
        initialise(m_locator);
        // The App registers the user's permissions with its root view, which this test has not.
        ServiceReplacements::replace<PermissionContextSource>(
            m_locator, std::make_shared<FixedPermissionContextSource>(PermissionContext{}));
    }

    /// A downloaded copy of video "v1" (one 4 s segment) in the download folder, the running media
    /// server, and a stored session whose one video is that copy.
    std::shared_ptr<MediaServer> startWithDownloadedSession()
    {
        const auto formatDir =
            m_locator.get<SourceGlobals>()->mediaDownloadDir() / "v1" / "HlsHevc";
        std::filesystem::create_directories(formatDir);
        // On disk the playlist is called playlist-vod.m3u8, while the server offers it as
        // vod.m3u8. The stream closes at the end of the statement, so the file is complete before
        // the server starts.
        std::ofstream(formatDir / "playlist-vod.m3u8")
            << "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\nseg1.ts\n#EXT-X-ENDLIST\n";
        std::ofstream(formatDir / "seg1.ts", std::ios::binary) << tsBytes();
        auto server = m_locator.get<MediaServer>();
        // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The callers check HasFailure() right after the call.
        EXPECT_TRUE(runTask(server->start()).ok());
        DocumentBuilder document(sessionId, "session");
        document.field("title", "Derby").field("entityId", team);
        // The video is stored as being in the cloud, and the duration of 4000 ms matches the 4.0 s
        // segment. That the tests get a loopback address shows that the downloaded copy is
        // preferred.
        document.video("v1", {{"id", "v1"},
                              {"cameraId", "cam-1"},
                              {"startedAt", "2024-03-01T10:00:00Z"},
                              {"durationMs", 4000},
                              {"storageState", "cloud"}});
        EXPECT_TRUE(
            runTask(m_locator.get<DocumentRepository>()->upsertDocument(document.build())).ok());
        return server;
    }

    // Kept by the fixture as well as the locator, so it survives m_locator.reset() and can be
    // handed to the restarted app.
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    MediaServerPortRange m_ports;
    ServiceLocator m_locator;
};

} // namespace

TEST_F(MediaRegistrationTest, ADownloadedVideoPlaysFromTheLoopbackServer)
{
    const auto server = startWithDownloadedSession();
    ASSERT_FALSE(HasFailure());

    std::optional<Result<Session>> latest;
    auto subscription = m_locator.get<WatchSessionUseCase>()
                            ->call({team, sessionId})
                            .listen([&latest](const Result<Session> &s) { latest = s; });
    // Earlier events may carry the session without media or without a format, so the wait goes on
    // until the first video has one.
    ASSERT_TRUE(runUntil([&] {
        return latest && latest->ok() && !latest->value().media.empty() &&
               latest->value().media.front().format;
    }));
    const auto &format = *latest->value().media.front().format;
    // The port is read from the implementation; the cast to a reference throws std::bad_cast if
    // another server were registered.
    const auto port = std::to_string(dynamic_cast<MediaServerImpl &>(*server).port());
    ASSERT_EQ(format.url, "http://127.0.0.1:" + port + "/v1/HlsHevc/vod.m3u8");

    QNetworkAccessManager player;
    int status = 0;
    const auto playlist =
        fetch(player, "http://127.0.0.1:" + port + "/v1/HlsHevc/vod.m3u8", status);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(playlist.contains("seg1.ts"));
    EXPECT_TRUE(playlist.contains("#EXT-X-ENDLIST"));
    // The playlist names its segment relatively, so a player would ask for it in the playlist's
    // own folder, as done here.
    const auto segment = fetch(player, "http://127.0.0.1:" + port + "/v1/HlsHevc/seg1.ts", status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(segment.toStdString(), tsBytes());
}

TEST_F(MediaRegistrationTest, ASessionPageLoadsItsDownloadedVideoFromTheLoopbackServer)
{
    const auto server = startWithDownloadedSession();
    ASSERT_FALSE(HasFailure());

    PlayerLog log;
    FakePlayer player(log);
    IsPlayingCubit isPlaying(player);
    PlayerPositionCubit position(player);
    // The page is built the way the App builds it: from the registered services.
    SessionPagePlayer pagePlayer;
    // These are plain pointers to locals of the test. They are declared before the page, so they
    // are destroyed after it.
    pagePlayer.player = &player;
    pagePlayer.isPlaying = &isPlaying;
    pagePlayer.position = &position;
    const auto page = m_locator.get<SessionPageFactory>()->create(team, sessionId, pagePlayer);
    auto &bloc = *page;
    EXPECT_EQ(bloc.playbackArchitecture().mode, PlaybackArchitectureMode::Legacy)
        << "no playback gateway is registered here";
    // Gives null until the page is loaded and its last intent is a load. The pointer leads into
    // the bloc's current state, so it is fetched anew for each use and not kept across events.
    const auto load = [&bloc]() -> const PlaybackLoad * {
        const auto *state = std::get_if<SessionPageLoaded>(&bloc.state());
        return state && state->lastIntent ? std::get_if<PlaybackLoad>(&*state->lastIntent)
                                          : nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return load() != nullptr; }));
    ASSERT_EQ(load()->video.id, "v1");
    ASSERT_TRUE(load()->video.vodUrl);
    const auto port = std::to_string(dynamic_cast<MediaServerImpl &>(*server).port());
    const auto url = *load()->video.vodUrl;
    // rfind with position 0 looks only at the start, so this tests for a prefix.
    ASSERT_EQ(url.rfind("http://127.0.0.1:" + port + "/", 0), 0u) << url;

    QNetworkAccessManager network;
    int status = 0;
    const auto playlist = fetch(network, "http://127.0.0.1" + url.substr(16), status);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(playlist.contains("seg1.ts"));
    bloc.close();
}

TEST_F(MediaRegistrationTest, TheStartBindsPlaybackToTheSignedInUserAtTheStoredEpoch)
{
    const auto registry = m_locator.get<PlaybackHandleRegistry>();
    ASSERT_EQ(registry->activeAccount(), (PlaybackAccountContext{"user_1", 0}));

    // Only the account session repository moves playback: the auth state alone changes nothing.
    ServerAuthSession next;
    next.token = "token_2";
    next.userId = "user_2";
    m_auth->setSession(next);
    // Gives a queued reaction to the new session the chance to run; without it the check below
    // could pass just because nothing had been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(registry->activeAccount(), (PlaybackAccountContext{"user_1", 0}));
    // A sign-out as the repository runs it: one transition, bound to nobody.
    const auto boundary = m_locator.get<PlaybackAccountBoundary>();
    // The transition raises the epoch from 0 to 1, and activate() has to be given that same
    // number.
    const auto epoch = runTask(boundary->beginTransition());
    ASSERT_TRUE(epoch);
    boundary->activate(std::nullopt, *epoch);
    m_auth->setSession(std::nullopt);
    // Being bound to nobody is expressed by a fixed owner name, not by an empty account.
    ASSERT_EQ(registry->activeAccount(),
              (PlaybackAccountContext{PlaybackAccountBoundary::localCommunityOwner, 1}));

    // The epoch is stored: the next start binds the signed-in account without raising it.
    m_locator.reset();
    // user_2 is signed in before the second start, so that start has an account to bind.
    m_auth->setSession(next);
    ServiceLocator restarted;
    // The new locator starts empty and needs the same replacements again, before its own
    // initialise().
    ServiceReplacements::replace<AuthStateRepository>(restarted, m_auth);
    ServiceReplacements::replace<OnlineStateRepository>(
        restarted,
        std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::offline()));
    ServiceReplacements::replace<EntityVisibilityRepository>(
        restarted, std::make_shared<FakeEntityVisibilityRepository>());
    restarted.registerSingleton(std::make_shared<MediaServerPortRange>(m_ports));
    initialise(restarted);
    // The epoch is still 1: a start reads the stored number, and only a transition raises it.
    EXPECT_EQ(restarted.get<PlaybackHandleRegistry>()->activeAccount(),
              (PlaybackAccountContext{"user_2", 1}));
}

TEST_F(MediaRegistrationTest, TheRegisteredPlayerPlaysADownloadedVideoThroughTheLoopbackServer)
{
    // The checked-in fixture, stored as a finished download of video "v1".
    const auto formatDir = m_locator.get<SourceGlobals>()->mediaDownloadDir() / "v1" / "HlsHevc";
    std::filesystem::create_directories(formatDir);
    const std::filesystem::path fixture = ZAVRO_FIXTURES_DIR "/video_player/hls";
    // Renamed on copying, because the server looks for the playlist under the name of a finished
    // download.
    std::filesystem::copy_file(fixture / "playlist.m3u8", formatDir / "playlist-vod.m3u8");
    for (const char *segment : {"segment_0.ts", "segment_1.ts", "segment_2.ts"})
        std::filesystem::copy_file(fixture / segment, formatDir / segment);
    auto server = m_locator.get<MediaServer>();
    ASSERT_TRUE(runTask(server->start()).ok());
    const auto port = std::to_string(dynamic_cast<MediaServerImpl &>(*server).port());

    auto player = m_locator.get<VideoPlayerLibrary>()->createPlayer("registered");
    VideoInfo video{"v1", {160, 90}};
    video.vodUrl = "http://127.0.0.1:" + port + "/v1/HlsHevc/vod.m3u8";
    // Real decoding can take longer than a fake, so the waits in this test get 20 seconds.
    const auto loaded = runTask(player->load(video, std::nullopt, false), std::chrono::seconds{20});
    EXPECT_TRUE(loaded.ok()) << loaded.failure().toString();
    // The duration may become known only after the load has returned, so it is polled.
    EXPECT_TRUE(runUntil([&] { return player->duration() >= std::chrono::seconds{3}; },
                         std::chrono::seconds{20}));
    // The player is disposed while the server and the event loop are still there, so its shutdown
    // can finish before the fixture is torn down.
    runTask(player->disposeAsync(), std::chrono::seconds{20});
}
