#include "tests/data/repositories/server/server_repo_fixture.h"
#include "tests/domain/crdt/document_builder.h"

#include "core/log/log_hub.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <set>

namespace zavro::test {
namespace {

TEST_F(ServerRepoTest, AFirstSignInOnAFreshDeviceBindsTheAccountWithoutWiping)
{
    const auto session = signIn(accountA());
    ASSERT_TRUE(session) << session.failure().toString();
    EXPECT_EQ(session->userId, "user_a");
    EXPECT_EQ(session->orgId, "org_a");
    EXPECT_EQ(m_sync->wipes, 0);
    EXPECT_EQ(owner(), "user_a");
    EXPECT_EQ(epoch(), 1);
    EXPECT_TRUE(playbackBoundTo("user_a"));
    // The identity token went to the exchange alone; the live connection carries the cloud's.
    const auto &exchange = m_cloud.requests().front();
    EXPECT_EQ(exchange.path(), FakeCloudAuth::exchangePath);
    EXPECT_EQ(exchange.headers.at("authorization"), "Bearer identity_token_of_user_a");
    EXPECT_EQ(liveBearer(), "Bearer cloud_token_a");
    // The tokens are in the secure store, never in the row.
    const auto rows =
        runTask(m_db->customSelect("SELECT token, refresh_token FROM server_auth_session_table"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].values()[0], SqlValue{std::string()});
    EXPECT_EQ((*rows)[0].values()[1], SqlValue{std::string()});
    EXPECT_EQ(m_secrets.values().at(sessionTokenStoreKey("user_a")), "cloud_token_a");
}

TEST_F(ServerRepoTest, ASignInWipesExactlyWhenTheLocalDataBelongToSomebodyElse)
{
    struct Case
    {
        const char *name;
        std::function<void(ServerRepoTest &)> before;
        FakeCloudAccount account;
        int wipes;
        std::int64_t epoch; // after the sign-in
    };
    const Case cases[] = {
        {"the same user again", [](ServerRepoTest &t) { ASSERT_TRUE(t.signIn(accountA())); },
         accountA(), 0, 1},
        {"another user while signed in",
         [](ServerRepoTest &t) { ASSERT_TRUE(t.signIn(accountA())); }, accountB(), 1, 2},
        {"residue of a cloud account without owner",
         [](ServerRepoTest &t) { t.addCloudDocument(); }, accountB(), 1, 1},
        {"an owner marker of another user without row",
         [](ServerRepoTest &t) { ASSERT_TRUE(runTask(t.m_store.writeOwnerUserId("user_a"))); },
         accountB(), 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runTask(m_dao.deleteSession()));
        ASSERT_TRUE(runTask(m_store.wipeUserScopedData()));
        ASSERT_TRUE(runTask(m_store.clearOwnerUserId()));
        const auto startEpoch = epoch();
        c.before(*this);
        m_sync->wipes = 0;
        const auto session = signIn(c.account);
        ASSERT_TRUE(session) << session.failure().toString();
        EXPECT_EQ(m_sync->wipes, c.wipes);
        EXPECT_EQ(epoch() - startEpoch, c.epoch);
        EXPECT_EQ(owner(), c.account.userId);
        EXPECT_TRUE(playbackBoundTo(c.account.userId));
    }
}

TEST_F(ServerRepoTest, AParkedAccountRefusesAnotherUntilItsChangesAreGivenUp)
{
    ASSERT_TRUE(signIn(accountA()));
    m_sync->unconfirmed = std::int64_t{3};
    m_cloudAuth.refusesRefresh();
    const auto refreshed = runTask(m_repo->reestablishSession());
    ASSERT_TRUE(refreshed);
    EXPECT_FALSE(*refreshed);
    EXPECT_EQ(parked(), (ParkedAccount{"user_a", "ann@example.test", 3}));
    EXPECT_EQ(owner(), "user_a");
    EXPECT_FALSE(storedRow());
    EXPECT_EQ(m_sync->wipes, 0);

    // B is refused with A's label and count, and B's fresh server session is given back.
    const auto refused = signIn(accountB());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().kind(), FailureKind::ParkedAccountChanges);
    EXPECT_EQ(refused.failure().toString().find("cloud_token_b"), std::string::npos);
    const auto &logout = m_cloud.requests().back();
    EXPECT_EQ(logout.path(), FakeCloudAuth::logoutPath);
    EXPECT_NE(logout.body.toStdString().find("cloud_refresh_b"), std::string::npos);
    EXPECT_FALSE(storedRow());
    EXPECT_EQ(liveBearer(), "Not connected to server");

    // A comes back: nothing is wiped and the marker goes.
    ASSERT_TRUE(signIn(accountA()));
    EXPECT_EQ(m_sync->wipes, 0);
    EXPECT_FALSE(parked());

    // Parked again, B gives A's changes up.
    ASSERT_TRUE(runTask(m_repo->reestablishSession()));
    ASSERT_TRUE(parked());
    const auto discarded = signIn(accountB(), true);
    ASSERT_TRUE(discarded) << discarded.failure().toString();
    EXPECT_EQ(m_sync->wipes, 1);
    EXPECT_FALSE(parked());
    EXPECT_EQ(owner(), "user_b");
}

TEST_F(ServerRepoTest, ARefusedRefreshParksOrClearsAndSignalsTheExpiryOnce)
{
    struct Case
    {
        const char *name;
        Result<std::int64_t> unconfirmed;
        std::optional<ParkedAccount> parked;
        std::optional<std::string> owner;
    };
    const Case cases[] = {
        {"unsynced changes", std::int64_t{2}, ParkedAccount{"user_a", "Ann", 2}, "user_a"},
        {"nothing unsynced", std::int64_t{0}, std::nullopt, std::nullopt},
        {"the count fails", Failure::unknown("count failed"), ParkedAccount{"user_a", "Ann", 0},
         "user_a"},
    };
    FakeCloudAccount noEmail = accountA();
    noEmail.email = "";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(signIn(noEmail));
        m_sync->unconfirmed = c.unconfirmed;
        m_sync->wipes = 0;
        m_expiries = 0;
        m_cloudAuth.refusesRefresh();
        const auto refreshed = runTask(m_repo->reestablishSession());
        ASSERT_TRUE(refreshed);
        EXPECT_FALSE(*refreshed);
        EXPECT_FALSE(storedRow());
        EXPECT_EQ(parked(), c.parked);
        EXPECT_EQ(owner(), c.owner);
        EXPECT_EQ(m_sync->wipes, c.parked ? 0 : 1);
        EXPECT_EQ(m_expiries, 1);
        EXPECT_TRUE(
            m_handles.isActiveAccount(epoch(), PlaybackAccountBoundary::localCommunityOwner));
        ASSERT_TRUE(runTask(m_store.clearParkedAccount()));
        ASSERT_TRUE(runTask(m_store.clearOwnerUserId()));
        // The next round starts on its own debounce window.
        m_expired = std::make_shared<SessionExpiredNotifier>();
        m_expirySignals =
            m_expired->expired().listen([this](const SessionExpired &) { ++m_expiries; });
    }
}

TEST_F(ServerRepoTest, EveryPublishedSessionFindsPlaybackBoundToItsUserAlready)
{
    // Who follows the signed-in user must find the boundary moved, never mid-transition: for each
    // published session, the user and the owner playback was bound to at that moment.
    std::vector<std::pair<std::string, std::string>> seen;
    auto listening = m_repo->watchAuthSession().listen(
        [this, &seen](const Result<std::optional<ServerAuthSession>> &session) {
            const auto active = m_handles.activeAccount();
            seen.emplace_back(session && *session ? (*session)->userId
                                                  : PlaybackAccountBoundary::localCommunityOwner,
                              active ? active->ownerUserId : "(nobody)");
        });
    const auto published = [&](const std::string &user) {
        return runUntil([&] { return !seen.empty() && seen.back().first == user; });
    };
    const std::string nobody = PlaybackAccountBoundary::localCommunityOwner;

    ASSERT_TRUE(signIn(accountA()));
    ASSERT_TRUE(published("user_a"));
    ASSERT_TRUE(signIn(accountB()));
    ASSERT_TRUE(published("user_b"));
    ASSERT_TRUE(runTask(m_repo->logout()));
    ASSERT_TRUE(published(nobody));
    ASSERT_TRUE(signIn(accountA()));
    ASSERT_TRUE(published("user_a"));
    m_sync->unconfirmed = std::int64_t{3};
    m_cloudAuth.refusesRefresh();
    ASSERT_TRUE(runTask(m_repo->reestablishSession())); // parked
    ASSERT_TRUE(published(nobody));
    for (const auto &[user, boundOwner] : seen)
        EXPECT_EQ(boundOwner, user);
    // One transition per change of account: A, B, signed out, A, parked.
    EXPECT_EQ(epoch(), 5);
}

TEST_F(ServerRepoTest, ARefreshWithoutNetworkKeepsTheSessionAndConnectsWithTheStoredToken)
{
    ASSERT_TRUE(signIn(accountA()));
    ASSERT_TRUE(runTask(m_repo->disconnect()));
    EXPECT_EQ(liveBearer(), "Not connected to server");
    m_offline = true;
    const auto refreshed = runTask(m_repo->reestablishSession());
    m_offline = false;
    ASSERT_TRUE(refreshed) << refreshed.failure().toString();
    ASSERT_TRUE(*refreshed);
    EXPECT_EQ((*refreshed)->token, "cloud_token_a");
    EXPECT_EQ(liveBearer(), "Bearer cloud_token_a");

    // A refresh the cloud answers rotates both tokens.
    auto rotated = accountA();
    rotated.token = "cloud_token_a2";
    rotated.refreshToken = "cloud_refresh_a2";
    m_cloudAuth.refreshes(rotated);
    ASSERT_TRUE(runTask(m_repo->reestablishSession()));
    EXPECT_EQ(liveBearer(), "Bearer cloud_token_a2");
    EXPECT_EQ(storedRow()->refreshToken, "cloud_refresh_a2");
}

TEST_F(ServerRepoTest, ARefreshHeldPastALogoutLeavesTheDeviceSignedOut)
{
    ASSERT_TRUE(signIn(accountA()));
    auto rotated = accountA();
    rotated.token = "cloud_token_late";
    m_cloudAuth.holdsRefresh(rotated);
    auto refreshing = m_repo->reestablishSession();
    ASSERT_TRUE(runUntil([&] { return m_cloud.requestCount(FakeCloudAuth::refreshPath) == 1; }));
    auto loggingOut = m_repo->logout();
    m_cloud.releaseHeld();
    ASSERT_TRUE(runTask(std::move(refreshing)));
    ASSERT_TRUE(runTask(std::move(loggingOut)));
    EXPECT_FALSE(storedRow());
    EXPECT_FALSE(owner());
    EXPECT_EQ(liveBearer(), "Not connected to server");
    EXPECT_FALSE(m_secrets.values().contains(sessionTokenStoreKey("user_a")));
}

TEST_F(ServerRepoTest, ASignInWithoutTheVersionMarkerOrAnAnswerChangesNothing)
{
    auto unmarked = accountA();
    unmarked.v = std::nullopt;
    const auto refused = signIn(unmarked);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().kind(), FailureKind::Unauthorized);
    EXPECT_EQ(refused.failure().message(),
              "InvalidJwtVersionException(expected v=2, got <missing>)");
    EXPECT_FALSE(storedRow());
    EXPECT_FALSE(owner());

    // No answer at all: tried once more, then the failure as it is.
    m_offline = true;
    const auto offline = runTask(m_repo->exchangeToken("identity", false));
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.failure().kind(), FailureKind::Network);
    const auto retries = logLines("ServerRepo");
    EXPECT_EQ(std::count_if(retries.begin(), retries.end(),
                            [](const std::string &line) {
                                return line.starts_with("auth/exchange got no answer");
                            }),
              1);
}

TEST_F(ServerRepoTest, ACloudThatAcceptsTheExchangeButNeverFinishesItsAnswerEndsTheSignInInTime)
{
    using namespace std::chrono_literals;
    FakeReply silent;
    silent.hold = true;
    FakeReply trickled;
    trickled.headers = {{"content-type", "application/json"}};
    trickled.body = QByteArray(100000, ' ');
    trickled.trickle = 10ms;
    struct Case
    {
        const char *name;
        FakeReply reply;
    };
    for (const auto &c : {Case{"never answers", silent}, Case{"trickles", trickled}}) {
        SCOPED_TRACE(c.name);
        m_cloud.script(FakeCloudAuth::exchangePath, c.reply);
        const int before = m_cloud.requestCount(FakeCloudAuth::exchangePath);
        auto signingIn = m_repo->exchangeToken("identity", false);
        ASSERT_TRUE(runUntil(
            [&] { return m_cloud.requestCount(FakeCloudAuth::exchangePath) == before + 1; }));
        m_timers->advance(ServerRepoImpl::signInDeadline - 1ms);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(signingIn.isReady()) << "ended before the deadline";
        m_timers->advance(1ms);
        const auto failed = runTask(std::move(signingIn));
        ASSERT_FALSE(failed);
        // The account sheet shows a network failure as the account service being unreachable.
        EXPECT_EQ(failed.failure().kind(), FailureKind::Network);
        EXPECT_EQ(m_cloud.requestCount(FakeCloudAuth::exchangePath), before + 1)
            << "a retry past the deadline";
        EXPECT_FALSE(storedRow());
        EXPECT_FALSE(owner());
        m_cloud.releaseHeld();
    }
}

TEST_F(ServerRepoTest, NoTokenEverReachesTheLog)
{
    ASSERT_TRUE(signIn(accountA()));
    m_sync->unconfirmed = std::int64_t{1};
    m_cloudAuth.refusesRefresh();
    ASSERT_TRUE(runTask(m_repo->reestablishSession()));
    ASSERT_FALSE(signIn(accountB()));
    for (const auto &record : LogHub::instance().history()) {
        for (const char *secret : {"cloud_token_a", "cloud_refresh_a", "cloud_token_b",
                                   "cloud_refresh_b", "identity_token_of"}) {
            EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
        }
    }
}

TEST_F(ServerRepoTest, UploadProgressAsksTheCloudOnlyOverTheLiveConnectionAndOnlyForSessions)
{
    ServerRepo &repo = *m_repo;
    const auto path = std::string("/api/v1/sessions/upload-progress");
    const auto asked = [&] {
        int count = 0;
        for (const auto &request : m_cloud.requests())
            count += request.path() == path ? 1 : 0;
        return count;
    };
    m_cloud.scriptJson(path, 200,
                       R"({"data":{"s2":{"uploadStatus":"uploading","uploadProgress":0.5},)"
                       R"("s1":{"uploadStatus":"uploaded"}}})");

    // Signed out there is nobody to ask.
    const auto signedOut = runTask(repo.fetchSessionsUploadProgress({"s1"}));
    ASSERT_TRUE(signedOut);
    EXPECT_TRUE(signedOut->empty());
    EXPECT_EQ(asked(), 0);

    ASSERT_TRUE(signIn(accountA()));
    const auto none = runTask(repo.fetchSessionsUploadProgress({}));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(asked(), 0);

    const auto progress = runTask(repo.fetchSessionsUploadProgress({"s1", "s2"}));
    ASSERT_TRUE(progress) << progress.failure().toString();
    ASSERT_EQ(asked(), 1);
    const auto &request = m_cloud.requests().back();
    EXPECT_EQ(request.headers.at("authorization"), "Bearer cloud_token_a");
    EXPECT_EQ(nlohmann::json::parse(request.body.toStdString()),
              nlohmann::json::parse(R"({"session_ids":["s1","s2"]})"));
    const UploadProgressMap expected = {{"s2", {UploadPhase::Uploading, 0.5, 0, std::nullopt}},
                                        {"s1", {UploadPhase::Uploaded, 0.0, 0, std::nullopt}}};
    EXPECT_EQ(*progress, expected);

    // A server failure is the caller's to handle.
    m_cloud.scriptJson(path, 500, R"({"message":"down"})");
    const auto failed = runTask(repo.fetchSessionsUploadProgress({"s1"}));
    EXPECT_FALSE(failed);
}

} // namespace
} // namespace zavro::test

namespace zavro::test {
namespace {

TEST_F(ServerRepoTest, TheTeamsAreTheNamedLiveEntityDocumentsAndEveryStoredIdIsKnown)
{
    std::vector<Result<std::vector<Entity>>> lists;
    std::vector<std::set<std::string>> known;
    std::optional<Result<Entity>> falcons;
    auto listing = m_repo->watchEntities().listen(
        [&](const Result<std::vector<Entity>> &teams) { lists.push_back(teams); });
    auto knowing = m_repo->watchKnownEntityIds().listen(
        [&](const std::set<std::string> &ids) { known.push_back(ids); });
    auto watching =
        m_repo->watchEntity("team_1").listen([&](const Result<Entity> &e) { falcons = e; });
    ASSERT_FALSE(lists.empty());
    ASSERT_TRUE(lists.front());
    EXPECT_TRUE(lists.front()->empty());
    EXPECT_EQ(known.front(), std::set<std::string>{});
    ASSERT_TRUE(falcons && !*falcons);
    EXPECT_EQ(falcons->failure().kind(), FailureKind::NotFound);
    EXPECT_EQ(falcons->failure().message(), "Entity with id team_1 not found.");

    DocumentBuilder named("team_1", "entity");
    named.field("name", "Falcons").field("sportSlug", "football").field("sport_slug", "old");
    DocumentBuilder legacySlug("team_4", "entity");
    legacySlug.field("name", "Owls").field("sport_slug", "hockey");
    DocumentBuilder unnamed("team_2", "entity");
    unnamed.field("name", "");
    DocumentBuilder deleted("team_3", "entity");
    deleted.field("name", "Gone").flag("deleted", true);
    DocumentBuilder session("session_1", "session");
    session.field("title", "Derby").entity("team_1");
    for (const auto &document : {named, legacySlug, unnamed, deleted, session})
        ASSERT_TRUE(runTask(m_documents->upsertDocument(document.build())));

    const std::set<std::string> allTeams{"team_1", "team_2", "team_3", "team_4"};
    ASSERT_TRUE(runUntil([&] { return known.back() == allTeams; }));
    ASSERT_TRUE(runUntil([&] { return lists.back() && lists.back()->size() == 2; }));
    Entity expected;
    expected.id = "team_1";
    expected.name = "Falcons";
    expected.sportSlug = "football";
    expected.sceneContainerTypeConfigs = {
        {"game", {0xff1565c0u, {}, true, "Matches"}},
        {"training", {0xff2e7d32u, {}, true, "Trainings"}},
        {"analysis", {0xffef6c00u, {}, true, "Analyses"}},
    };
    const auto &teams = *lists.back();
    EXPECT_EQ(teams[0], expected);
    EXPECT_EQ(teams[1].id, "team_4");
    EXPECT_EQ(teams[1].sportSlug, "hockey");
    ASSERT_TRUE(falcons && *falcons);
    EXPECT_EQ(**falcons, expected);

    // A late listener gets the latest list at once, from the one query.
    std::optional<Result<std::vector<Entity>>> late;
    auto later = m_repo->watchEntities().listen(
        [&](const Result<std::vector<Entity>> &teams) { late = teams; });
    ASSERT_TRUE(late && *late);
    EXPECT_EQ(late->value(), teams);
}

TEST_F(ServerRepoTest, AReconnectRunsOneSyncPass)
{
    runTask(m_repo->reconnect());
    EXPECT_EQ(m_sync->syncPasses, 1);
}

} // namespace
} // namespace zavro::test
