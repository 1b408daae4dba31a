/*
 * Drives the box repository against a fake box's HTTP endpoints and push server, with discovery
 * rounds, timers and account state in the test's hands. A test usually arranges a BoxRig, calls
 * start() to build the repository from the rig's parts, feeds a round with found() or lost(), and
 * runs the event loop through settled() until the expected state shows. Results are read from both
 * sides: the repository's status and live connection, and the requests and bearers the fake box
 * received. Much of it guards which credential may go to which box, and how connect passes, token
 * checks and refreshes behave when they overlap.
 */
#include "data/repositories/box/box_repo_impl.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "core/platform/in_memory_secure_store.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/network_fingerprint_watcher.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recording_repo.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "data/services/remote/box/zavro_box_connection.h"
#include "data/services/zavro_db/dao/recording_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/account/session_expired_notifier.h"
#include "domain/features/box/recording_use_cases.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_box_discovery.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_push_server.h"
#include "tests/fakes/fake_server_repo.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The tests look for this exact text in the bearers the box received to tell whether the account's
// token was sent.
constexpr const char *cloudToken = "cloud-jwt";

using ScriptedDiscovery = FakeBoxDiscovery;

/// A cloud account whose stored session and refresh the test sets.
class AccountServer final : public FakeServerRepo
{
public:
    QCoro::Task<Result<std::optional<ServerAuthSession>>> getAuthSession() override
    {
        co_return session;
    }
    QCoro::Task<Result<std::optional<ServerAuthSession>>> reestablishSession() override
    {
        // Counted before the wait, so a test can see that a refresh has begun while the gate still
        // holds it.
        ++refreshes;
        // The copy keeps the outcome alive while this coroutine is suspended, even if the test
        // replaces the gate.
        auto gate = refreshGate;
        if (gate) {
            auto waiting = SharedOutcome<bool>::wait(gate);
            co_await std::move(waiting);
        }
        co_return renewed;
    }

    std::optional<ServerAuthSession> session;
    std::optional<ServerAuthSession> renewed;
    std::shared_ptr<SharedOutcome<bool>> refreshGate;
    int refreshes = 0;
};

// The same user and organisation whatever the token, so a second call with another token stands
// for a renewed session. Tests that need another user change userId on the result. The
// organisation matches the one the rig's box lists.
ServerAuthSession account(std::string token = cloudToken)
{
    ServerAuthSession session;
    session.token = std::move(token);
    session.userId = "u1";
    session.orgId = "org-1";
    return session;
}

/// An admin token check the test answers; every call is counted.
struct HeldCheck
{
    int calls = 0;
    std::shared_ptr<SharedOutcome<AdminTokenCheck>> answer;
};

// The shared state is taken by value, so it lives in the coroutine frame for as long as the check
// is waiting.
QCoro::Task<AdminTokenCheck> heldCheck(std::shared_ptr<HeldCheck> held)
{
    ++held->calls;
    // Picks the answer that is current when the check begins. A test can therefore put a new one
    // in place for the next pass and still complete the old one for this pass.
    auto outcome = held->answer;
    auto waiting = SharedOutcome<AdminTokenCheck>::wait(outcome);
    co_return co_await std::move(waiting);
}

// Completes without waiting on anything, for tests where only the verdict matters.
QCoro::Task<AdminTokenCheck> answeredCheck(AdminTokenCheck check)
{
    co_return check;
}

/// The box repository over a fake box on 127.0.0.1 (REST and WebSocket), scripted discovery,
/// a database and secure store of its own, and a fake account.
class BoxRig
{
public:
    // By default the box is a pro box that lists the account's organisation but is not pinned,
    // which is not enough for the account's token. Tests change health and pins from there. A
    // signed-in rig puts the session into both the server and the auth state, as the repository is
    // given both.
    explicit BoxRig(bool signedIn = true)
    {
        if (signedIn) {
            server->session = account();
            auth->setSession(account());
        }
        health.recorderBaseUrl = box.baseUrl();
        health.recorderId = box.recorderId();
        health.name = "Fake box";
        health.mode = RecorderMode::Pro;
        health.authorizedOrgIds = {"org-1"};
        // The box's own admin API: the real check asks it.
        box.peer().scriptJson("/api/admin/info", 200, "{}");
    }
    ~BoxRig()
    {
        // Closing is asynchronous, so it is driven to its end here, while the stores, timers and
        // fakes the repository uses still exist. A rig that was not started has nothing to close.
        if (repo)
            runTask(repo->close());
    }

    // Builds the repository from the rig's parts. The adjust callback runs last, so whatever it
    // sets replaces the default. The returned reference is good for as long as the rig keeps the
    // repository.
    BoxRepoImpl &start(std::function<void(BoxRepoDeps &)> adjust = {})
    {
        BoxRepoDeps deps;
        deps.recordings = recordings;
        deps.discovery = discovery;
        deps.adminTokens = adminTokens;
        deps.trust = trust;
        deps.visibility = visibility;
        deps.server = server;
        deps.auth = auth;
        // Keeps the last header handed to the media side. An empty optional means that no header
        // was set or that it was cleared.
        deps.setRecorderAuthHeader = [this](std::optional<std::string> value, std::string) {
            mediaHeader = std::move(value);
        };
        deps.connectivity = connectivity.stream();
        deps.sessionExpired = expired;
        deps.timers = timers;
        // The fakes listen on loopback, so it has to count as local network for this box to be
        // reachable under the repository's rules.
        deps.loopbackIsLocalNetwork = true;
        deps.webSocketPort = push.port();
        deps.verifyAdminToken = [](std::string url, std::string token) {
            return verifyBoxAdminToken(std::move(url), std::move(token), 3s, true);
        };
        if (adjust)
            adjust(deps);
        repo = BoxRepoImpl::create(std::move(deps));
        return *repo;
    }

    // The address is a parameter because trust holds for a box at an address: a test can pin the
    // right box at a place where it does not answer.
    void pin(const std::string &address)
    {
        ASSERT_TRUE(runTask(trust->pin(box.recorderId(),
                                       {RecorderVerification::Setup, address, "fingerprint"}))
                        .ok());
    }
    // Points into the repository's own status and is null in any other state. It is good until the
    // status changes, so tests ask again instead of keeping it.
    const BoxDiscoveryConnected *connected() const
    {
        return std::get_if<BoxDiscoveryConnected>(&repo->status());
    }
    // Runs the event loop until the condition holds. The result tells whether it came true, so
    // callers assert on it.
    bool settled(const std::function<bool()> &condition)
    {
        return runUntil([&] { return condition(); });
    }
    /// Every bearer the fake box received, in order.
    std::vector<std::string> bearersSeen()
    {
        std::vector<std::string> bearers;
        // Requests without an authorization header are left out, so this list can be shorter than
        // the list of requests.
        for (const auto &request : box.peer().requests())
            if (request.headers.count("authorization"))
                bearers.push_back(request.headers.at("authorization"));
        return bearers;
    }
    bool cloudTokenReachedTheBox()
    {
        const auto bearers = bearersSeen();
        return std::find(bearers.begin(), bearers.end(), std::string("Bearer ") + cloudToken) !=
               bearers.end();
    }

    // The order of the members matters. The database needs the directory, the DAO needs the
    // database, and the stores are given references to the database and the secrets. The
    // repository comes last, so it is destroyed first.
    QTemporaryDir dir;
    ZavroDb db{(dir.path() + "/zavro.db").toStdString(), appSchemaMigration()};
    InMemorySecureStore secrets;
    RecordingDao dao{db};
    std::shared_ptr<RecordingRepo> recordings = std::make_shared<RecordingRepo>(dao);
    std::shared_ptr<RecorderAdminTokenStore> adminTokens =
        std::make_shared<RecorderAdminTokenStore>(db, secrets);
    std::shared_ptr<TrustedRecorderStore> trust = std::make_shared<TrustedRecorderStore>(secrets);
    std::shared_ptr<ScriptedDiscovery> discovery = std::make_shared<ScriptedDiscovery>();
    std::shared_ptr<FakeEntityVisibilityRepository> visibility =
        std::make_shared<FakeEntityVisibilityRepository>();
    std::shared_ptr<AccountServer> server = std::make_shared<AccountServer>();
    std::shared_ptr<FakeAuthStateRepository> auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<SessionExpiredNotifier> expired = std::make_shared<SessionExpiredNotifier>();
    // Starts with a value, so the repository learns that it is online as soon as it listens; a
    // test then adds changes.
    BehaviorSubject<Result<ConnectivityStatus>> connectivity{
        Result<ConnectivityStatus>(ConnectivityStatus::Wifi)};
    // Time passes only when a test advances it, which lets back-off delays be checked to the
    // millisecond without waiting.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    FakeBox box;
    FakePushServer push{FakePushServer::Transport::plain};
    RecorderHealth health;
    std::optional<std::string> mediaHeader;
    std::shared_ptr<BoxRepoImpl> repo;
};

// Searches for a part of the message. The history belongs to the process-wide LogHub and can still
// hold lines of earlier tests until clearHistory() is called.
bool logged(const std::string &text)
{
    for (const auto &record : LogHub::instance().history())
        if (record.message.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(BoxRepoSecurity, TheAccountsTokenGoesOnlyWhereTheTrustRulesAllow)
{
    struct Case
    {
        const char *name;
        std::function<void(BoxRig &)> arrange;
        /// The status the link settles on.
        std::function<bool(const BoxDiscoveryStatus &)> settles;
        // Whether the account's token is expected among the bearers the box received.
        bool cloudToken;
        std::optional<std::string> mediaHeader;
    };
    const auto needsAuth = [](const BoxDiscoveryStatus &s) {
        return std::holds_alternative<BoxDiscoveryNeedsAuth>(s);
    };
    const auto connectedAsUser = [](const BoxDiscoveryStatus &s) {
        const auto *c = std::get_if<BoxDiscoveryConnected>(&s);
        return c && !c->isAdmin;
    };
    // The first row shows that a box's own claim to serve the organisation is not enough. The
    // second adds a pin and gets the token. The next two each take one condition away again, first
    // the address and then the organisation. A community box connects without a pin and without a
    // token.
    const Case cases[] = {
        {"an unpinned pro box claiming the account's organisation", [](BoxRig &) {}, needsAuth,
         false, std::nullopt},
        {"a box pinned at the address it answers at",
         [](BoxRig &rig) { rig.pin(rig.box.baseUrl()); }, connectedAsUser, true,
         std::string("Bearer ") + cloudToken},
        {"a pinned box answering at another address",
         [](BoxRig &rig) { rig.pin("http://127.0.0.2:" + std::to_string(rig.box.port())); },
         needsAuth, false, std::nullopt},
        {"a pinned box that serves none of the account's organisations",
         [](BoxRig &rig) {
             // Pinned where it answers, so the organisation is the one condition left to refuse
             // it.
             rig.pin(rig.box.baseUrl());
             rig.health.authorizedOrgIds = {"org-other"};
         },
         needsAuth, false, std::nullopt},
        {"a community box", [](BoxRig &rig) { rig.health.mode = RecorderMode::Community; },
         connectedAsUser, false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BoxRig rig;
        c.arrange(rig);
        auto &repo = rig.start();
        rig.discovery->found(rig.health);
        ASSERT_TRUE(rig.settled([&] { return c.settles(repo.status()); }));
        // The snapshot requests follow the connected status. Waiting for the recordings request
        // makes sure that the bearers are judged after data requests were sent; before that, a
        // missing token would prove nothing.
        if (rig.connected()) {
            ASSERT_TRUE(
                rig.settled([&] { return rig.box.peer().requestCount("/api/recordings"); }));
        }
        EXPECT_EQ(rig.cloudTokenReachedTheBox(), c.cloudToken);
        EXPECT_EQ(rig.mediaHeader, c.mediaHeader);
        // Whoever got no token sent an empty bearer, never another credential.
        for (const auto &bearer : rig.bearersSeen())
            EXPECT_TRUE(bearer == "Bearer" || bearer == std::string("Bearer ") + cloudToken)
                << bearer;
    }
}

TEST(BoxRepoSecurity, AnAdminConnectionRefusedWithA401DropsItsTokenAndNeverTakesTheAccountsOne)
{
    BoxRig rig;
    ASSERT_TRUE(runTask(rig.adminTokens->storeToken(rig.box.recorderId(), "admin-1")).ok());
    // The token check asks another endpoint, which the rig answers with 200. The connection
    // therefore opens as admin first, and the refusal comes from an ordinary request afterwards.
    rig.box.peer().script("/api/cameras", FakeReply{401, "Unauthorized"});
    auto &repo = rig.start();
    rig.discovery->found(rig.health);

    // The 401 ends the admin connection; the box is not pinned, so the account gets nowhere.
    ASSERT_TRUE(
        rig.settled([&] { return std::holds_alternative<BoxDiscoveryNeedsAuth>(repo.status()); }));
    EXPECT_FALSE(rig.adminTokens->hasKnownToken(rig.box.recorderId()));
    EXPECT_EQ(runTask(rig.adminTokens->getToken(rig.box.recorderId())).value(), std::nullopt);
    // A refresh renews the account's session and cannot help a refused admin token, so none is
    // attempted.
    EXPECT_EQ(rig.server->refreshes, 0);
    EXPECT_FALSE(rig.cloudTokenReachedTheBox());
    // Shows that the admin token really was tried before it was dropped.
    EXPECT_EQ(rig.bearersSeen().front(), "Bearer admin-1");
}

TEST(BoxRepoSecurity, AnAdminSignInTheBoxConfirmsPinsItAndARefusedOneDoesNot)
{
    for (const int adminStatus : {200, 401}) {
        SCOPED_TRACE(adminStatus);
        BoxRig rig;
        // Replaces the rig's default answer of 200 for this endpoint.
        rig.box.peer().scriptJson("/api/admin/info", adminStatus, "{}");
        // The network the sign-in happens on; nothing has watched it for changes yet.
        auto &repo = rig.start([&](BoxRepoDeps &deps) {
            // A fixed interface list makes the fingerprint predictable: the interface name, an
            // equals sign and its address.
            deps.fingerprints = std::make_shared<NetworkFingerprintWatcher>(rig.timers, 3s, [] {
                return std::vector<NetworkInterfaceAddresses>{{"en0", {"192.168.8.20"}}};
            });
        });
        // No discovery round is fed here; the call itself names the box and its address. It
        // succeeds for both answers, so whether the token was accepted shows in the pin and in
        // isAdmin, not in this result.
        ASSERT_TRUE(
            runTask(repo.connectWithToken("admin-1", rig.box.recorderId(), rig.box.baseUrl()))
                .ok());
        EXPECT_EQ(rig.trust->isPinned(rig.box.recorderId()), adminStatus == 200);
        if (adminStatus == 200) {
            // The pin records how trust was gained, where the box answered and which network that
            // was on.
            EXPECT_EQ(rig.trust->pinned(rig.box.recorderId()),
                      (TrustedRecorder{RecorderVerification::AdminSignIn, rig.box.baseUrl(),
                                       "en0=192.168.8.20"}));
            // As the next start reads it back.
            TrustedRecorderStore next(rig.secrets);
            ASSERT_TRUE(runTask(next.load()).ok());
            EXPECT_EQ(next.pinned(rig.box.recorderId())->networkFingerprint, "en0=192.168.8.20");
            ASSERT_NE(rig.connected(), nullptr);
            EXPECT_TRUE(rig.connected()->isAdmin);
            // Not yet found by discovery: no name, no teams, community until told otherwise.
            EXPECT_EQ(rig.connected()->name, "");
            EXPECT_EQ(rig.connected()->mode, RecorderMode::Community);
        } else {
            // The refused token is gone; a community box is connected without any bearer.
            EXPECT_FALSE(rig.adminTokens->hasKnownToken(rig.box.recorderId()));
            ASSERT_NE(rig.connected(), nullptr);
            EXPECT_FALSE(rig.connected()->isAdmin);
        }
    }
}

// The redirect points to a second peer that would answer with a valid, empty camera list. If a
// client followed it, the cameras would arrive as a success and that peer would count a request.
// Instead the 302 itself surfaces as a failed snapshot.
TEST(BoxRepoSecurity, BoxClientsFollowNoRedirect)
{
    BoxRig rig;
    FakeHttpPeer elsewhere;
    elsewhere.scriptJson("/api/cameras", 200, "[]");
    rig.health.mode = RecorderMode::Community;
    rig.box.peer().script(
        "/api/cameras",
        FakeReply{302, "Found", {{"location", elsewhere.baseUrl() + "/api/cameras"}}});
    auto &repo = rig.start();
    std::optional<Result<std::vector<BoxCamera>>> cameras;
    auto subscription = repo.watchCameras().listen(
        [&](const Result<std::vector<BoxCamera>> &value) { cameras = value; });
    rig.discovery->found(rig.health);
    // The first value may be the empty list a listener starts with, so the wait is for a failure
    // and not just for a value.
    ASSERT_TRUE(rig.settled([&] { return cameras && !cameras->ok(); }));
    EXPECT_EQ(elsewhere.totalRequests(), 0);
}

TEST(BoxRepo, RoundsCountOnlyFailedDirectProbesAndTheThirdTearsTheConnectionDown)
{
    BoxRig rig;
    rig.health.mode = RecorderMode::Community;
    auto &repo = rig.start();
    EXPECT_TRUE(std::holds_alternative<BoxDiscoveryUnknown>(repo.status()));
    rig.discovery->found(rig.health);
    ASSERT_TRUE(rig.settled([&] { return rig.connected() != nullptr; }));

    struct Step
    {
        std::optional<DirectProbeOutcome> lost;
        bool stillConnected;
    };
    // The failures in rounds one, three and five count 1, 2 and 3. The rounds without an attempt
    // between them neither add to the count nor reset it, so the connection goes only at the fifth
    // round.
    const Step steps[] = {
        {DirectProbeOutcome::Failed, true},  {DirectProbeOutcome::NotAttempted, true},
        {DirectProbeOutcome::Failed, true},  {DirectProbeOutcome::NotAttempted, true},
        {DirectProbeOutcome::Failed, false},
    };
    for (const auto &step : steps) {
        rig.discovery->lost(*step.lost);
        // Checked right after the round without running the event loop, so the teardown has to
        // happen while the round is handled.
        EXPECT_EQ(repo.liveConnection() != nullptr, step.stillConnected);
    }
    EXPECT_TRUE(logged("Health probe failed (1/3) — keeping connection"));
    EXPECT_TRUE(logged("Health probe failed (2/3) — keeping connection"));
    EXPECT_TRUE(std::holds_alternative<BoxDiscoveryNotFound>(repo.status()));
    EXPECT_TRUE(logged("box_link_state suspect->degraded reason=probe_threshold"));

    // A succeeded probe resets the streak: two more failures keep the next connection.
    rig.discovery->found(rig.health);
    ASSERT_TRUE(rig.settled([&] { return rig.connected() != nullptr; }));
    // The count runs 1, 2, 0, 1, 2 and stays below three. Without the reset the fourth round would
    // be the third failure and end the connection.
    for (const auto probe :
         {DirectProbeOutcome::Failed, DirectProbeOutcome::Failed, DirectProbeOutcome::Succeeded,
          DirectProbeOutcome::Failed, DirectProbeOutcome::Failed})
        rig.discovery->lost(probe);
    EXPECT_NE(repo.liveConnection(), nullptr);
}

TEST(BoxRepo, AChangedTeamListIsPublishedWithoutANewPassAndABaseUrlChangeAloneIsNot)
{
    BoxRig rig;
    rig.health.mode = RecorderMode::Community;
    auto &repo = rig.start();
    std::vector<BoxDiscoveryStatus> statuses;
    auto subscription = repo.watchDiscoveryStatus().listen(
        [&](const BoxDiscoveryStatus &s) { statuses.push_back(s); });
    rig.discovery->found(rig.health);
    ASSERT_TRUE(rig.settled([&] { return rig.connected() != nullptr; }));
    // Kept to show at the end that the team list changed on the same connection object.
    const auto connection = repo.liveConnection();
    const auto published = statuses.size();

    // Only the base URL differs from the round before. That is no news to a status listener, and
    // no status is published.
    auto moved = rig.health;
    moved.recorderBaseUrl = "http://127.0.0.1:1";
    rig.discovery->found(moved);
    EXPECT_EQ(statuses.size(), published);

    auto renamed = rig.health;
    renamed.entities = {{"t1", "Team", std::string("T")}};
    rig.discovery->found(renamed);
    // Exactly one more status, published while the round is handled. The new teams go into the
    // connected status without a new connect pass.
    ASSERT_EQ(statuses.size(), published + 1);
    EXPECT_EQ(std::get<BoxDiscoveryConnected>(statuses.back()).entities, renamed.entities);
    EXPECT_EQ(repo.liveConnection(), connection);
}

TEST(BoxRepo, AnOfflineHintRebuildsTheConnectionOnTheNextRoundThatFindsTheBox)
{
    BoxRig rig;
    rig.health.mode = RecorderMode::Community;
    auto &repo = rig.start();
    rig.discovery->found(rig.health);
    ASSERT_TRUE(rig.settled([&] { return rig.connected() != nullptr; }));
    // Kept through the rebuild, so the old connection can be told from the new one and asked
    // whether it was disposed.
    const auto first = repo.liveConnection();

    rig.connectivity.add(Result<ConnectivityStatus>(ConnectivityStatus::Offline));
    // Going offline asks discovery for a new round at once. The return to Wi-Fi at the end does so
    // again, which makes two.
    EXPECT_EQ(rig.discovery->kicks, 1);
    rig.discovery->found(rig.health);
    // The round carries the same health as before. It leads to a new connection only because the
    // offline hint marked the old one as doubtful. Between the two there may be none, hence the
    // check for null.
    ASSERT_TRUE(
        rig.settled([&] { return repo.liveConnection() && repo.liveConnection() != first; }));
    EXPECT_TRUE(first->isDisposed());
    rig.connectivity.add(Result<ConnectivityStatus>(ConnectivityStatus::Wifi));
    EXPECT_EQ(rig.discovery->kicks, 2);
}

TEST(BoxRepo, TheDiscoveryWatchRestartsWithABackOffThatARoundResets)
{
    BoxRig rig;
    auto &repo = rig.start();
    auto &rounds = rig.discovery->rounds;
    // Breaks the stream and checks both sides of the delay: no listener one millisecond before it
    // ends, and a listener again once it has passed.
    const auto failAndRestartAfter = [&](std::chrono::milliseconds delay) {
        SCOPED_TRACE(delay.count());
        ASSERT_TRUE(rounds.hasListener());
        rounds.addError(std::make_exception_ptr(std::runtime_error("mdns socket gone")));
        EXPECT_FALSE(rounds.hasListener());
        rig.timers->advance(delay - 1ms);
        EXPECT_FALSE(rounds.hasListener());
        rig.timers->advance(1ms);
        EXPECT_TRUE(rounds.hasListener());
    };
    // The delay doubles from one second to 16; the next would be 32 and is held at 30, where it
    // stays.
    for (const auto delay : {1s, 2s, 4s, 8s, 16s, 30s, 30s})
        failAndRestartAfter(delay);
    // With the watch failing and no box found, the status becomes not found instead of staying
    // unknown.
    EXPECT_TRUE(std::holds_alternative<BoxDiscoveryNotFound>(repo.status()));

    // A round starts the back-off over; as the rounds replay, every restart then hands the last
    // one back at once, and the next failure waits one second again.
    rig.discovery->lost(DirectProbeOutcome::NotAttempted);
    failAndRestartAfter(1s);
    failAndRestartAfter(1s);
}

TEST(BoxRepoConnect, RequestsDuringAPassCoalesceIntoOneMorePassWithTheLatestHealth)
{
    BoxRig rig;
    ASSERT_TRUE(runTask(rig.adminTokens->storeToken(rig.box.recorderId(), "admin-1")).ok());
    auto held = std::make_shared<HeldCheck>();
    held->answer = std::make_shared<SharedOutcome<AdminTokenCheck>>();
    // Replaces the real check with one that stays open until the test answers it. This holds a
    // connect pass at a known point while more requests arrive.
    auto &repo = rig.start([held](BoxRepoDeps &deps) {
        deps.verifyAdminToken = [held](std::string, std::string) { return heldCheck(held); };
    });
    rig.discovery->found(rig.health);
    ASSERT_TRUE(rig.settled([&] { return held->calls == 1; }));

    std::vector<std::shared_ptr<TaskOutcome<void>>> callers;
    std::vector<QCoro::Task<>> drivers;
    for (const char *name : {"second", "third", "fourth"}) {
        auto health = rig.health;
        health.name = name;
        // A reconnect takes its health from what discovery has cached, so each request leaves a
        // newer one behind. The name tells later which of them was used.
        rig.discovery->cached = health;
        callers.push_back(std::make_shared<TaskOutcome<void>>());
        // Starts the reconnect without waiting for it, so three callers are pending at once. The
        // drivers are kept because they own the running tasks.
        drivers.push_back(zavro::test::detail::driveTask(repo.reconnect(), callers.back()));
    }
    EXPECT_TRUE(logged("callers await the latest pass"));
    // The first pass goes on; the three callers wait for the one pass after it.
    auto first = held->answer;
    // The new answer has to be in place before the first is completed. Otherwise the following
    // pass could pick up the answer already given and run through, and there would be no moment at
    // which to look at the waiting callers.
    held->answer = std::make_shared<SharedOutcome<AdminTokenCheck>>();
    first->complete(AdminTokenCheck::Accepted);
    ASSERT_TRUE(rig.settled([&] { return held->calls == 2; }));
    // The end of the first pass must not release them: it began before their requests and did not
    // use their health.
    for (const auto &caller : callers)
        EXPECT_FALSE(caller->done);
    held->answer->complete(AdminTokenCheck::Accepted);
    ASSERT_TRUE(rig.settled([&] {
        return std::all_of(callers.begin(), callers.end(), [](auto &c) { return c->done; });
    }));
    ASSERT_NE(rig.connected(), nullptr);
    // The pass after the first used the newest of the three healths.
    EXPECT_EQ(rig.connected()->name, "fourth");
    EXPECT_TRUE(rig.connected()->isAdmin);
    // One check for the first pass and one for the three requests together, not four.
    EXPECT_EQ(held->calls, 2);
}

TEST(BoxRepoConnect, AnAdminDisconnectDuringTheTokenCheckReleasesTheCallersAndActivatesNothing)
{
    BoxRig rig;
    // A community box can be connected without a token. That makes the missing connection at the
    // end meaningful: the cancelled pass does not fall back to one without a bearer either.
    rig.health.mode = RecorderMode::Community;
    auto held = std::make_shared<HeldCheck>();
    held->answer = std::make_shared<SharedOutcome<AdminTokenCheck>>();
    auto &repo = rig.start([held](BoxRepoDeps &deps) {
        deps.verifyAdminToken = [held](std::string, std::string) { return heldCheck(held); };
    });
    // Connected as admin first, with a check answered at once.
    ASSERT_TRUE(runTask(rig.adminTokens->storeToken(rig.box.recorderId(), "admin-1")).ok());
    rig.discovery->cached = rig.health;
    auto caller = std::make_shared<TaskOutcome<void>>();
    auto driver = zavro::test::detail::driveTask(repo.reconnect(), caller);
    ASSERT_TRUE(rig.settled([&] { return held->calls == 1; }));
    held->answer->complete(AdminTokenCheck::Accepted);
    ASSERT_TRUE(rig.settled([&] { return caller->done && rig.connected(); }));

    // A second pass now waits at the check when the admin signs out.
    held->answer = std::make_shared<SharedOutcome<AdminTokenCheck>>();
    ASSERT_TRUE(runTask(rig.adminTokens->storeToken(rig.box.recorderId(), "admin-1")).ok());
    auto waiting = std::make_shared<TaskOutcome<void>>();
    auto second = zavro::test::detail::driveTask(repo.reconnect(), waiting);
    // The second pass has reached the check and is suspended there; disconnecting earlier would
    // test a different moment.
    ASSERT_TRUE(rig.settled([&] { return held->calls == 2; }));
    ASSERT_TRUE(runTask(repo.disconnectAdmin()).ok());
    // The caller returns although its check is still unanswered. Were it tied to the check,
    // signing out during a hanging request would leave it waiting.
    ASSERT_TRUE(rig.settled([&] { return waiting->done; }));
    EXPECT_EQ(repo.liveConnection(), nullptr);
    EXPECT_FALSE(rig.adminTokens->hasKnownToken(rig.box.recorderId()));
    held->answer->complete(AdminTokenCheck::Accepted);
    // Lets the late acceptance reach the pass it belongs to. That pass is out of date by now and
    // must not bring the connection back.
    QCoreApplication::processEvents();
    EXPECT_EQ(repo.liveConnection(), nullptr);
}

TEST(BoxRepoConnect, AnUnansweredTokenCheckKeepsTheTokenAndARefusedOneDropsIt)
{
    struct Case
    {
        AdminTokenCheck check;
        bool isAdmin;
        bool tokenKept;
    };
    // Only a clear refusal costs the token. An unreachable check says nothing about it, so the box
    // is still connected as admin and the token is kept.
    for (const auto &c : {Case{AdminTokenCheck::Unreachable, true, true},
                          Case{AdminTokenCheck::Rejected, false, false},
                          Case{AdminTokenCheck::Accepted, true, true}}) {
        SCOPED_TRACE(int(c.check));
        BoxRig rig;
        rig.health.mode = RecorderMode::Community;
        ASSERT_TRUE(runTask(rig.adminTokens->storeToken(rig.box.recorderId(), "admin-1")).ok());
        auto &repo = rig.start([check = c.check](BoxRepoDeps &deps) {
            deps.verifyAdminToken = [check](std::string, std::string) {
                return answeredCheck(check);
            };
        });
        rig.discovery->found(rig.health);
        ASSERT_TRUE(rig.settled([&] { return rig.connected() != nullptr; }));
        EXPECT_EQ(rig.connected()->isAdmin, c.isAdmin);
        EXPECT_EQ(rig.adminTokens->hasKnownToken(rig.box.recorderId()), c.tokenKept);
        // After a refusal the community box is connected with an empty bearer. The account's token
        // does not take the place of the admin one.
        EXPECT_EQ(repo.liveConnection()->bearerToken(), c.isAdmin ? "admin-1" : "");
        EXPECT_EQ(rig.mediaHeader,
                  c.isAdmin ? std::optional<std::string>("Bearer admin-1") : std::nullopt);
    }
}

TEST(BoxRepoConnect, TwoRefusedRequestsShareOneAccountRefreshAndBothRetryWithItsToken)
{
    // The second refusal either comes while the refresh runs, or is held until the first request
    // has already retried: a refusal of the old bearer after the refresh needs no second one.
    for (const bool lateSecondRefusal : {false, true}) {
        SCOPED_TRACE(lateSecondRefusal ? "the second refusal after the refresh"
                                       : "both refusals during the refresh");
        BoxRig rig;
        rig.pin(rig.box.baseUrl());
        rig.server->renewed = account("renewed-jwt");
        // Holds the refresh open, so the test decides when the new token arrives.
        rig.server->refreshGate = std::make_shared<SharedOutcome<bool>>();
        auto &repo = rig.start();
        rig.discovery->found(rig.health);
        ASSERT_TRUE(rig.settled([&] { return rig.connected() != nullptr; }));

        FakeReply refused{401, "Unauthorized"};
        FakeReply secondRefused = refused;
        // In the late run the box keeps back its second 401 until it is released below.
        secondRefused.hold = lateSecondRefusal;
        FakeReply info{200,
                       "OK",
                       {{"content-type", "application/json"}},
                       R"({"node_id":"box-fake-1","version":"3.2.0"})"};
        // Replies go out in order of arrival: the first two requests are refused, whichever caller
        // sent them, and the retries get the recorder info.
        rig.box.peer().scriptSequence("/api/info", {refused, secondRefused, info});
        auto connection = repo.liveConnection();
        auto one = std::make_shared<TaskOutcome<Result<RecorderInfo>>>();
        auto two = std::make_shared<TaskOutcome<Result<RecorderInfo>>>();
        auto driveOne = zavro::test::detail::driveTask(connection->api().getRecorderInfo(), one);
        auto driveTwo = zavro::test::detail::driveTask(connection->api().getRecorderInfo(), two);
        ASSERT_TRUE(rig.settled([&] { return rig.server->refreshes == 1; }));
        // Both requests must have reached the box with the old bearer before the refresh ends.
        // Otherwise the second could start with the new token and would not test a shared refresh.
        ASSERT_TRUE(rig.settled([&] { return rig.box.peer().requestCount("/api/info") == 2; }));
        rig.server->refreshGate->complete(true);
        if (lateSecondRefusal) {
            // One request has retried and finished, so the refresh is certainly over when the held
            // refusal is let go.
            ASSERT_TRUE(rig.settled([&] { return one->done || two->done; }));
            rig.box.peer().releaseHeld();
        }
        ASSERT_TRUE(rig.settled([&] { return one->done && two->done; }));
        EXPECT_TRUE(one->value->ok());
        EXPECT_TRUE(two->value->ok());
        EXPECT_EQ(rig.server->refreshes, 1);
        std::vector<std::string> infoBearers;
        for (const auto &request : rig.box.peer().requests())
            if (request.path() == "/api/info")
                infoBearers.push_back(request.headers.at("authorization"));
        // Two calls make four requests: both first attempts carry the old token and both retries
        // the renewed one. With the refresh count at 1, the second refusal reused the token
        // already fetched.
        EXPECT_EQ(infoBearers,
                  (std::vector<std::string>{"Bearer cloud-jwt", "Bearer cloud-jwt",
                                            "Bearer renewed-jwt", "Bearer renewed-jwt"}));
    }
}

TEST(BoxRepoConnect, OnlyAnnouncedTeamsVisibleOnThisDeviceAreOffered)
{
    BoxRig rig;
    rig.health.mode = RecorderMode::Community;
    rig.health.entities = {{"t1", "First", std::nullopt}, {"t2", "Second", std::string("S")}};
    auto &repo = rig.start();
    std::optional<Result<std::vector<Entity>>> offered;
    auto subscription = repo.watchRecorderEntities().listen(
        [&](const Result<std::vector<Entity>> &teams) { offered = teams; });
    // The listener gets a value at once, before a box is found: a successful, empty list rather
    // than a failure.
    ASSERT_TRUE(offered && offered->ok());
    EXPECT_TRUE(offered->value().empty());

    // The box announces t1 and t2, while t2 and t9 are visible here. Only t2 is in both lists; t9
    // is not offered because the box does not know it.
    rig.visibility->setVisible({"t2", "t9"});
    rig.discovery->found(rig.health);
    ASSERT_TRUE(rig.settled([&] { return offered->ok() && offered->value().size() == 1; }));
    // Refers into the offered value, so it must not be used once the visibility changes further
    // down and replaces that value.
    const auto &stub = offered->value().front();
    EXPECT_EQ(stub.id, "t2");
    EXPECT_EQ(stub.name, "Second");
    // The box announces an id, a name and an optional short text. The remaining fields of the team
    // are filled in: an empty organisation, 15 minutes before and two hours after the session
    // start, and standard scene types with their German names.
    EXPECT_EQ(stub.organization, "");
    EXPECT_EQ(stub.timeBeforeSessionStart, 900s);
    EXPECT_EQ(stub.timeAfterSessionStart, 7200s);
    EXPECT_EQ(stub.sceneContainerTypeConfigs.at("game").displayName, "Spiele");
    EXPECT_EQ(stub.sceneContainerTypeConfigs.at("training").color, 0xFF2E7D32u);

    rig.visibility->setVisible({});
    // Hiding the team empties the list at once, although the box stays connected.
    EXPECT_TRUE(offered->value().empty());
}

TEST(BoxRepoRecording, AFailedStartCountsAsStartedOnlyWhenTheBoxRecordsTheSession)
{
    // The cameras answer with one camera, number 3, that is recording. Only the session it records
    // for varies, as that is what a failed start is compared with.
    const auto camerasRecording = [](const char *session) {
        nlohmann::ordered_json camera = {
            {"id", 3},
            {"identifier", "cam-3"},
            {"status", "ready"},
            {"type", "rtsp"},
            {"name", "Cam"},
            {"recording_mode", "manual"},
            {"rotation", 0},
            {"recording_intent", true},
            {"runtime_state", "recording"},
            {"restart_attempts", 0},
            {"streams", nlohmann::ordered_json::array()},
            {"width", 1920},
            {"height", 1080},
            {"active_recording", {{"recording_id", "r1"}, {"session_id", session}}}};
        return nlohmann::ordered_json::array({camera}).dump();
    };
    struct Case
    {
        const char *name;
        FakeReply startAnswer;
        const char *recordedSession;
        // Empty when the start counts as successful despite the box's answer.
        std::optional<FailureKind> failure;
        bool sessionDeleted;
    };
    // In the first row the box answers 503 but its camera records s1, the requested session, so
    // the recording did start. In the second it records s2, so the conflict stands. In the third
    // the code decides: the failure is reported although the camera shows s1.
    const Case cases[] = {
        {"503 while the box records the session", FakeReply{503, "Unavailable"}, "s1", std::nullopt,
         false},
        {"409 without a code while it records another", FakeReply{409, "Conflict"}, "s2",
         FailureKind::Conflict, false},
        {"409 session_deleted",
         FakeReply{409,
                   "Conflict",
                   {{"content-type", "application/json"}},
                   R"({"code":"session_deleted"})"},
         "s1", FailureKind::Conflict, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BoxRig rig;
        rig.health.mode = RecorderMode::Community;
        rig.box.peer().script("/api/cameras/3/recording/start", c.startAnswer);
        rig.box.peer().scriptJson("/api/cameras", 200, camerasRecording(c.recordedSession));
        // No WebSocket: its greeting would refresh the snapshots at a time of its own.
        auto &repo = rig.start([](BoxRepoDeps &deps) { deps.webSocketPort = 9; });
        rig.discovery->found(rig.health);
        // The recordings are read last in a snapshot. Once they are requested, the camera reads of
        // the connect are over and the count taken next is a steady baseline.
        ASSERT_TRUE(
            rig.settled([&] { return rig.box.peer().requestCount("/api/recordings") >= 1; }));
        const auto cameraReads = rig.box.peer().requestCount("/api/cameras");
        const auto started = runTask(repo.startRecording(3, "t1", "s1"));
        // Turns the result into an optional kind, so success and the different failures can be
        // compared in one line.
        EXPECT_EQ(started.ok() ? std::nullopt : std::optional(started.failure().kind()), c.failure);
        EXPECT_EQ(!started.ok() && isRecordingStartSessionDeleted(started.failure()),
                  c.sessionDeleted);
        // A refused start for a deleted session asks the box nothing more.
        EXPECT_EQ(rig.box.peer().requestCount("/api/cameras") > cameraReads, !c.sessionDeleted);
    }
    // Without a discovered box there is no connection to ask, and both calls fail as network
    // errors.
    BoxRig idle;
    auto &repo = idle.start();
    EXPECT_EQ(runTask(repo.startRecording(3, "t1", "s1")).failure().kind(), FailureKind::Network);
    EXPECT_EQ(runTask(repo.getBoxInfo()).failure().kind(), FailureKind::Network);
}

TEST(BoxRepo, ASnapshotRefreshTheBoxRefusesWarnsOnceAndTheSnapshotCarriesTheFailure)
{
    // Counts exact matches of level and message, so other warnings of the connection do not
    // disturb the number.
    const auto warnings = [] {
        int n = 0;
        for (const auto &record : LogHub::instance().history())
            n += record.level == LogLevel::Warning &&
                 record.message == "Box HTTP snapshot refresh failed";
        return n;
    };
    // Answers that are not the empty snapshots a connection starts from.
    const auto camera = FakeBox::camera(3, "Cam", "rtsp://127.0.0.1:9/cam3");
    const auto cameras = nlohmann::ordered_json::array({camera}).dump();
    const auto recordings =
        nlohmann::ordered_json::array(
            {FakeBox::recording("r1", camera, "s1", "2024-05-01T08:00:00Z", "finished", "", "")})
            .dump();
    struct Case
    {
        const char *name;
        bool camerasRefused;
        bool recordingsRefused;
        int expectedWarnings;
    };
    // The warning belongs to the refresh and not to the request: with both refused there is still
    // one, while each snapshot carries its own failure.
    const Case cases[] = {
        {"cameras refused", true, false, 1},
        {"recordings refused", false, true, 1},
        {"both refused", true, true, 1},
        {"both answered", false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the rig exists, so the count covers this case alone.
        LogHub::instance().clearHistory();
        BoxRig rig;
        rig.health.mode = RecorderMode::Community;
        rig.box.peer().scriptJson("/api/cameras", c.camerasRefused ? 500 : 200,
                                  c.camerasRefused ? R"({"error":"busy"})" : cameras);
        rig.box.peer().scriptJson("/api/recordings", c.recordingsRefused ? 500 : 200,
                                  c.recordingsRefused ? R"({"error":"busy"})" : recordings);
        // No WebSocket: its greeting would start a second refresh at a time of its own.
        auto &repo = rig.start([](BoxRepoDeps &deps) { deps.webSocketPort = 9; });
        // Separate optionals tell a listener that got nothing yet from one that got an empty list.
        std::optional<Result<std::vector<BoxCamera>>> shownCameras;
        std::optional<Result<std::vector<BoxRecording>>> shownRecordings;
        auto watchingCameras = repo.watchCameras().listen(
            [&](const Result<std::vector<BoxCamera>> &value) { shownCameras = value; });
        auto watchingRecordings = repo.watchRecordings().listen(
            [&](const Result<std::vector<BoxRecording>> &value) { shownRecordings = value; });
        rig.discovery->found(rig.health);
        // The recordings come last: once the box's answer to them shows, the refresh is over.
        ASSERT_TRUE(rig.settled([&] {
            return shownRecordings && (!shownRecordings->ok() || !shownRecordings->value().empty());
        }));
        // Lets work that is still queued after the last snapshot run, so that a warning logged
        // late, or a second one, is counted too.
        QCoreApplication::processEvents();
        EXPECT_EQ(warnings(), c.expectedWarnings);
        ASSERT_TRUE(shownCameras);
        EXPECT_EQ(shownCameras->ok(), !c.camerasRefused);
        EXPECT_EQ(shownRecordings->ok(), !c.recordingsRefused);
        // The callbacks write to variables of this pass, so listening ends before those go out of
        // scope and the rig closes the repository.
        watchingCameras.cancel();
        watchingRecordings.cancel();
    }
}

TEST(BoxRepo, ANewTokenRebuildsAUserConnectionAndOnlyAnotherUserEndsAnAdminOne)
{
    {
        SCOPED_TRACE("a connection with the account's token");
        BoxRig rig;
        rig.pin(rig.box.baseUrl());
        auto &repo = rig.start();
        rig.discovery->found(rig.health);
        ASSERT_TRUE(rig.settled([&] { return rig.connected() != nullptr; }));
        const auto first = repo.liveConnection();
        // The server's session is set before the auth state announces the change. The announcement
        // starts the rebuild, which might otherwise still find the old token.
        rig.server->session = account("cloud-jwt-2");
        rig.auth->setSession(account("cloud-jwt-2"));
        // The old connection may be gone for a moment before the new one is up, so being different
        // from it is not enough.
        ASSERT_TRUE(
            rig.settled([&] { return repo.liveConnection() != first && repo.liveConnection(); }));
        EXPECT_EQ(repo.liveConnection()->bearerToken(), "cloud-jwt-2");
        EXPECT_TRUE(first->isDisposed());
    }
    {
        SCOPED_TRACE("an admin connection");
        BoxRig rig;
        ASSERT_TRUE(runTask(rig.adminTokens->storeToken(rig.box.recorderId(), "admin-1")).ok());
        auto &repo = rig.start([](BoxRepoDeps &deps) {
            deps.verifyAdminToken = [](std::string, std::string) {
                return answeredCheck(AdminTokenCheck::Accepted);
            };
        });
        rig.discovery->found(rig.health);
        ASSERT_TRUE(rig.settled([&] { return rig.connected() && rig.connected()->isAdmin; }));
        const auto admin = repo.liveConnection();

        rig.auth->setSession(account("cloud-jwt-2"));
        // Gives a wrongly started rebuild the chance to happen before the connection is compared.
        // The admin connection does not use the account's token, so a new token for the same user
        // leaves it alone.
        QCoreApplication::processEvents();
        EXPECT_EQ(repo.liveConnection(), admin);

        // A different user id, not the different token, is what ends the admin connection and
        // removes the stored admin token.
        auto other = account("other-jwt");
        other.userId = "u2";
        rig.server->session = other;
        rig.auth->setSession(other);
        // The box is not pinned: without its admin token the other user gets nowhere.
        ASSERT_TRUE(rig.settled(
            [&] { return std::holds_alternative<BoxDiscoveryNeedsAuth>(repo.status()); }));
        EXPECT_TRUE(admin->isDisposed());
        EXPECT_EQ(repo.liveConnection(), nullptr);
        EXPECT_FALSE(rig.adminTokens->hasKnownToken(rig.box.recorderId()));
        // A listener that joins now gets an empty camera list, so nothing read for the previous
        // user is shown to the next one.
        std::optional<Result<std::vector<BoxCamera>>> cameras;
        auto subscription = repo.watchCameras().listen(
            [&](const Result<std::vector<BoxCamera>> &value) { cameras = value; });
        ASSERT_TRUE(cameras && cameras->ok());
        EXPECT_TRUE(cameras->value().empty());
        EXPECT_FALSE(rig.cloudTokenReachedTheBox());
    }
    {
        SCOPED_TRACE("an admin connection opened while signed out, then a sign-in");
        // Starts without an account, so the sign-in below goes from no user to a first one and not
        // from one user to another.
        BoxRig rig(false);
        ASSERT_TRUE(runTask(rig.adminTokens->storeToken(rig.box.recorderId(), "admin-1")).ok());
        auto &repo = rig.start([](BoxRepoDeps &deps) {
            deps.verifyAdminToken = [](std::string, std::string) {
                return answeredCheck(AdminTokenCheck::Accepted);
            };
        });
        rig.discovery->found(rig.health);
        ASSERT_TRUE(rig.settled([&] { return rig.connected() && rig.connected()->isAdmin; }));
        const auto admin = repo.liveConnection();

        rig.server->session = account();
        rig.auth->setSession(account());
        // The sign-in clears the account-bound snapshot and runs a connect pass of its own.
        ASSERT_TRUE(rig.settled([&] {
            return repo.liveConnection() && repo.liveConnection() != admin && rig.connected();
        }));
        EXPECT_TRUE(admin->isDisposed());
        // Unlike a change of user, a first sign-in keeps the admin token, so the new connection is
        // an admin one again.
        EXPECT_TRUE(rig.connected()->isAdmin);
    }
}
