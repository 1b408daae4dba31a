/*
 * Drives the supervisor that keeps one cloud client per organisation of the signed-in account,
 * first alone and then inside the sync engine. Tests push sessions, online states and virtual time
 * into fakes; the supervisor answers through its hooks, which the fixture records in lists and
 * counters. Effects that follow a session change directly are checked at once, while a client's
 * start is asynchronous and needs settle() before it can be seen. The last part checks how the
 * engine folds the states of several clients into one.
 */
#include "data/repositories/sync/cloud_sync_organisations.h"

#include "core/async/timer_source.h"
#include "tests/data/repositories/sync/sync_engine_fixture.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_dizuvorare_sync_client.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

ServerAuthSession orgAccount(std::string user, std::vector<std::string> claims,
                             std::optional<std::string> orgId = std::nullopt)
{
    ServerAuthSession s;
    s.token = "tok";
    s.userId = std::move(user);
    s.orgId = std::move(orgId);
    // The claims keep the order they are given in, so a test can pass them unsorted and see the
    // supervisor sort them.
    for (auto &id : claims)
        s.orgs.push_back(OrgClaim{id, "club", false, false});
    return s;
}

OnlineState online(ConnectivityStatus network, bool serverReachable)
{
    OnlineState state;
    state.network = network;
    state.serverReachable = serverReachable;
    return state;
}

// The answer is taken by value and so lives in the coroutine's own frame, valid even when the task
// resumes after the hook has returned.
QCoro::Task<Result<std::vector<std::string>>> keys(Result<std::vector<std::string>> answer)
{
    co_return answer;
}

/// The supervisor over a fake client factory, a fake account and virtual time.
class CloudSyncOrganisationsTest : public ::testing::Test
{
protected:
    CloudSyncOrganisationsTest()
    {
        CloudSyncOrganisationsHooks hooks;
        hooks.createClient =
            [this](const std::string &orgId) -> Result<std::shared_ptr<DizuvorareSyncClient>> {
            // Counts down per attempt: with failBuilds at 2 the first two builds fail and the
            // third succeeds. A failed build leaves no entry in built.
            if (failBuilds > 0) {
                --failBuilds;
                return Failure::unknown("no client");
            }
            auto client = std::make_shared<FakeDizuvorareSyncClient>(orgId);
            // Keeps a reference of its own, so a test can still read the flags of a client the
            // supervisor has dropped.
            built.push_back(client);
            return std::shared_ptr<DizuvorareSyncClient>(client);
        };
        hooks.quarantinedKeys = [this] {
            // Fails after the client was built but before it connects, which is the second way a
            // start can go wrong.
            if (failKeyReads > 0) {
                --failKeyReads;
                return keys(Failure::unknown("database locked"));
            }
            return keys(std::vector<std::string>{"k1"});
        };
        hooks.attach = [this](std::shared_ptr<DizuvorareSyncClient> client) {
            attached.push_back(client->orgId());
        };
        hooks.detach = [this](const std::string &orgId) { detached.push_back(orgId); };
        hooks.onReachable = [this](const std::string &orgId, bool first) {
            reachable.emplace_back(orgId, first);
        };
        hooks.onGrantsChanged = [this] { ++grantRetries; };
        hooks.onReconcileKeyChanged = [this] { ++reconciles; };
        supervisor = std::make_unique<CloudSyncOrganisations>(std::move(hooks), timers);
    }
    void start() { supervisor->start(auth, onlineRepo); }
    // Null when the supervisor has no client for the organisation, so callers check the result or
    // know from earlier steps that it exists.
    std::shared_ptr<FakeDizuvorareSyncClient> fake(const std::string &orgId)
    {
        return std::dynamic_pointer_cast<FakeDizuvorareSyncClient>(supervisor->client(orgId));
    }
    /// Lets the clients' starts (which read the quarantined keys first) run.
    static void settle()
    {
        // A fixed number of rounds instead of a wait for a condition, because several tests check
        // that nothing happened.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<FakeAuthStateRepository> auth = std::make_shared<FakeAuthStateRepository>();
    // Starts offline with the server unreachable, so the first better state a test sets counts as
    // regained.
    std::shared_ptr<FakeOnlineStateRepository> onlineRepo =
        std::make_shared<FakeOnlineStateRepository>(online(ConnectivityStatus::Offline, false));
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::vector<std::shared_ptr<FakeDizuvorareSyncClient>> built;
    std::vector<std::string> attached;
    std::vector<std::string> detached;
    std::vector<std::pair<std::string, bool>> reachable;
    int grantRetries = 0;
    int reconciles = 0;
    int failBuilds = 0;
    int failKeyReads = 0;
    // The hooks write to the members above, so the supervisor is declared last and destroyed
    // before them.
    std::unique_ptr<CloudSyncOrganisations> supervisor;
};

TEST_F(CloudSyncOrganisationsTest, OrganisationListsSpinClientsUpAndDown)
{
    struct Case
    {
        std::string name;
        std::optional<ServerAuthSession> session;
        std::vector<std::string> organisations;
    };
    // The cases run in order on one supervisor, each starting from the organisations the case
    // before left. The second, for example, keeps org_b, drops org_a and adds org_c.
    const std::vector<Case> cases = {
        {"two claims", orgAccount("u1", {"org_b", "org_a"}), {"org_a", "org_b"}},
        {"one claim lost, one added", orgAccount("u1", {"org_b", "org_c"}), {"org_b", "org_c"}},
        {"no claims: the session's organisation", orgAccount("u1", {}, "org_solo"), {"org_solo"}},
        {"claims win over the session's organisation",
         orgAccount("u1", {"org_c"}, "org_solo"),
         {"org_c"}},
        {"signed out", std::nullopt, {}},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = supervisor->organisations();
        // Holds the clients from before the change, both to compare them with the current ones and
        // to look at those that were dropped.
        std::map<std::string, std::shared_ptr<DizuvorareSyncClient>> kept;
        for (const auto &orgId : before)
            kept[orgId] = supervisor->client(orgId);
        auth->setSession(c.session);
        settle();
        EXPECT_EQ(supervisor->organisations(), c.organisations);
        for (const auto &orgId : c.organisations) {
            ASSERT_TRUE(fake(orgId));
            // Still 1 for a kept organisation: a session change that leaves it in the list does
            // not connect it again.
            EXPECT_EQ(fake(orgId)->connects, 1);
            EXPECT_EQ(fake(orgId)->quarantined, std::vector<std::string>{"k1"})
                << "the durable quarantine reaches the client before it connects";
            if (kept.contains(orgId)) {
                EXPECT_EQ(kept[orgId], supervisor->client(orgId)) << "a kept organisation";
            }
        }
        for (const auto &[orgId, client] : kept)
            if (!supervisor->client(orgId)) {
                EXPECT_TRUE(std::static_pointer_cast<FakeDizuvorareSyncClient>(client)->disposed);
            }
    }
    // Five clients in all: org_a and org_b, then org_c, then org_solo, then org_c anew after it
    // was gone for one case. Signing out drops the last, so attaches and detaches match the
    // builds.
    EXPECT_EQ(attached.size(), built.size());
    EXPECT_EQ(detached.size(), built.size());
}

TEST_F(CloudSyncOrganisationsTest, AnotherUserRebuildsEveryClient)
{
    start();
    auth->setSession(orgAccount("u1", {"org_a"}));
    settle();
    // Holding the old client also keeps its address in use, so the comparison below cannot mistake
    // a new client at the same address for it.
    const auto first = supervisor->client("org_a");
    auth->setSession(orgAccount("u2", {"org_a"}));
    settle();
    ASSERT_TRUE(supervisor->client("org_a"));
    EXPECT_NE(supervisor->client("org_a"), first);
    EXPECT_TRUE(std::static_pointer_cast<FakeDizuvorareSyncClient>(first)->disposed);
    EXPECT_EQ(supervisor->organisations(), std::vector<std::string>{"org_a"});
}

TEST_F(CloudSyncOrganisationsTest, OnlyARightsChangeOfTheSameUserRetriesRefusedChanges)
{
    auto admin = orgAccount("u1", {"org_a"});
    admin.orgs[0].isAdmin = true;
    auto player = orgAccount("u1", {"org_a"});
    EntityMembership membership;
    membership.entityId = "team_1";
    membership.roles = {MemberRole::Spieler};
    player.entityMemberships.push_back(membership);
    // Built on the variant before it, so that player to trainer differs in the role alone, and
    // trainer to renamed in the name alone.
    auto trainer = player;
    trainer.entityMemberships[0].roles = {MemberRole::Trainer};
    auto renamed = trainer;
    renamed.name = "Another Name";
    struct Step
    {
        std::string name;
        std::optional<ServerAuthSession> session;
        int retries;
    };
    // The numbers are running totals. A retry needs a previous set of rights of the same user:
    // neither the switch to u2 nor the sign-in after a sign-out has one, so the total stays at 2.
    const std::vector<Step> steps = {
        {"the first key after start", player, 0},
        {"a role change", trainer, 1},
        {"a change outside the grants", renamed, 1},
        {"an admin flag", admin, 2},
        {"another user", orgAccount("u2", {"org_a"}), 2},
        {"sign-out", std::nullopt, 2},
        {"sign-in again", admin, 2},
    };
    start();
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        auth->setSession(step.session);
        // No settle() here: the hook runs within setSession.
        EXPECT_EQ(grantRetries, step.retries);
    }
}

TEST_F(CloudSyncOrganisationsTest, WhereTheAccountsDocumentsBelongIsReconciledOncePerChange)
{
    auto session = orgAccount("u1", {"org_a"});
    EntityMembership team;
    team.entityId = "team_a";
    team.orgId = "org_a";
    session.entityMemberships.push_back(team);
    // Set before start, so start itself finds a key and reconciles. Unlike the retries for changed
    // rights, the first key counts here.
    auth->setSession(session);
    start();
    EXPECT_EQ(reconciles, 1) << "the first key too";

    struct Case
    {
        const char *name;
        std::function<void(ServerAuthSession &)> change;
        int reconciles;
    };
    // The changes pile up in one session and the numbers are running totals. The token and the
    // canTag right are not part of the key, so the first two leave it at 1.
    const Case cases[] = {
        {"a fresh token", [](ServerAuthSession &s) { s.token = "tok2"; }, 1},
        {"another right", [](ServerAuthSession &s) { s.entityMemberships[0].canTag = true; }, 1},
        {"the team moves", [](ServerAuthSession &s) { s.entityMemberships[0].orgId = "org_b"; }, 2},
        {"another organisation", [](ServerAuthSession &s) { s.orgs.push_back({"org_c"}); }, 3},
        {"a personal entity", [](ServerAuthSession &s) { s.personalEntityId = "me"; }, 4},
        {"the collective organisation", [](ServerAuthSession &s) { s.sammelOrgId = "org_p"; }, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.change(session);
        auth->setSession(session);
        EXPECT_EQ(reconciles, c.reconciles);
    }
    auth->setSession(std::nullopt);
    EXPECT_EQ(reconciles, 6) << "signing out";
    // Signed out, the key is empty and differs from the last one, which is why signing out counted
    // as a change.
    EXPECT_EQ(CloudSyncOrganisations::reconcileKey(std::nullopt), "");
    // The local session still carries the changes made above: user, collective organisation,
    // personal entity, claimed organisations, then each team with the organisation it moved to.
    EXPECT_EQ(CloudSyncOrganisations::reconcileKey(session),
              "u1|org_p|me|org_a,org_c|team_a:org_b");
}

TEST_F(CloudSyncOrganisationsTest, RegainedReachabilitySaysHelloToTheClientsThatNeedIt)
{
    start();
    auth->setSession(orgAccount("u1", {"org_a", "org_b"}));
    settle();
    // Stays set for the whole test, so org_b is greeted whenever the server comes back, while
    // org_a is greeted when the network does.
    fake("org_b")->needsHello = true;
    struct Step
    {
        std::string name;
        OnlineState state;
        int reconnectsA;
        int reconnectsB;
    };
    // Running totals again. Moving from wifi to mobile data regains nothing, and in the last step
    // network and server return together, yet each client gets one hello, not two.
    const std::vector<Step> steps = {
        {"offline to wifi: every client", online(ConnectivityStatus::Wifi, false), 1, 1},
        {"the server comes back: only a client needing a hello",
         online(ConnectivityStatus::Wifi, true), 1, 2},
        {"nothing regained", online(ConnectivityStatus::MobileData, true), 1, 2},
        {"offline again", online(ConnectivityStatus::Offline, false), 1, 2},
        {"both at once", online(ConnectivityStatus::MobileData, true), 2, 3},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        onlineRepo->set(step.state);
        settle();
        EXPECT_EQ(fake("org_a")->reconnects, step.reconnectsA);
        EXPECT_EQ(fake("org_b")->reconnects, step.reconnectsB);
    }
}

TEST_F(CloudSyncOrganisationsTest, TheFirstValueAfterStartSaysNoHello)
{
    auth->setSession(orgAccount("u1", {"org_a"}));
    // Already online before start, so this state is the baseline to compare with and not a change
    // from offline.
    onlineRepo->set(online(ConnectivityStatus::Wifi, true));
    start();
    settle();
    EXPECT_EQ(fake("org_a")->reconnects, 0);
}

TEST_F(CloudSyncOrganisationsTest, ReachableOnceWhileConnectedAndFirstAgainAfterATearDown)
{
    start();
    auth->setSession(orgAccount("u1", {"org_a", "org_b"}));
    settle();
    fake("org_a")->setState(SyncConnectionState::Connected);
    fake("org_a")->setState(SyncConnectionState::Connected);
    fake("org_b")->setState(SyncConnectionState::Connected);
    // The repeated Connected of org_a is not reported. The flag is true when no other organisation
    // was connected at that moment, hence false for org_b.
    EXPECT_EQ(reachable,
              (std::vector<std::pair<std::string, bool>>{{"org_a", true}, {"org_b", false}}));
    fake("org_b")->setState(SyncConnectionState::Error);
    fake("org_b")->setState(SyncConnectionState::Connected);
    EXPECT_EQ(reachable.back(), (std::pair<std::string, bool>{"org_b", false}));
    // org_a goes while it is still Connected. With org_b disconnected next, no connection is left
    // and org_c must be the first again; a leftover entry for org_a would make its flag false.
    auth->setSession(orgAccount("u1", {"org_b"}));
    fake("org_b")->setState(SyncConnectionState::Disconnected);
    auth->setSession(orgAccount("u1", {"org_b", "org_c"}));
    settle();
    fake("org_c")->setState(SyncConnectionState::Connected);
    EXPECT_EQ(reachable.back(), (std::pair<std::string, bool>{"org_c", true}))
        << "a torn-down organisation no longer counts as connected";
}

TEST_F(CloudSyncOrganisationsTest, AClientThatFailsToStartIsBuiltAgainWithBackOff)
{
    // Three attempts fail before one succeeds: two in the factory, then one reading the keys. The
    // waits after them are 2, 5 and 15 seconds.
    failBuilds = 2;
    failKeyReads = 1;
    auth->setSession(orgAccount("u1", {"org_a"}));
    start();
    settle();
    EXPECT_FALSE(supervisor->client("org_a"));
    for (const auto wait : {2s, 5s}) {
        // Stops 1 ms short of the wait, then steps over it. The settle() after that lets the
        // attempt finish, so the next wait is counted from its failure.
        timers->advance(wait - 1ms);
        settle();
        EXPECT_FALSE(supervisor->client("org_a")) << wait.count();
        timers->advance(1ms);
        settle();
    }
    // Built now, but reading the quarantined keys failed: torn down, and the next wait is longer.
    ASSERT_EQ(built.size(), 1u);
    EXPECT_TRUE(built[0]->disposed);
    EXPECT_EQ(built[0]->connects, 0);
    EXPECT_FALSE(supervisor->client("org_a"));
    timers->advance(15s);
    settle();
    ASSERT_TRUE(fake("org_a"));
    EXPECT_EQ(fake("org_a")->connects, 1);
    // Losing the organisation ends the retries.
    failBuilds = 1;
    // The build for org_b fails in the factory and leaves a retry waiting when the next session
    // takes the organisation away.
    auth->setSession(orgAccount("u1", {"org_b"}));
    settle();
    auth->setSession(orgAccount("u1", {}));
    timers->advance(120s);
    settle();
    // The client torn down after the failed key read and the one that connected. A retry for org_b
    // would have succeeded by now and made it three.
    EXPECT_EQ(built.size(), 2u);
}

/// The engine builds its cloud clients through the factory it was given.
class CloudClientsOfTheEngine : public SyncEngineFixture
{
protected:
    CloudClientsOfTheEngine()
    {
        SyncManagerDeps deps;
        // Copies the shared pointer, so the engine follows the same fake account that the tests
        // sign in and out.
        deps.authStates = [auth = m_auth] {
            return std::static_pointer_cast<AuthStateRepository>(auth);
        };
        m_engine =
            std::make_unique<SyncManagerImpl>(m_repo, std::move(deps), RecorderDiscoveryFactory{},
                                              m_gate, m_missing, [] { return "node_me"; });
        // The factory is in place before initialize, and clients appear once a test signs in. The
        // map keeps the latest client for each organisation, even after the engine lets go of it.
        m_engine->setCloudClientFactory(
            [this](const std::string &orgId) -> Result<std::shared_ptr<DizuvorareSyncClient>> {
                auto client = std::make_shared<FakeDizuvorareSyncClient>(orgId);
                clients[orgId] = client;
                return std::shared_ptr<DizuvorareSyncClient>(client);
            },
            m_timers);
        runTask(m_engine->initialize());
    }
    SyncConnectionState aggregate()
    {
        // Listening delivers the current state at once, so a short subscription is enough to read
        // it. It is declared after the variable it writes to and therefore ends first.
        std::optional<SyncConnectionState> latest;
        auto subscription = m_engine->dizuvorareConnectionState().listen(
            [&](SyncConnectionState state) { latest = state; });
        return latest.value_or(SyncConnectionState::Disconnected);
    }

    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::map<std::string, std::shared_ptr<FakeDizuvorareSyncClient>> clients;
};

TEST_F(CloudClientsOfTheEngine, StatesFoldWithAnOutdatedWireFirst)
{
    using S = SyncConnectionState;
    struct Case
    {
        S a;
        S b;
        S folded;
    };
    // Each row sets two neighbours of the ranking against each other: WireOutdated beats
    // Connected, then come Connecting, Error and Disconnected.
    const std::vector<Case> cases = {
        {S::Connected, S::WireOutdated, S::WireOutdated},
        {S::Connecting, S::Connected, S::Connected},
        {S::Error, S::Connecting, S::Connecting},
        {S::Disconnected, S::Error, S::Error},
        {S::Disconnected, S::Disconnected, S::Disconnected},
    };
    signIn(orgAccount("u1", {"org_a", "org_b"}));
    // The size is checked first, because looking up a missing organisation would insert a null
    // client and then read through it.
    ASSERT_TRUE(runUntil([&] { return clients.size() == 2 && clients["org_b"]->connects == 1; }));
    for (const auto &c : cases) {
        clients["org_a"]->setState(c.a);
        clients["org_b"]->setState(c.b);
        EXPECT_EQ(aggregate(), c.folded);
    }
    // The last case left both clients Disconnected. Connecting one first shows that the fold below
    // changes because the clients are gone.
    clients["org_a"]->setState(S::Connected);
    signOut();
    EXPECT_EQ(aggregate(), S::Disconnected) << "signed out, no client is left";
    EXPECT_TRUE(clients["org_a"]->disposed);
    EXPECT_EQ(m_engine->cloudOrganisations()->organisations(), std::vector<std::string>{});
}

} // namespace
