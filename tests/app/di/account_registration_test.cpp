/*
 * Drives sign-in, sign-up, a change of user, session restore and sign-out through services taken
 * from an initialised ServiceLocator, against a fake cloud and a fake identity server. A test gets
 * an identity token, sets what the cloud will answer, passes the token to LoginServerUseCase and
 * then checks repositories, caches and pollers, along with the requests the cloud recorded. The
 * base URLs in m_config must be set before initialise, and a cloud answer before the call that
 * fetches it. Sign-in also sets off work in the background, so checks that depend on it wait with
 * runUntil.
 */
#include "tests/app/di/registered_app_test.h"

#include "tests/fakes/fake_cloud_auth.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_identity_server.h"

#include "app/features/account/jwt_refresh_scheduler.h"
#include "app/features/entity/entity_upload_poller_factory.h"
#include "app/features/membership/membership_refresh_coordinator.h"
#include "app/shared/permissions/permission_context_provider.h"
#include "app/shared/services/entity_roster_cache.h"
#include "core/identity/node_id_service.h"
#include "data/repositories/server/server_repo_impl.h"
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/playback_account_boundary.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "data/services/upload/entity_upload_progress_poller.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/account_streams.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/keycloak_auth_service.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/account/watch_entity_memberships_use_case.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/downloads/upload_progress_bus.h"
#include "domain/features/downloads/watch_upload_progress_use_case.h"
#include "domain/features/entities/watch_entities_use_case.h"
#include "domain/features/roster/my_roster_slots_repository.h"
#include "domain/features/settings/settings_repo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <algorithm>

using namespace zavro;
using namespace zavro::test;

namespace {

// The servers and their two users belong to the fixture and not to a locator, so a test can throw
// one ServiceLocator away, start a second and still meet the same accounts and recorded requests.
class AccountRegistrationTest : public RegisteredAppTest
{
protected:
    AccountRegistrationTest()
    {
        m_config.apiBaseUrl = m_cloud.baseUrl();
        m_config.identityBaseUrl = m_identity.baseUrl();
        m_identity.addUser("ann", {"secret pass", "user_a", "ann@example.test"});
        m_identity.addUser("ben", {"his pass", "user_b", "ben@example.test"});
    }

    // Asks the fake identity server directly, without the app's own services. A refused login
    // gives an empty string and no error, so a caller that needs a token has to check for that.
    std::string identityToken(const std::string &username, const std::string &password)
    {
        return FakeIdentityServer::passwordGrant(m_config.keycloakTokenUrl(), m_config.clientId,
                                                 username, password);
    }

    /// The stored playback epoch, and whether playback is bound to `owner` at it.
    std::int64_t boundEpoch(ServiceLocator &locator, const std::string &owner)
    {
        // The stored number and the binding in memory come from two services; comparing the whole
        // context checks both against each other. It is an EXPECT since gtest's ASSERT macros
        // cannot be used in a function that returns a value.
        const auto epoch =
            runTask(locator.get<AccountLocalStateStore>()->readPlaybackAccountEpoch()).value();
        const auto active = locator.get<PlaybackHandleRegistry>()->activeAccount();
        EXPECT_EQ(active, (PlaybackAccountContext{owner, epoch}));
        return epoch;
    }

    // Has to stay above m_cloudAuth: members are initialised in order of declaration, and
    // m_cloudAuth's initialiser takes this peer.
    FakeHttpPeer m_cloud;
    FakeCloudAuth m_cloudAuth{m_cloud};
    FakeIdentityServer m_identity;
};

// Follows one device through two app runs while the playback epoch counts account changes: 1 after
// ann signs in, still 1 after the restart, 2 once ben takes over, 3 after sign-out.
TEST_F(AccountRegistrationTest, ANewUserSignsInStaysSignedInAcrossARestartAndSignsOut)
{
    ServiceLocator first;
    initialise(first);
    EXPECT_FALSE(first.get<AuthStateRepository>()->current()); // a fresh device starts signed out

    EXPECT_EQ(identityToken("ann", "wrong"), "");
    const auto token = identityToken("ann", "secret pass");
    ASSERT_FALSE(token.empty());
    EXPECT_NE(FakeIdentityServer::claimsOf(token).find("\"sub\":\"user_a\""), std::string::npos);

    // Only the team is set, because the defaults of FakeCloudAccount already fit ann: the checks
    // below find user_a and cloud_token_a.
    FakeCloudAccount ann;
    ann.teams = {"team_1"};
    m_cloudAuth.signsIn(ann);
    const auto session = runTask((*first.get<LoginServerUseCase>())({token, std::nullopt}));
    ASSERT_TRUE(session) << session.failure().toString();
    // The sign-in starts further requests of its own (device registration, roster); the
    // exchange is found by its path, not by its place.
    const auto exchange =
        std::find_if(m_cloud.requests().rbegin(), m_cloud.requests().rend(),
                     [](const auto &r) { return r.target == FakeCloudAuth::exchangePath; });
    // The search ran backwards, so it gives the latest exchange and its end marker is rend(). This
    // ASSERT keeps the next line from dereferencing that marker.
    ASSERT_NE(exchange, m_cloud.requests().rend());
    EXPECT_EQ(exchange->headers.at("authorization"), "Bearer " + token);

    const auto auth = first.get<AuthStateRepository>();
    ASSERT_TRUE(runUntil([&] { return auth->current().has_value(); }));
    EXPECT_EQ(auth->current()->session.userId, "user_a");
    // The sign-in registers this installation as a device of the account.
    ASSERT_TRUE(runUntil([&] { return m_cloud.requestCount("/api/v1/devices") == 1; }));
    const auto devices = std::find_if(m_cloud.requests().begin(), m_cloud.requests().end(),
                                      [](const auto &r) { return r.target == "/api/v1/devices"; });
    EXPECT_EQ(devices->headers.at("authorization"), "Bearer cloud_token_a");
    EXPECT_NE(devices->body.toStdString().find("\"node_id\":\"" +
                                               first.get<NodeIdService>()->nodeId() + "\""),
              std::string::npos);
    std::vector<EntityMembership> memberships;
    auto listening = first.get<WatchEntityMembershipsUseCase>()->call().listen(
        [&](const std::vector<EntityMembership> &m) { memberships = m; });
    // No event loop turn lies between listening and this check, so the stream has to hand its
    // current value to a new listener at once.
    ASSERT_EQ(memberships.size(), 1u);
    EXPECT_EQ(memberships[0].entityId, "team_1");
    // The permission context the App keeps shows the new account's team.
    PermissionContextProvider permissions(
        {auth, first.get<MyRosterSlotsRepository>(), first.get<SettingsRepo>(),
         first.get<WatchBoxDiscoveryStatusUseCase>(), first.get<WatchEntitiesUseCase>(),
         first.get<WatchMembershipHintUseCase>(), first.get<WatchEntityMembershipsUseCase>()});
    ASSERT_TRUE(runUntil([&] { return permissions.current().userId == "user_a"; }));
    ASSERT_EQ(permissions.current().memberships.size(), 1u);
    EXPECT_EQ(permissions.current().memberships[0].entityId, "team_1");
    // The test built this provider itself, so resetting the locator would not close it. It is
    // closed while the services it watches still exist.
    permissions.close();
    // One sign-in is one playback transition, kept in the store the account markers live in.
    EXPECT_EQ(boundEpoch(first, "user_a"), 1);
    // Download grants come from the signed-in account's cloud.
    m_cloud.scriptJson("/api/v1/videos/video_1/download-url", 200,
                       R"({"url":"https://cdn.test/video_1.mp4"})");
    auto grant =
        runTask(first.get<CloudGrantRegistry>()->resolve("video_1", GrantPurpose::Download));
    EXPECT_EQ(grant, "https://cdn.test/video_1.mp4");
    listening.cancel();
    // The first app is gone before the second is built, so what the second one knows at its start
    // can come only from storage that outlives a locator.
    first.reset();

    // A restart without network starts signed in from the stored session.
    ServiceLocator second;
    initialise(second);
    const auto restarted = second.get<AuthStateRepository>();
    // Read straight after initialise, with no runUntil: the stored session must already be in
    // place when start-up returns.
    ASSERT_TRUE(restarted->current());
    EXPECT_EQ(restarted->current()->session.userId, "user_a");
    EXPECT_EQ(boundEpoch(second, "user_a"), 1); // a start is no account change

    // Another user on the same device: one more transition.
    FakeCloudAccount ben;
    ben.userId = "user_b";
    ben.email = "ben@example.test";
    ben.token = "cloud_token_b";
    ben.refreshToken = "cloud_refresh_b";
    m_cloudAuth.signsIn(ben);
    const auto switched =
        runTask((*second.get<LoginServerUseCase>())({identityToken("ben", "his pass"), {}}));
    ASSERT_TRUE(switched) << switched.failure().toString();
    // Ann's session may still be the current one here, so waiting for just any session could pass
    // too early.
    ASSERT_TRUE(runUntil(
        [&] { return restarted->current() && restarted->current()->session.userId == "user_b"; }));
    EXPECT_EQ(boundEpoch(second, "user_b"), 2);

    ASSERT_TRUE(runTask((*second.get<LogoutServerUseCase>())(false)));
    ASSERT_TRUE(runUntil([&] { return !restarted->current().has_value(); }));
    EXPECT_FALSE(runTask(second.get<AccountLocalStateStore>()->readOwnerUserId()).value());
    // Signing out is a transition too: playback passes to the local community owner and the epoch
    // moves from 2 to 3.
    EXPECT_EQ(boundEpoch(second, PlaybackAccountBoundary::localCommunityOwner), 3);
}

// The request count tells a cached roster from a fetched one: 0 while signed out, 1 after ann's
// two loads, 2 after ben's load.
TEST_F(AccountRegistrationTest, ATeamsRosterIsFetchedOncePerSignedInUserWithThatUsersToken)
{
    ServiceLocator locator;
    initialise(locator);
    const auto roster = EntityRosterCache::loader(locator.get<EntityRosterCache>());
    const std::string path = "/api/v1/entities/team_1/roster-slots";
    // Scripted before the signed-out load, so a count of 0 means that no request was made, not
    // that the cloud had no answer.
    m_cloud.scriptJson(path, 200, R"({"data":[{"id":"slot_1","name":"Lea","number":"7"}]})");
    // A failed load is recorded as a test failure and then turned into an empty list. The text
    // after the check is streamed only when it fails, so failure() is not called on a good result.
    const auto slotsOf = [&] {
        const auto loaded = runTask(roster("team_1"));
        EXPECT_TRUE(loaded) << loaded.failure().toString();
        return loaded ? loaded.value() : std::vector<EntityRosterSlot>{};
    };

    EXPECT_TRUE(slotsOf().empty()) << "signed out: an empty roster";
    EXPECT_EQ(m_cloud.requestCount(path), 0);

    const auto auth = locator.get<AuthStateRepository>();
    // An ASSERT that fails in here returns from the lambda alone, and the test body goes on.
    // Waiting for account.userId lets the helper serve a first sign-in as well as a change of
    // user.
    const auto signIn = [&](const std::string &user, const std::string &password,
                            const FakeCloudAccount &account) {
        m_cloudAuth.signsIn(account);
        const auto session =
            runTask((*locator.get<LoginServerUseCase>())({identityToken(user, password), {}}));
        ASSERT_TRUE(session) << session.failure().toString();
        ASSERT_TRUE(runUntil(
            [&] { return auth->current() && auth->current()->session.userId == account.userId; }));
    };
    FakeCloudAccount ann;
    ann.teams = {"team_1"};
    signIn("ann", "secret pass", ann);
    // The first three fields are id, name and number from the scripted JSON; the last is empty
    // because the answer has no further key.
    const std::vector<EntityRosterSlot> lea{{"slot_1", "Lea", "7", std::nullopt}};
    EXPECT_EQ(slotsOf(), lea);
    EXPECT_EQ(slotsOf(), lea);
    ASSERT_EQ(m_cloud.requestCount(path), 1) << "the second load comes from the cache";

    FakeCloudAccount ben;
    ben.userId = "user_b";
    ben.email = "ben@example.test";
    ben.token = "cloud_token_b";
    ben.refreshToken = "cloud_refresh_b";
    ben.teams = {"team_1"};
    signIn("ben", "his pass", ben);
    // Team and answer are the same for both users, so the list cannot show where it came from; the
    // count and the bearer tokens below do.
    EXPECT_EQ(slotsOf(), lea);
    ASSERT_EQ(m_cloud.requestCount(path), 2) << "another user fetches for himself";
    std::vector<std::string> bearers;
    for (const auto &request : m_cloud.requests())
        if (request.target == path)
            bearers.push_back(request.headers.at("authorization"));
    EXPECT_EQ(bearers, (std::vector<std::string>{"Bearer cloud_token_a", "Bearer cloud_token_b"}));
}

TEST_F(AccountRegistrationTest, AnEntityPagesPollerSeedsTheViewsUploadFiguresFromTheSignedInCloud)
{
    ServiceLocator locator;
    initialise(locator);
    const std::string path = "/api/v1/sessions/upload-progress";
    m_cloud.scriptJson("/api/v1/persons/me/roster-slots", 200, R"({"data":[]})");
    // Two sessions are asked about but only s2 is answered: 1 of 4 segments, which is the progress
    // of 0.25.
    m_cloud.scriptJson(path, 200,
                       R"({"data":{"s2":{"uploadStatus":"uploading","uploadProgress":0.25,)"
                       R"("segmentsUploaded":1,"segmentsTotal":4}}})");
    const auto bus = locator.get<UploadProgressBus>();
    // The views read the very bus the pollers and the push listeners feed.
    EXPECT_EQ(static_cast<const void *>(locator.get<UploadProgressSource>().get()),
              static_cast<const void *>(bus.get()));
    std::vector<std::optional<UploadProgress>> s2;
    auto watching = locator.get<WatchUploadProgressUseCase>()->call("s2").listen(
        [&s2](const Result<std::optional<UploadProgress>> &value) { s2.push_back(value.value()); });

    FakeCloudAccount ann;
    ann.teams = {"team_1"};
    m_cloudAuth.signsIn(ann);
    const auto session =
        runTask((*locator.get<LoginServerUseCase>())({identityToken("ann", "secret pass"), {}}));
    ASSERT_TRUE(session) << session.failure().toString();
    const auto auth = locator.get<AuthStateRepository>();
    ASSERT_TRUE(runUntil([&] { return auth->current().has_value(); }));
    // What each team page gets for itself from the registered factory.
    const auto poller = locator.get<EntityUploadPollerFactory>()->create();
    ASSERT_NE(poller, nullptr);
    // The ids go in as s2, s1, while the request body below must list s1, s2. Comparing parsed
    // JSON ignores spacing but not the order inside an array.
    poller->updateSessionIds({"s2", "s1"});
    const UploadProgress quarter{UploadPhase::Uploading, 0.25, 1, 4};
    ASSERT_TRUE(runUntil([&] { return !s2.empty() && s2.back() == quarter; }));
    ASSERT_EQ(m_cloud.requestCount(path), 1);
    const auto asked = std::find_if(m_cloud.requests().begin(), m_cloud.requests().end(),
                                    [&](const auto &r) { return r.target == path; });
    EXPECT_EQ(asked->headers.at("authorization"), "Bearer cloud_token_a");
    EXPECT_EQ(nlohmann::json::parse(asked->body.toStdString()),
              nlohmann::json::parse(R"({"session_ids":["s1","s2"]})"));
    // The session the cloud is silent on has no seed.
    EXPECT_FALSE(bus->current().keysBySession.contains("s1"));
    // The sign-in's own roster refresh ends before the test does: a fetch still on its way when
    // the locator goes would leave its waiting frames behind.
    std::optional<std::set<std::string>> slots;
    // An unset optional means that no roster has arrived. The scripted list is empty, yet it
    // counts as arrived once slots holds a set.
    auto slotWatch = locator.get<MyRosterSlotsRepository>()->watchMySlotIds().listen(
        [&slots](const std::optional<std::set<std::string>> &ids) { slots = ids; });
    ASSERT_TRUE(runUntil([&] { return slots.has_value(); }));
    // The value can reach the listener while events of the same fetch are still queued, so a few
    // turns let them run.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    slotWatch.cancel();
    poller->stop();
    watching.cancel();
}

/// A cloud access token that runs for `left` more: an unsigned JWT.
std::string cloudJwt(std::chrono::seconds left, const std::string &serial)
{
    const auto expiry = std::chrono::duration_cast<std::chrono::seconds>(
        (std::chrono::system_clock::now() + left).time_since_epoch());
    // JWT parts use the URL-safe base64 alphabet without padding; plain base64 could put +, / or =
    // into the token.
    const auto encode = [](const std::string &json) {
        return QByteArray::fromStdString(json)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    };
    // The signature part is empty, but its dot must stay to keep the three parts of a JWT. The
    // serial in jti keeps two tokens apart even if they expire in the same second.
    return encode(R"({"alg":"none"})") + "." +
           encode(R"({"sub":"user_c","jti":")" + serial + R"(","exp":)" +
                  std::to_string(expiry.count()) + "}") +
           ".";
}

// Ties the refresh delay to the token's remaining life. Both expected values fit a lead of 300
// seconds: 360 left gives about 60, and 900 left gives about 600.
TEST_F(AccountRegistrationTest, ANewUserSignsUpAndTheUpkeepKeepsTheTokenFresh)
{
    ServiceLocator locator;
    initialise(locator);
    // The cloud creates the account at the identity server.
    m_cloud.scriptJson("/api/v1/auth/sign-up", 201, R"({"id":"user_c"})");
    // The two fakes are not connected, so the account is added by hand before the call that signs
    // up at the cloud and then logs in here.
    m_identity.addUser("Cleo@example.test", {"cleo's pass", "user_c", "cleo@example.test"});
    const auto identity = runTask(locator.get<KeycloakAuthService>()->signUpAndLogin(
        "Cleo", "Cleo@example.test", "de", "cleo's pass"));
    ASSERT_TRUE(identity) << identity.failure().toString();
    EXPECT_EQ(m_cloud.requestCount("/api/v1/auth/sign-up"), 1);

    FakeCloudAccount cleo;
    cleo.userId = "user_c";
    cleo.token = cloudJwt(std::chrono::seconds{360}, "1");
    m_cloudAuth.signsIn(cleo);
    const auto session =
        runTask((*locator.get<LoginServerUseCase>())({identity.value(), std::nullopt}));
    ASSERT_TRUE(session) << session.failure().toString();

    // Six minutes left: the started scheduler plans the refresh a minute from now.
    const auto scheduler = locator.get<JwtRefreshScheduler>();
    ASSERT_TRUE(runUntil([&] { return scheduler->pendingDelay().has_value(); }));
    // Some time passes between making the token and this check, so the delay falls a little below
    // 60; the bounds allow five seconds for that.
    EXPECT_GT(*scheduler->pendingDelay(), std::chrono::seconds{55});
    EXPECT_LE(*scheduler->pendingDelay(), std::chrono::seconds{60});

    // An accepted invitation refreshes at once; the new token plans the next refresh.
    cleo.token = cloudJwt(std::chrono::seconds{900}, "2");
    m_cloudAuth.refreshes(cleo);
    runTask(locator.get<MembershipRefreshCoordinator>()->refreshImmediately("invitation_accepted"));
    EXPECT_EQ(m_cloud.requestCount(FakeCloudAuth::refreshPath), 1);
    const auto auth = locator.get<AuthStateRepository>();
    ASSERT_TRUE(runUntil([&] { return auth->current()->session.token == cleo.token; }));
    // 900 minus 300 is 600, with ten seconds allowed for the run. The old plan was at most 60, so
    // this also shows that it was replaced.
    EXPECT_GT(*scheduler->pendingDelay(), std::chrono::seconds{590});

    // Signing out leaves nothing planned.
    ASSERT_TRUE(runTask((*locator.get<LogoutServerUseCase>())(false)));
    ASSERT_TRUE(runUntil([&] { return !scheduler->pendingDelay().has_value(); }));
}

TEST_F(AccountRegistrationTest, TheMembershipHintIsFetchedAgainWhenItsRefreshIsCalled)
{
    ServiceLocator locator;
    initialise(locator);
    const std::string summary = "/api/v1/users/me/membership-summary";
    m_cloud.scriptJson(summary, 200,
                       R"({"organizationCount":1,"entityMembershipCount":1,)"
                       R"("organizations":[{"id":"org_1","name":"Old name"}]})");
    FakeCloudAccount ann;
    ann.teams = {"team_1"};
    m_cloudAuth.signsIn(ann);
    const auto session = runTask(
        (*locator.get<LoginServerUseCase>())({identityToken("ann", "secret pass"), std::nullopt}));
    ASSERT_TRUE(session) << session.failure().toString();
    std::optional<MembershipHint> hint;
    auto watching = locator.get<WatchMembershipHintUseCase>()->call().listen(
        [&](const std::optional<MembershipHint> &current) { hint = current; });
    ASSERT_TRUE(runUntil([&] { return hint && hint->organizations.size() == 1; }));
    // Sign-in and the watch may have fetched the summary more than once, so the refresh is
    // measured against this count and not a fixed number.
    const int fetchedBefore = m_cloud.requestCount(summary);

    // The club was renamed at the cloud: a refresh asks again, answers it and publishes it.
    m_cloud.scriptJson(summary, 200,
                       R"({"organizationCount":1,"entityMembershipCount":2,)"
                       R"("organizations":[{"id":"org_1","name":"New name"}]})");
    const auto refresh = locator.get<RefreshMembershipHintUseCase>();
    EXPECT_EQ(refresh, locator.get<RefreshMembershipHintUseCase>());
    const auto refreshed = runTask(refresh->call());
    ASSERT_TRUE(refreshed) << refreshed.failure().toString();
    // The result holds an optional, so success alone does not mean there is a hint; both layers
    // are checked before the value is read.
    ASSERT_TRUE(refreshed.value().has_value());
    EXPECT_EQ(refreshed.value()->entityMembershipCount, 2);
    EXPECT_EQ(m_cloud.requestCount(summary), fetchedBefore + 1);
    EXPECT_TRUE(runUntil([&] { return hint && hint->organizations.front().name == "New name"; }));
    watching.cancel();
}

} // namespace
