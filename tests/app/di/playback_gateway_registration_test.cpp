/*
 * Starts the App's own registrations over faked neighbours and checks the playback gateway they
 * produce. The fixture signs a user in, places its replacements and a port in the locator, and
 * only then runs the initialisation, which finds them there. The first test drives the real media
 * server from start to an opened manifest address; the second swaps that server for a fake and
 * checks that the gateway is untouched. Both flip the feature flag through its use case and read
 * the selected architecture back from the same locator.
 */
#include "tests/app/di/registered_app_test.h"

#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_online_state_repository.h"

#include "app/di/media_registration.h"
#include "app/shared/settings/playback_architecture_selector.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/media_server_playback_gateway_impl.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "domain/features/settings/settings_use_cases.h"

#include <QHostAddress>
#include <QTcpServer>

#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

class PlaybackGatewayRegistrationTest : public RegisteredAppTest
{
protected:
    /// The App's start over fakes of the peers; `server` stands in for the media server.
    void start(ServiceLocator &locator, std::shared_ptr<MediaServer> server = {})
    {
        // The session is in place before the start, because the first test later waits for an
        // active account in the handle registry.
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        m_auth->setSession(session);
        ServiceReplacements::replace<AuthStateRepository>(locator, m_auth);
        ServiceReplacements::replace<OnlineStateRepository>(
            locator,
            std::make_shared<FakeOnlineStateRepository>(FakeOnlineStateRepository::offline()));
        ServiceReplacements::replace<EntityVisibilityRepository>(
            locator, std::make_shared<FakeEntityVisibilityRepository>());
        // Left empty, the argument keeps the App's own server, which the first test needs: it
        // starts that server and reads its port.
        if (server)
            ServiceReplacements::replace<MediaServer>(locator, std::move(server));
        // A free port of its own: the test never meets a running app or another test.
        QTcpServer probe;
        // Port 0 asks the operating system to pick a free port, and serverPort() then tells which
        // one it picked.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const auto port = probe.serverPort();
        // The probe has to let go of the port before the media server can listen on it.
        probe.close();
        locator.registerSingleton(std::make_shared<MediaServerPortRange>(
            MediaServerPortRange{static_cast<std::uint16_t>(port), 1}));
        initialise(locator);
    }

    static void switchFeature(ServiceLocator &locator, bool on)
    {
        ASSERT_TRUE(
            runTask(locator.get<SetFeatureEnabledUseCase>()->call(AppFeature::PlaybackV2, on))
                .ok());
    }

    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
};

} // namespace

TEST_F(PlaybackGatewayRegistrationTest, OneGatewayOverTheServerAndTheFeatureChoosesTheArchitecture)
{
    ServiceLocator locator;
    start(locator);
    // A failed ASSERT inside start() only returns from start(), so the test has to look for the
    // failure itself before it goes on.
    ASSERT_FALSE(HasFailure());
    // Nothing has been stored yet in this test's fresh directory, so this is the choice made with
    // the feature untouched.
    EXPECT_EQ(selectPlaybackArchitecture(locator).mode, PlaybackArchitectureMode::Legacy);
    switchFeature(locator, true);
    EXPECT_EQ(selectPlaybackArchitecture(locator).mode, PlaybackArchitectureMode::RegistryV2);
    // Switching back shows that the choice is made anew at each call; the same locator answers
    // Legacy, RegistryV2 and Legacy again without a restart.
    switchFeature(locator, false);
    EXPECT_EQ(selectPlaybackArchitecture(locator).mode, PlaybackArchitectureMode::Legacy);

    const auto gateway = locator.get<MediaServerPlaybackGateway>();
    EXPECT_NE(dynamic_cast<MediaServerPlaybackGatewayImpl *>(gateway.get()), nullptr);
    // Both interface types must lead to one object, otherwise tracks registered through one would
    // be unknown to the other.
    EXPECT_EQ(locator.get<PlaybackGateway>().get(), gateway.get());

    // Its endpoints are the registered server's, under the signed-in user's account.
    const auto server = locator.get<MediaServerImpl>();
    ASSERT_TRUE(runTask(server->start()).ok());
    const auto registry = locator.get<PlaybackHandleRegistry>();
    // The account reaches the registry on its own time after the start, so the test waits for it
    // before registering tracks.
    ASSERT_TRUE(runUntil([&] { return registry->activeAccount().has_value(); }));
    VideoTrack track;
    track.trackId = "v1";
    const auto registration = runTask(gateway->registerTracks({track}));
    ASSERT_TRUE(registration.ok()) << registration.failure().toString();
    const auto endpoint =
        runTask(gateway->open(1, registration->handleId, PlaybackManifestPurpose::Live, track));
    ASSERT_TRUE(endpoint.ok()) << endpoint.failure().toString();
    const auto base = "http://127.0.0.1:" + std::to_string(server->port()) + "/playback/v1/" +
                      registration->handleId + "/v1/live/manifest.m3u8?";
    // Searching backwards from position 0 can match only at the very start, so 0 means "begins
    // with base" and a mismatch gives npos.
    EXPECT_EQ(endpoint->uri.rfind(base, 0), 0u) << endpoint->uri;
    // The way back: from the address alone the gateway finds the registration it was opened for.
    EXPECT_EQ(gateway->registeredTrackForUrl(endpoint->uri)->handleId, registration->handleId);
}

// The App has no stand-in server any more: a test that replaces the media server replaces that
// one service, and the gateway stays the App's own, over the App's server.
TEST_F(PlaybackGatewayRegistrationTest, AReplacedServerLeavesTheAppsGatewayInPlace)
{
    ServiceLocator locator;
    start(locator, std::make_shared<FakeMediaServer>());
    ASSERT_FALSE(HasFailure());
    switchFeature(locator, true);
    EXPECT_TRUE(ServiceReplacements::isReplaced<MediaServer>(locator));
    EXPECT_FALSE(ServiceReplacements::isReplaced<MediaServerPlaybackGateway>(locator));
    EXPECT_FALSE(ServiceReplacements::isReplaced<PlaybackGateway>(locator));
    EXPECT_EQ(selectPlaybackArchitecture(locator).mode, PlaybackArchitectureMode::RegistryV2);
}
