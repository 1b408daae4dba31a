/*
 * Runs the sync engine as the app registers it, against a fake cloud and a fake box, and checks
 * who it says hello to and how it reports its state. SetUp points the configuration at the cloud
 * and replaces the session, media, online state, visibility and discovery sources before
 * initialise starts the services. The tests then watch requests and connection states by polling,
 * as the engine works in the background.
 */
#include "tests/app/di/registered_app_test.h"

#include "core/locator/service_locator.h"
#include "data/repositories/sync/sync_manager_impl.h"
#include "data/services/push/sync_channel_subscribers.h"
#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/features/sync/sync_use_cases.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_box_discovery.h"
#include "tests/fakes/fake_box_sync.h"
#include "tests/fakes/fake_cloud_sync_server.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

/// The App's real start, signed in to an account of two organisations, against the cloud sync
/// API on loopback.
class SyncRegistrationTest : public RegisteredAppTest
{
protected:
    void SetUp() override
    {
        m_cloud.acceptAll(6);
        // The address has to be in the configuration before initialise, which is where the engine
        // is set up from it.
        m_config.apiBaseUrl = m_cloud.baseUrl();
        ServerAuthSession session;
        session.token = "token_1";
        session.userId = "user_1";
        session.orgs = {OrgClaim{"org_2", "club", false, false},
                        OrgClaim{"org_1", "club", false, true}};
        m_auth->setSession(session);
        ServiceReplacements::replace<AuthStateRepository>(m_locator, m_auth);
        ServiceReplacements::replace<MediaServer>(m_locator, std::make_shared<FakeMediaServer>());
        ServiceReplacements::replace<OnlineStateRepository>(
            m_locator, std::make_shared<FakeOnlineStateRepository>());
        ServiceReplacements::replace<EntityVisibilityRepository>(
            m_locator, std::make_shared<FakeEntityVisibilityRepository>());
        ServiceReplacements::replace<BoxDiscoverySource>(m_locator, m_discovery);
        initialise(m_locator);
    }
    void TearDown() override
    {
        // Signing out while the locator and the fakes still live lets the services react, and the
        // event loop turn runs what they queued.
        m_auth->setSession(std::nullopt);
        QCoreApplication::processEvents();
    }

    FakeCloudSyncServer m_cloud;
    std::shared_ptr<FakeBoxDiscovery> m_discovery = std::make_shared<FakeBoxDiscovery>();
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    // Declared last and so destroyed first: the services go before the fake cloud they talk to.
    ServiceLocator m_locator;
};

TEST_F(SyncRegistrationTest, EveryOrganisationOfTheAccountSaysHelloToTheConfiguredCloud)
{
    ASSERT_TRUE(runUntil([&] { return m_cloud.count(FakeCloudSyncServer::hello) >= 2; }));
    // A set, because the two hellos may arrive in either order.
    std::set<std::string> orgs;
    const auto engine = m_locator.get<SyncManagerImpl>();
    for (const auto &body : m_cloud.bodies(FakeCloudSyncServer::hello)) {
        orgs.insert(body["org_id"].get<std::string>());
        EXPECT_EQ(body["peer_id"], engine->nodeId());
    }
    EXPECT_EQ(orgs, (std::set<std::string>{"org_1", "org_2"}));
    ASSERT_TRUE(runUntil([&] {
        auto state = SyncConnectionState::Disconnected;
        // Each poll subscribes anew and drops the subscription on return, so it sees only a state
        // delivered during listen. The stream therefore has to give a new listener its current
        // state.
        auto subscription =
            engine->dizuvorareConnectionState().listen([&](SyncConnectionState s) { state = s; });
        return state == SyncConnectionState::Connected;
    }));
}

TEST_F(SyncRegistrationTest, TheEngineCountsAndTheRefusedChangesAndPushListenersAreRegistered)
{
    const auto rejected = m_locator.getIfRegistered<RejectedLocalChangesRepository>();
    ASSERT_NE(rejected, nullptr);
    EXPECT_EQ(runTask(rejected->countPermissionRejectedChanges()).value(), 0);
    const auto listeners = m_locator.getIfRegistered<SyncPushListeners>();
    ASSERT_NE(listeners, nullptr);
    // Only the creation of a listener for an organisation is checked; nothing is received through
    // it.
    EXPECT_NE(listeners->forSyncChannel(nullptr, SyncPushTarget{"org_1", std::nullopt}), nullptr);
    // Nothing written yet: nothing is unconfirmed.
    EXPECT_EQ(runTask(m_locator.get<SyncManager>()->countUnconfirmedLocalChanges()).value(), 0);
}

TEST_F(SyncRegistrationTest, TheEngineSyncsWithTheBoxTheRegisteredDiscoveryFindsAndDemotesARefusal)
{
    FakeBoxSync box;
    // 426 is HTTP's Upgrade Required, which the engine answers with a demotion and the
    // WireOutdated state.
    box.script(FakeBoxSync::hello, FakeBoxSync::reply(426));
    auto state = SyncConnectionState::Disconnected;
    // Subscribed before the box is found, and held to the end of the test so that later changes
    // keep arriving.
    auto subscription = m_locator.get<WatchRecorderConnectionUseCase>()->call().listen(
        [&](SyncConnectionState s) { state = s; });
    RecorderHealth health;
    health.recorderBaseUrl = box.baseUrl();
    health.recorderId = "box_1";
    health.version = "2.0";

    // A box that refuses this client's wire is demoted in the discovery the box link follows.
    m_discovery->found(health);
    ASSERT_TRUE(runUntil([&] { return !m_discovery->demotions.empty(); }));
    // A demotion names the box and its version, so 2.0 is marked down while the same box with 2.1
    // can be tried again.
    EXPECT_EQ(m_discovery->demotions,
              (std::vector<std::pair<std::string, std::string>>{{"box_1", "2.0"}}));
    EXPECT_EQ(state, SyncConnectionState::WireOutdated);

    // Updated, the same box is found again and synced with. It is not trusted: an unscoped hello
    // without the account's token.
    health.version = "2.1";
    m_discovery->found(health);
    ASSERT_TRUE(runUntil([&] { return state == SyncConnectionState::Connected; }));
    const auto hellos = box.requests(FakeBoxSync::hello);
    // One hello was refused and one accepted; a further one would mean the engine retried the
    // refused version.
    ASSERT_EQ(hellos.size(), 2u);
    EXPECT_EQ(hellos.back().headers.count("authorization"), 0u);
    EXPECT_FALSE(box.bodies(FakeBoxSync::hello).back().contains("org_id"));
    EXPECT_EQ(m_discovery->demotions.size(), 1u);
}

} // namespace
