/*
 * Checks, on a clock moved by hand, when the membership token is fetched anew and in which order
 * the work around it runs. The coordinator gets its timers and its time of day from the same
 * manual source, so one advance moves the debounce and the age of the token together. The fakes
 * write each operation to m_steps, and m_gate can hold a refresh open to test what arrives
 * meanwhile. The last test covers the refresher, which turns growing counts of refused changes
 * into such requests.
 */
#include "app/features/membership/membership_refresh_coordinator.h"
#include "app/features/membership/permission_rejection_refresher.h"

#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_server_repo.h"
#include "tests/support/run_task.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/log/log_hub.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

// A fixed start makes a token's age depend on the advances alone.
const system_clock::time_point refreshStartTime = system_clock::time_point(1'900'000'000s);

ServerAuthSession membershipSessionWith(std::string token)
{
    ServerAuthSession session;
    session.token = std::move(token);
    session.userId = "u1";
    return session;
}

class MembershipRefreshCoordinatorTest : public ::testing::Test
{
protected:
    MembershipRefreshCoordinatorTest()
    {
        // Signed in from the start, because requests are ignored without a session.
        m_auth->setSession(membershipSessionWith("token-0"));
        // By default a refresh stores a rotated token, as the real session layer does.
        m_server->reestablish = [this]() -> QCoro::Task<Result<std::optional<ServerAuthSession>>> {
            // Noted before the gate, so a held refresh already counts as begun.
            m_steps.push_back("reestablish");
            if (m_gate) {
                // release() empties m_gate before completing it, so the suspended coroutine keeps
                // a pointer of its own.
                auto gate = m_gate;
                co_await SharedOutcome<bool>::wait(gate);
            }
            // Succeeds with the session already stored, which means a refresh that brought no new
            // token.
            if (m_unchanged)
                co_return m_auth->current() ? std::optional(m_auth->current()->session)
                                            : std::nullopt;
            // The first refresh replaces token-0 with token-1, the next one stores token-2.
            auto session = membershipSessionWith("token-" + std::to_string(++m_rotations));
            m_auth->setSession(session);
            co_return std::optional(session);
        };
        MembershipRefreshCoordinator::Operations operations;
        operations.deleteAllMedia = [this]() -> Result<void> {
            // Noted before the failure, so a failed deletion still appears among the steps.
            m_steps.push_back("delete media");
            if (m_mediaFails)
                return Failure::unknown("disk gone");
            return {};
        };
        operations.refreshRosterSlots = [this]() -> QCoro::Task<> {
            m_steps.push_back("roster");
            co_return;
        };
        // The clock holds its own shared pointer to the timers and does not depend on the
        // fixture's member.
        m_coordinator = std::make_unique<MembershipRefreshCoordinator>(
            m_auth, m_server, std::move(operations), m_timers,
            [timers = m_timers] { return refreshStartTime + timers->elapsed(); });
        m_logs = LogHub::instance().records().listen([this](const LogRecord &record) {
            if (record.key == "MembershipRefreshCoordinator")
                m_logLines.push_back(record.message);
        });
    }
    ~MembershipRefreshCoordinatorTest() override
    {
        // A test that stops early may leave a refresh suspended; it is let go while the
        // coordinator still exists.
        release();
        m_coordinator.reset();
    }
    /// Lets a held refresh finish, and its waiters resume.
    void release()
    {
        if (!m_gate)
            return;
        // Cleared first, so that a follow-up refresh does not wait at the same gate.
        auto gate = std::exchange(m_gate, nullptr);
        gate->complete(true);
        // Waiters resume through the event loop, and one may wake the next, so several rounds are
        // needed.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    int refreshes() const { return m_server->reestablishCalls(); }
    bool logged(const std::string &line) const
    {
        return std::find(m_logLines.begin(), m_logLines.end(), line) != m_logLines.end();
    }

    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<FakeServerRepo> m_server = std::make_shared<FakeServerRepo>();
    // While this is null, a refresh does not wait.
    std::shared_ptr<SharedOutcome<bool>> m_gate;
    bool m_unchanged = false;
    bool m_mediaFails = false;
    int m_rotations = 0;
    std::vector<std::string> m_steps;
    std::vector<std::string> m_logLines;
    Subscription m_logs;
    std::unique_ptr<MembershipRefreshCoordinator> m_coordinator;
};

TEST_F(MembershipRefreshCoordinatorTest, RequestsWithinTheDebounceRunOneRefreshWithTheLastReason)
{
    m_coordinator->refreshNow("reverb_membership_added");
    m_timers->advance(100ms);
    m_coordinator->refreshNow("sync_write_forbidden");
    m_timers->advance(100ms);
    m_coordinator->refreshNow("reverb_membership_updated");
    // Each request restarts the 250 ms window. They come at 0, 100 and 200 ms, so the refresh is
    // due at 450 ms, and this stops at 449.
    m_timers->advance(249ms);
    EXPECT_EQ(refreshes(), 0);
    m_timers->advance(1ms);
    EXPECT_EQ(refreshes(), 1);
    EXPECT_TRUE(logged("reverb_membership_updated received — refreshing membership JWT"));
    EXPECT_FALSE(logged("reverb_membership_added received — refreshing membership JWT"));
    EXPECT_EQ(m_steps, (std::vector<std::string>{"reestablish", "roster"}));
    // Shows that the two replaced requests left no timer behind.
    m_timers->advance(10s);
    EXPECT_EQ(refreshes(), 1);
}

TEST_F(MembershipRefreshCoordinatorTest, RequestsDuringARefreshCollapseIntoOneFollowUp)
{
    m_gate = std::make_shared<SharedOutcome<bool>>();
    m_coordinator->refreshNow("reverb_membership_added");
    // The debounce ends and the first refresh starts, then hangs at the gate.
    m_timers->advance(250ms);
    ASSERT_EQ(refreshes(), 1);
    m_coordinator->refreshNow("reverb_membership_updated");
    m_timers->advance(250ms);
    m_coordinator->refreshNow("sync_write_forbidden");
    m_timers->advance(250ms);
    // Both later requests have outlasted their own debounce, yet neither starts a refresh beside
    // the running one.
    EXPECT_EQ(refreshes(), 1);

    release();
    m_timers->advance(250ms);
    EXPECT_EQ(refreshes(), 2);
    // The follow-up runs under a reason of its own, not under that of either request it stands
    // for.
    EXPECT_TRUE(logged("membership_changed_after_inflight received — refreshing membership JWT"));
    m_timers->advance(10s);
    EXPECT_EQ(refreshes(), 2);
}

TEST_F(MembershipRefreshCoordinatorTest, OnlyARemovalDeletesTheMediaFirstAndALaterReasonKeepsIt)
{
    m_coordinator->refreshNow("reverb_membership_added");
    m_timers->advance(250ms);
    EXPECT_EQ(m_steps, (std::vector<std::string>{"reestablish", "roster"}));

    m_steps.clear();
    m_coordinator->refreshNow("reverb_membership_removed");
    m_timers->advance(250ms);
    // The media go before the new token is fetched.
    EXPECT_EQ(m_steps, (std::vector<std::string>{"delete media", "reestablish", "roster"}));

    // A removal replaced by a later request in the same window still deletes, once.
    m_steps.clear();
    m_coordinator->refreshNow("reverb_membership_removed");
    m_timers->advance(100ms);
    m_coordinator->refreshNow("reverb_membership_updated");
    // The update at 100 ms restarts the window, so the refresh runs at 350 ms. Its reason is the
    // update, but the pending deletion is remembered.
    m_timers->advance(250ms);
    EXPECT_EQ(m_steps, (std::vector<std::string>{"delete media", "reestablish", "roster"}));
    m_steps.clear();
    m_coordinator->refreshNow("reverb_membership_updated");
    m_timers->advance(250ms);
    // The remembered deletion was used up by the refresh before.
    EXPECT_EQ(m_steps, (std::vector<std::string>{"reestablish", "roster"}));

    // A failed deletion is logged and the refresh goes on.
    m_steps.clear();
    m_mediaFails = true;
    m_coordinator->refreshNow("reverb_membership_removed");
    m_timers->advance(250ms);
    EXPECT_EQ(m_steps, (std::vector<std::string>{"delete media", "reestablish", "roster"}));
    EXPECT_TRUE(logged("protected media cleanup failed"));
}

TEST_F(MembershipRefreshCoordinatorTest, AReconnectCatchesUpOnlyWhenTheLastNewTokenIsOlderThan30s)
{
    m_coordinator->refreshNow("reverb_membership_added");
    m_timers->advance(250ms);
    ASSERT_EQ(refreshes(), 1);

    // The token is about 10 s old at this reconnect, below the limit of 30 s.
    m_timers->advance(10s);
    m_coordinator->refreshAfterReconnect("reverb_user_channel_resubscribed");
    m_timers->advance(250ms);
    EXPECT_EQ(refreshes(), 1);
    EXPECT_TRUE(logged("reverb_user_channel_resubscribed — the JWT was just refreshed, nothing to "
                       "catch up"));

    // Now it is about 40 s old, so the reconnect refreshes.
    m_timers->advance(30s);
    m_coordinator->refreshAfterReconnect("reverb_user_channel_resubscribed");
    m_timers->advance(250ms);
    EXPECT_EQ(refreshes(), 2);

    // A refresh that left the token as it was fetched no new rights: no skip after it.
    m_unchanged = true;
    m_timers->advance(40s);
    m_coordinator->refreshNow("reverb_membership_updated");
    m_timers->advance(250ms);
    ASSERT_EQ(refreshes(), 3);
    EXPECT_EQ(m_steps.back(), "reestablish"); // no roster refresh either
    // The third refresh ran 10 s ago but brought no new token. What counts is the second one, more
    // than 50 s back, so the reconnect is not skipped.
    m_timers->advance(10s);
    m_coordinator->refreshAfterReconnect("refused_changes_on_reconnect");
    m_timers->advance(250ms);
    EXPECT_EQ(refreshes(), 4);

    // A request waiting out its debounce is not doubled by a reconnect.
    m_coordinator->refreshNow("reverb_membership_added");
    m_coordinator->refreshAfterReconnect("reverb_user_channel_resubscribed");
    m_timers->advance(250ms);
    // One more, not two: the reconnect joined the request already waiting.
    EXPECT_EQ(refreshes(), 5);
    EXPECT_TRUE(logged("reverb_membership_added received — refreshing membership JWT"));
}

TEST_F(MembershipRefreshCoordinatorTest, AnImmediateRefreshWaitsForTheRunningOneAndThenRunsItsOwn)
{
    m_gate = std::make_shared<SharedOutcome<bool>>();
    m_coordinator->refreshNow("reverb_membership_added");
    m_timers->advance(250ms);
    ASSERT_EQ(refreshes(), 1);
    bool done = false;
    // The lambda captures nothing and takes pointers as parameters. Parameters are copied into the
    // coroutine frame, whereas captures would vanish with the temporary lambda at the end of this
    // statement.
    auto waiting = [](MembershipRefreshCoordinator *coordinator, bool *done) -> QCoro::Task<> {
        co_await coordinator->refreshImmediately("invitation_accepted");
        *done = true;
    }(m_coordinator.get(), &done);
    // Gives the waiting task a chance to finish too early, which the next check would notice.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    release();
    runTask(std::move(waiting));
    EXPECT_TRUE(done);
    // The running refresh began before this request, so its result is not taken as the answer; a
    // second one follows, without the clock being advanced.
    EXPECT_EQ(refreshes(), 2);
    EXPECT_TRUE(logged("invitation_accepted received — refreshing membership JWT"));
}

TEST_F(MembershipRefreshCoordinatorTest, WhileSignedOutEveryRequestIsIgnored)
{
    m_auth->setSession(std::nullopt);
    m_coordinator->refreshNow("reverb_membership_removed");
    m_coordinator->refreshAfterReconnect("reverb_user_channel_resubscribed");
    runTask(m_coordinator->refreshImmediately("invitation_accepted"));
    m_timers->advance(10s);
    EXPECT_EQ(refreshes(), 0);
    // Even the removal deletes no media while nobody is signed in.
    EXPECT_TRUE(m_steps.empty());

    // A timer armed while signed in starts nothing once the user signed out.
    m_auth->setSession(membershipSessionWith("token-0"));
    m_coordinator->refreshNow("reverb_membership_added");
    m_auth->setSession(std::nullopt);
    // The session is looked at again when the timer fires, not just when the request comes in.
    m_timers->advance(250ms);
    EXPECT_EQ(refreshes(), 0);
}

// Keeps the two callbacks apart, so a test can tell which way a reason went.
struct RefresherCalls
{
    std::vector<std::string> now;
    std::vector<std::string> afterReconnect;
};

RejectedLocalDocument membershipRefused(std::string id, std::int64_t changes)
{
    RejectedLocalDocument document;
    document.documentId = std::move(id);
    document.documentType = "scene";
    document.reason = "sync_write_forbidden";
    document.rejectedChanges = changes;
    return document;
}

TEST(PermissionRejectionRefresher, AsksOnlyWhenRefusedChangesGrowAfterTheFirstList)
{
    // A BehaviorSubject hands its current value to a new listener, so the refresher first sees a
    // total of 4 + 3 = 7 and takes it as its baseline.
    BehaviorSubject<std::vector<RejectedLocalDocument>> rejections(
        std::vector{membershipRefused("a", 4), membershipRefused("b", 3)});
    StreamController<std::string> requests;
    RefresherCalls calls;
    std::vector<std::string> logs;
    auto watch = LogHub::instance().records().listen([&logs](const LogRecord &record) {
        if (record.key == "PermissionRejectionRefresher")
            logs.push_back(record.message);
    });
    PermissionRejectionRefresher refresher(
        [&calls](std::string reason) { calls.afterReconnect.push_back(std::move(reason)); },
        [&calls](std::string reason) { calls.now.push_back(std::move(reason)); }, requests.stream(),
        rejections.stream());
    refresher.start();
    // A second start must not subscribe again, or each growth would be reported twice.
    refresher.start();
    EXPECT_TRUE(calls.now.empty());

    // The total rises from 7 to 4 + 3 + 2 = 9, hence the 2 changes in the message.
    rejections.add(
        {membershipRefused("a", 4), membershipRefused("b", 3), membershipRefused("c", 2)});
    EXPECT_EQ(calls.now, std::vector<std::string>{"sync_write_forbidden"});
    EXPECT_NE(std::find(logs.begin(), logs.end(),
                        "peer refused 2 own change(s) for missing permission — refreshing the JWT"),
              logs.end());
    // A discarded document lowers the total; the next growth counts from there.
    rejections.add({membershipRefused("a", 4)});
    EXPECT_EQ(calls.now.size(), 1u);
    // 6 is below the earlier 9 but above the last total of 4, so it counts as growth.
    rejections.add({membershipRefused("a", 6)});
    EXPECT_EQ(calls.now.size(), 2u);

    // The reason decides the way: this one goes to the reconnect callback, which may skip a token
    // that is still new, the other one to the immediate callback.
    requests.add("refused_changes_on_reconnect");
    requests.add("sync_write_forbidden_while_token_grants");
    EXPECT_EQ(calls.afterReconnect, std::vector<std::string>{"refused_changes_on_reconnect"});
    EXPECT_EQ(calls.now.back(), "sync_write_forbidden_while_token_grants");
    EXPECT_EQ(calls.now.size(), 3u);
}

} // namespace
} // namespace zavro::test
