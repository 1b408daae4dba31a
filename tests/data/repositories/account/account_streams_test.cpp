/*
 * Runs the account session repository against a fake cloud and checks what other parts publish
 * from it: auth state, user id, memberships, the parked account, the membership hint and thumbnail
 * URLs, besides logout and device registration. The fixture signs an account in, a test causes one
 * change, and runUntil pumps the event loop until the expected publication has arrived. Where
 * nothing more may follow, spinFor gives a stray publication or request time to show before the
 * count is checked. The thumbnail tests add a fixed clock and hand-driven timers, so minutes of
 * expiry pass without waiting.
 */
#include "tests/data/repositories/server/server_repo_fixture.h"

#include "data/repositories/account/auth_state_repository_impl.h"
#include "data/repositories/account/parked_account_repository.h"
#include "data/repositories/server/device_registration_repo.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/account_streams.h"
#include "domain/features/account/video_thumbnail_resolver_impl.h"
#include "domain/notifications/notification_service.h"

#include "core/async/timer_source.h"
#include "core/time/iso_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;

/// Lets the event loop run for a while: what must not happen gets its chance to.
void spinFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The 5 ms limits one pass over pending events, so the loop looks at the clock again soon even
    // when events keep coming. A handler that blocks can still overrun the requested time.
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// The auth state, memberships and membership hint over the real account session repository.
class AccountStreamsTest : public ServerRepoTest
{
protected:
    AccountStreamsTest()
    {
        // The deleter does nothing because m_repo keeps ownership; a normal shared pointer would
        // delete the repository a second time. Copies of m_server must therefore not outlive the
        // fixture. The members here are destroyed before those of the base class, so m_repo is
        // still there when they go.
        m_server = std::shared_ptr<ServerRepoImpl>(m_repo.get(), [](ServerRepoImpl *) {});
        m_auth = std::make_shared<AuthStateRepositoryImpl>(m_server);
    }

    std::shared_ptr<ServerRepoImpl> m_server;
    std::shared_ptr<AuthStateRepositoryImpl> m_auth;
};

TEST_F(AccountStreamsTest, TheAuthStatePublishesEachChangedSessionOnceAndDerivesItsStreams)
{
    ASSERT_TRUE(signIn(accountA()));
    // Initialising twice checks that a repeat does no harm: the counts below still show one
    // publication per change.
    runTask(m_auth->init());
    runTask(m_auth->init());
    std::vector<std::optional<AuthState>> states;
    std::vector<std::optional<std::string>> users;
    // The callbacks write to local vectors by reference, so the vectors are declared before the
    // subscriptions and destroyed after them.
    auto s1 =
        m_auth->watch().listen([&](const std::optional<AuthState> &s) { states.push_back(s); });
    auto s2 = m_auth->watchUserId().listen(
        [&](const std::optional<std::string> &u) { users.push_back(u); });
    ASSERT_EQ(states.size(), 1u); // replayed at once
    ASSERT_TRUE(states[0]);
    EXPECT_EQ(states[0]->session.userId, "user_a");

    // The same session read again is no change; new memberships are, but not a new user.
    ASSERT_TRUE(runTask(m_repo->getAuthSession()));
    // The refresh returns the same user with one team added. The state stream must go from one
    // entry to two, while the user id stream stays at one because its derived value has not
    // changed.
    auto withTeam = accountA();
    withTeam.teams = {"team_1"};
    m_cloudAuth.refreshes(withTeam);
    ASSERT_TRUE(runTask(m_repo->reestablishSession()));
    ASSERT_TRUE(runUntil([&] { return states.size() == 2; }));
    EXPECT_EQ(states[1]->session.entityMemberships.size(), 1u);
    EXPECT_EQ(users.size(), 1u);

    WatchEntityMembershipsUseCaseImpl memberships(m_auth);
    std::vector<std::size_t> counts;
    // This listener joins while one membership is held, so its first count is 1. The logout below
    // adds the 0, which gives {1, 0}: signing out is published as an empty list.
    auto s3 = memberships.call().listen(
        [&](const std::vector<EntityMembership> &m) { counts.push_back(m.size()); });
    ASSERT_TRUE(runTask(m_repo->logout()));
    ASSERT_TRUE(runUntil([&] { return users.size() == 2; }));
    EXPECT_EQ(users.back(), std::nullopt);
    EXPECT_FALSE(m_auth->current());
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 0}));
    // Three states are expected by now: the first sign-in, the added team and the sign-out. The
    // extra wait lets a duplicate fourth one surface before the count is checked.
    spinFor(50);
    EXPECT_EQ(states.size(), 3u);
}

TEST_F(AccountStreamsTest, ANewUserSignsInThroughTheUseCaseAndTheParkedAccountFollowsTheStore)
{
    // The store belongs to the fixture, so this pointer only borrows it, again with a deleter that
    // does nothing.
    ParkedAccountRepository parkedAccounts(
        std::shared_ptr<AccountLocalStateStore>(&m_store, [](AccountLocalStateStore *) {}));
    runTask(parkedAccounts.init());
    EXPECT_FALSE(parkedAccounts.current());
    LoginServerUseCase login(m_server);
    m_cloudAuth.signsIn(accountA());
    const auto session = runTask(login({"identity_token", "org_a"}));
    ASSERT_TRUE(session) << session.failure().toString();
    // Sets up the parking case: four changes are unconfirmed when the cloud refuses to refresh the
    // session. The use case still reports success, and the refusal shows as a parked account that
    // carries the count of 4.
    m_sync->unconfirmed = std::int64_t{4};
    m_cloudAuth.refusesRefresh();
    ReestablishServerSessionUseCaseImpl reestablish(m_server);
    EXPECT_TRUE(runTask(reestablish.call()));
    // The parked account is waited for, since it reaches the repository through the store and not
    // through the result of the use case.
    ASSERT_TRUE(runUntil([&] { return parkedAccounts.current().has_value(); }));
    EXPECT_EQ(parkedAccounts.current()->unsyncedChanges, 4);
}

TEST_F(AccountStreamsTest, LogoutSuppressesNoticesClearsTheDownloadsThenEndsTheSession)
{
    ASSERT_TRUE(signIn(accountA()));
    auto notifications = std::make_shared<NotificationService>(
        std::vector<std::shared_ptr<NotificationPresenter>>{});
    notifications->resume();
    std::vector<std::string> steps;
    LogoutDownloadSteps downloads;
    // Reads the stored row at the moment it runs, so the recorded text tells whether the session
    // still existed then. As a coroutine lambda it reaches its captures through the closure, which
    // must stay alive until the task has ended.
    downloads.clearMetadata = [&]() -> QCoro::Task<> {
        steps.push_back(storedRow() ? "clear while signed in" : "clear after sign-out");
        co_return;
    };
    downloads.deleteCachedFiles = [&]() -> QCoro::Task<> {
        steps.push_back("delete files");
        co_return;
    };
    downloads.resetEngine = [&] { steps.push_back("reset"); };
    LogoutServerUseCase logout(m_server, notifications, downloads);
    ASSERT_TRUE(runTask(logout(false)));
    EXPECT_TRUE(notifications->isSuppressed());
    // With false the cached files stay, so only the metadata is cleared and the engine reset. With
    // true, further down, the file deletion comes between those two steps.
    EXPECT_EQ(steps, (std::vector<std::string>{"clear while signed in", "reset"}));
    EXPECT_FALSE(storedRow());

    ASSERT_TRUE(signIn(accountA()));
    steps.clear();
    ASSERT_TRUE(runTask(logout(true)));
    EXPECT_EQ(steps, (std::vector<std::string>{"clear while signed in", "delete files", "reset"}));

    // Community mode signs a stored session out, and asks nobody when there is none.
    StartCommunityModeUseCase community(m_server);
    // The second logout has already ended the session, so the request count taken here must not
    // move.
    const auto before = m_cloud.totalRequests();
    EXPECT_TRUE(runTask(community()));
    EXPECT_EQ(m_cloud.totalRequests(), before);
}

TEST(SessionExpiredNotifier, SignalsCloserThanTheDebounceAreOne)
{
    auto now = std::chrono::steady_clock::time_point{};
    // The clock is passed in as a function, so the debounce sees only the time this test sets and
    // needs no real waiting.
    SessionExpiredNotifier notifier(2s, [&] { return now; });
    int signals = 0;
    auto listening = notifier.expired().listen([&](const SessionExpired &) { ++signals; });
    notifier.signal();
    now += 1500ms;
    notifier.signal();
    EXPECT_EQ(signals, 1);
    // The signals fall at 0, 1.5 and 2.5 s. The second is within 2 s of the first and is
    // swallowed. The third comes only 1 s after the swallowed one but is delivered, so the window
    // runs from the last delivered signal and a swallowed one does not extend it.
    now += 1000ms; // 2.5 s after the first
    notifier.signal();
    EXPECT_EQ(signals, 2);
}

TEST_F(AccountStreamsTest, TheMembershipHintFollowsTheUserAndTheLink)
{
    m_cloud.scriptJson("/api/v1/users/me/membership-summary", 200,
                       R"({"data":{"organizationCount":1,"organizations":[{"id":"o1",)"
                       R"("name":"Club","isAdmin":"true","slug":5}]}})");
    runTask(m_auth->init());
    // Built before anyone is signed in, so the repository has to pick up both the user and the
    // link from later events.
    MembershipHintRepo hints(m_server, m_auth);
    std::vector<std::optional<MembershipHint>> published;
    auto listening = hints.watch().listen(
        [&](const std::optional<MembershipHint> &hint) { published.push_back(hint); });
    ASSERT_TRUE(signIn(accountA()));
    // Signed in before the link is up: the summary comes when the cloud link connects.
    m_sync->connection.add(SyncConnectionState::Connected);
    // The first entry is from before the summary was fetched, the second is the summary itself.
    ASSERT_TRUE(runUntil([&] { return published.size() == 2; }));
    ASSERT_TRUE(published[1]);
    EXPECT_EQ(published[1]->organizationCount, 1);
    ASSERT_EQ(published[1]->organizations.size(), 1u);
    // The answer holds isAdmin as the string "true" and slug as the number 5. A value of the wrong
    // type must not grant admin rights or spoil the whole answer: it reads as false, or as no
    // slug.
    EXPECT_FALSE(published[1]->organizations[0].isAdmin);
    EXPECT_EQ(published[1]->organizations[0].slug, std::nullopt);

    // The same answer without the envelope reads the same.
    m_cloud.scriptJson("/api/v1/users/me/membership-summary", 200,
                       R"({"organizationCount":1,"organizations":[{"id":"o1",)"
                       R"("name":"Club","isAdmin":"true","slug":5}]})");
    const auto bare = runTask(hints.refresh());
    // Two things are checked: that the call succeeded, and that the optional inside it holds a
    // hint.
    ASSERT_TRUE(bare && *bare);
    EXPECT_EQ((*bare)->organizations, published[1]->organizations);

    ASSERT_TRUE(runTask(m_repo->logout()));
    ASSERT_TRUE(runUntil([&] { return !published.back().has_value(); }));
    // Counted after the hint has been withdrawn, so requests made while signed in are already
    // included. The link then goes down first, which makes the second event a real change to
    // connected.
    const auto asked = m_cloud.requestCount("/api/v1/users/me/membership-summary");
    m_sync->connection.add(SyncConnectionState::Disconnected);
    m_sync->connection.add(SyncConnectionState::Connected);
    spinFor(50);
    // Signed out: the link coming up asks nothing.
    EXPECT_EQ(m_cloud.requestCount("/api/v1/users/me/membership-summary"), asked);
}

TEST_F(AccountStreamsTest, EachDeviceRegistrationSendsItsOwnRequestWithTheTokenStoredThen)
{
    m_cloud.script("/api/v1/devices", FakeReply{401});
    // The factory receives the token as an argument and builds a connection from it, which lets
    // the test see which token was stored at the time of a call.
    DeviceRegistrationRepo devices(m_server, [this](std::optional<std::string> token) {
        return ZavroServerConnection::create(m_cloudUrl, &m_globals, std::move(token));
    });
    const auto refused = runTask(devices.registerDevice("secret_1", "Laptop", "node_1"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().kind(), FailureKind::Unauthorized);
    // Nobody is signed in yet, so the factory gets no token and the request must go out without
    // the header.
    EXPECT_FALSE(m_cloud.requests().back().headers.contains("authorization"));

    ASSERT_TRUE(signIn(accountA()));
    m_cloud.script("/api/v1/devices", FakeReply{204});
    ASSERT_TRUE(runTask(devices.registerDevice("secret_1", "Laptop", "node_1")));
    ASSERT_TRUE(runTask(devices.registerDevice("secret_1", "Laptop", "node_1")));
    // One refused call and two identical accepted ones make three requests: a repeated
    // registration is neither cached nor merged.
    EXPECT_EQ(m_cloud.requestCount("/api/v1/devices"), 3);
    EXPECT_EQ(m_cloud.requests().back().headers.at("authorization"), "Bearer cloud_token_a");
    // Compared as raw text, so the order of the keys and the spacing count too.
    EXPECT_EQ(m_cloud.requests().back().body.toStdString(),
              R"({"node_id":"node_1","install_secret":"secret_1","name":"Laptop",)"
              R"("platform":"macos"})");
}

/// The resolver on virtual time, fetching through the real repository from the fake cloud.
class ThumbnailResolverTest : public AccountStreamsTest
{
protected:
    // The order matters: the session and auth state are in place before the resolver is built, so
    // it starts with account A and does not see that sign-in as a switch. EXPECT is used because a
    // fatal gtest assertion returns from the function, which a constructor does not allow.
    ThumbnailResolverTest()
    {
        EXPECT_TRUE(signIn(accountA()));
        runTask(m_auth->init());
        m_resolver = std::make_unique<VideoThumbnailResolverImpl>(m_auth, m_server, m_timers,
                                                                  [this] { return m_now; });
        m_listening = m_resolver->generation().listen([this](std::int64_t g) { m_generation = g; });
    }

    // Has no thumbnail URL of its own and is stored in the cloud, so resolving it needs a fetch.
    static VideoV2 cloudVideo(const std::string &id)
    {
        VideoV2 video;
        video.id = id;
        video.storageState = VideoStorageState::Cloud;
        return video;
    }
    // The expiry is reckoned from m_now and not from the wall clock, so that it agrees with the
    // time the resolver reads. With hold set, the request is counted but its answer waits for
    // releaseHeld.
    void answerThumbnail(const std::string &id, std::chrono::seconds expiresIn, bool hold = false)
    {
        FakeReply reply;
        reply.headers = {{"content-type", "application/json"}};
        reply.body = QByteArray::fromStdString(R"({"url":"https://cdn.test/)" + id +
                                               R"(.jpg","expires_at":")" +
                                               formatIsoTimeUtc(m_now + expiresIn) + "\"}");
        reply.hold = hold;
        m_cloud.script("/api/v1/videos/" + id + "/thumbnail-url", std::move(reply));
    }
    int fetches(const std::string &id)
    {
        return m_cloud.requestCount("/api/v1/videos/" + id + "/thumbnail-url");
    }

    // Stays fixed in these tests; only m_timers is advanced. An expiry of 600 s therefore gives
    // the same delay however often the URL is fetched.
    std::chrono::system_clock::time_point m_now =
        std::chrono::system_clock::time_point{std::chrono::seconds{1893456000}};
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::unique_ptr<VideoThumbnailResolverImpl> m_resolver;
    // Starts at -1 so that a stream that has published nothing can be told from the first
    // generation, 0.
    std::int64_t m_generation = -1;
    // Declared last and so destroyed first, before the resolver and the m_generation its callback
    // writes to.
    Subscription m_listening;
};

TEST_F(ThumbnailResolverTest, TenResolvesBeforeTheAnswerFetchOnceThenTheUrlIsThere)
{
    answerThumbnail("v1", 600s, true);
    VideoV2 own = cloudVideo("v0");
    own.thumbnailUrl = "https://own.test/v0.jpg";
    EXPECT_EQ(m_resolver->resolve(own), "https://own.test/v0.jpg");
    // The answer is held, so all ten calls find the fetch still open. They must share that one
    // request and return nothing at once.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_resolver->resolve(cloudVideo("v1")), std::nullopt);
    ASSERT_TRUE(runUntil([&] { return fetches("v1") == 1; }));
    // A fetch in flight changes nothing a caller could show, so the generation moves only when the
    // URL arrives.
    EXPECT_EQ(m_generation, 0);
    m_cloud.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return m_generation == 1; }));
    EXPECT_EQ(m_resolver->resolve(cloudVideo("v1")), "https://cdn.test/v1.jpg");
    EXPECT_EQ(fetches("v1"), 1);
    EXPECT_EQ(fetches("v0"), 0);
}

TEST_F(ThumbnailResolverTest, AUrlIsReleasedShortlyBeforeItExpiresAndAFailureAfterAMinute)
{
    struct Case
    {
        const char *id;
        std::optional<std::chrono::seconds> expiresIn; // none: the fetch fails
        std::chrono::milliseconds releasedAfter;
    };
    // The delays fit an expiry less 30 s with a floor of 1 s: 600 s gives 570 s, while 20 s would
    // give -10 s and becomes 1 s. A failed fetch is held for 60 s, so a broken thumbnail is not
    // asked for on every resolve.
    const Case cases[] = {
        {"v_long", 600s, 570s},
        {"v_short", 20s, 1s},
        {"v_broken", std::nullopt, 60s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        if (c.expiresIn)
            answerThumbnail(c.id, *c.expiresIn);
        else
            m_cloud.script(std::string("/api/v1/videos/") + c.id + "/thumbnail-url",
                           FakeReply{500});
        // A good URL bumps the generation when it arrives; a failure does not.
        const auto before = m_generation;
        m_resolver->resolve(cloudVideo(c.id));
        ASSERT_TRUE(runUntil([&] { return fetches(c.id) == 1; }));
        ASSERT_TRUE(runUntil([&] { return m_generation == before + (c.expiresIn ? 1 : 0); }));
        // For a failure the condition above is true from the start and waits for nothing. This
        // pause lets the answer be handled and its timer set before virtual time moves.
        spinFor(50);
        m_timers->advance(c.releasedAfter - 1ms);
        // Read after the first advance because the v_short URL, fetched again at the end of its
        // case, runs out during the v_broken one. A release that came too early would be counted
        // here as well, and the check after the last millisecond would fail.
        const auto held = m_generation;
        m_timers->advance(1ms);
        EXPECT_EQ(m_generation, held + 1);
        m_resolver->resolve(cloudVideo(c.id));
        ASSERT_TRUE(runUntil([&] { return fetches(c.id) == 2; }));
        // Let the fetch again settle before the next case counts generations.
        if (c.expiresIn)
            ASSERT_TRUE(runUntil([&] { return m_generation == held + 2; }));
        else
            spinFor(50);
    }
}

TEST_F(ThumbnailResolverTest, AnAccountSwitchDropsEveryUrlAndLateAnswers)
{
    answerThumbnail("v1", 600s);
    m_resolver->resolve(cloudVideo("v1"));
    ASSERT_TRUE(runUntil([&] { return m_generation == 1; }));
    // The second answer is held so that the account switch happens while its request is open.
    answerThumbnail("v2", 600s, true);
    m_resolver->resolve(cloudVideo("v2"));
    ASSERT_TRUE(runUntil([&] { return fetches("v2") == 1; }));
    ASSERT_TRUE(signIn(accountB()));
    ASSERT_TRUE(runUntil([&] { return m_generation == 2; }));
    m_cloud.releaseHeld();
    spinFor(50);
    // The switch itself made generation 2. Account A's late answer for v2 must not make a third,
    // nor leave a URL behind for account B.
    EXPECT_EQ(m_generation, 2);
    answerThumbnail("v1", 600s, true);
    EXPECT_EQ(m_resolver->resolve(cloudVideo("v1")), std::nullopt);
    EXPECT_EQ(m_resolver->resolve(cloudVideo("v2")), std::nullopt);
}

} // namespace
} // namespace zavro::test
