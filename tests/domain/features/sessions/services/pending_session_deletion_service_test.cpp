/*
 * Drives a service that holds session deletions back for ten seconds before handing them to a
 * commit callback, using manual timers so that no real time passes. The fixture supplies that
 * callback: it logs the ids it is asked to commit, can park at a gate and can answer with a queued
 * failure. A subscription made in the constructor logs the sets of pending ids the service
 * publishes. Tests schedule ids, then cancel, commit or let the delay run out, and compare both
 * logs.
 */
#include "domain/features/sessions/services/pending_session_deletion_service.h"

#include "tests/core/async/gate.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace zavro;
using namespace std::chrono_literals;
using zavro::test::runTask;
using Ids = std::set<std::string>;

namespace {

class PendingSessionDeletionServiceTest : public testing::Test
{
protected:
    PendingSessionDeletionServiceTest()
    {
        // Listening starts before any test body runs, and the current set is delivered at once, so
        // m_published begins with an empty set. That is the leading {} in the expected lists.
        m_subscription =
            m_service.watchPending().listen([this](const Ids &ids) { m_published.push_back(ids); });
    }
    ~PendingSessionDeletionServiceTest() override
    {
        // Runs before the members are destroyed, so a commit still parked at a gate can resume
        // while the fixture's state exists.
        for (auto &gate : m_gates)
            gate->open();
    }

    /// The commit callback: records the request, waits at a gate when the test asked for one,
    /// and answers with the next queued failure, if any.
    QCoro::Task<Result<void>> commitSession(SessionDeletionRequest request)
    {
        m_commits.push_back(request.sessionId);
        if (m_holdCommits) {
            // Gates are held by pointer because several commits can wait at once: growing the
            // vector moves the pointers, while the gates being awaited stay where they are.
            m_gates.push_back(std::make_unique<test::Gate>());
            co_await *m_gates.back();
        }
        if (!m_failures.empty()) {
            // Copied out first, since pop_front destroys the element that front() refers to.
            auto failure = m_failures.front();
            m_failures.pop_front();
            co_return failure;
        }
        co_return Result<void>{};
    }

    // Must stay above m_service, whose initializer reads it; members are built in declaration
    // order.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    PendingSessionDeletionService m_service{
        [this](SessionDeletionRequest request) { return commitSession(std::move(request)); },
        m_timers};
    std::vector<std::string> m_commits;
    std::vector<Ids> m_published;
    std::deque<Failure> m_failures;
    bool m_holdCommits = false;
    std::vector<std::unique_ptr<test::Gate>> m_gates;
    // Declared last and so destroyed first, before the service and the vector its callback appends
    // to.
    Subscription m_subscription;
};

} // namespace

TEST_F(PendingSessionDeletionServiceTest, CancellingWithinTheDelayWritesNothing)
{
    m_service.schedule("team-1", "s1");
    // One millisecond short of the delay, so the entry is still there to cancel. The second cancel
    // finds nothing and returns false, as for an unknown id.
    m_timers->advance(9999ms);
    EXPECT_TRUE(m_service.cancel("s1"));
    EXPECT_FALSE(m_service.cancel("s1"));
    EXPECT_FALSE(m_service.cancel("unknown"));
    m_timers->advance(1min);
    EXPECT_TRUE(m_commits.empty());
    EXPECT_EQ(m_published, (std::vector<Ids>{{}, {"s1"}, {}}));
}

TEST_F(PendingSessionDeletionServiceTest, TheDelayRunsOutTenSecondsAfterTheLastSchedule)
{
    m_service.schedule("team-1", "s1");
    m_timers->advance(6s);
    // Scheduling again at 6 s restarts the delay: the deletion is due at 16 s instead of 10 s.
    // After 15.999 s nothing is committed, and the last millisecond triggers it.
    m_service.schedule("team-1", "s1");
    m_timers->advance(9999ms);
    EXPECT_TRUE(m_commits.empty());
    m_timers->advance(1ms);
    EXPECT_EQ(m_commits, (std::vector<std::string>{"s1"}));
    m_timers->advance(1min);
    EXPECT_EQ(m_commits.size(), 1u);
    // Rescheduling an already pending id publishes nothing new.
    EXPECT_EQ(m_published, (std::vector<Ids>{{}, {"s1"}, {}}));
}

TEST_F(PendingSessionDeletionServiceTest, ACommittingSessionCannotBeCancelledAndStaysPublished)
{
    m_holdCommits = true;
    m_service.schedule("team-1", "s1");
    // The commit runs up to the gate before anyone awaits it, which is why m_commits already holds
    // the id on the next line.
    auto commit = m_service.commit("s1");
    EXPECT_EQ(m_commits, (std::vector<std::string>{"s1"}));
    EXPECT_FALSE(m_service.cancel("s1"));
    // Scheduled again while the first commit runs: a new pending entry, still one published id.
    m_service.schedule("team-1", "s1");
    m_gates[0]->open();
    EXPECT_TRUE(runTask(std::move(commit)).ok());
    EXPECT_EQ(m_published.back(), (Ids{"s1"}));
    EXPECT_TRUE(m_service.cancel("s1"));
    EXPECT_EQ(m_published, (std::vector<Ids>{{}, {"s1"}, {}}));
    // Neither entry may fire now: the first was taken by the explicit commit and the second was
    // cancelled.
    m_timers->advance(1min);
    EXPECT_EQ(m_commits.size(), 1u);
}

TEST_F(PendingSessionDeletionServiceTest, CommitAllRunsEveryPendingDeletionConcurrently)
{
    EXPECT_TRUE(runTask(m_service.commitAll()).ok()); // nothing pending: done at once
    m_holdCommits = true;
    for (const char *id : {"s1", "s2", "s3"})
        m_service.schedule("team-1", id);
    auto all = m_service.commitAll();
    // All three are under way before any of them has finished.
    EXPECT_EQ(m_commits, (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_EQ(m_published.back(), (Ids{"s1", "s2", "s3"}));
    // All three commits have already added their gate, so resuming them does not grow the vector
    // during this loop.
    for (auto &gate : m_gates)
        gate->open();
    EXPECT_TRUE(runTask(std::move(all)).ok());
    EXPECT_EQ(m_published.back(), Ids{});
    m_timers->advance(1min);
    EXPECT_EQ(m_commits.size(), 3u);
}

TEST_F(PendingSessionDeletionServiceTest, AFailedTombstoneIsReportedAndTheSessionShownAgain)
{
    const auto failure = Failure::unknown("disk I/O error");
    m_failures.push_back(failure);
    m_service.schedule("team-1", "s1");
    const auto committed = runTask(m_service.commit("s1"));
    ASSERT_FALSE(committed.ok());
    EXPECT_TRUE(committed.failure().isSameAs(failure));
    EXPECT_EQ(m_published.back(), Ids{});

    // The single queued failure goes to s2, which starts first. s3 is still committed, so one
    // failure does not stop the rest, yet the combined result reports it.
    m_failures.push_back(failure);
    m_service.schedule("team-1", "s2");
    m_service.schedule("team-1", "s3");
    const auto all = runTask(m_service.commitAll());
    ASSERT_FALSE(all.ok());
    EXPECT_TRUE(all.failure().isSameAs(failure));
    EXPECT_EQ(m_commits, (std::vector<std::string>{"s1", "s2", "s3"}));
}

TEST_F(PendingSessionDeletionServiceTest, AThrowingCommitIsReportedAsAFailure)
{
    // With no co_await or co_return this lambda is not a coroutine: it throws during the call
    // itself, before a task exists. The service therefore has to guard the call as well as the
    // awaiting.
    PendingSessionDeletionService service{[](SessionDeletionRequest) -> QCoro::Task<Result<void>> {
                                              throw std::runtime_error(
                                                  "no registered DeleteSessionUseCase");
                                          },
                                          m_timers};
    service.schedule("team-1", "s1");
    const auto committed = runTask(service.commit("s1"));
    ASSERT_FALSE(committed.ok());
    EXPECT_EQ(committed.failure().kind(), FailureKind::Unknown);
}

TEST_F(PendingSessionDeletionServiceTest, DisposalDropsPendingDeletionsAndEndsTheStream)
{
    bool ended = false;
    auto watcher = m_service.watchPending().listen([](const Ids &) {}, {}, [&] { ended = true; });
    m_service.schedule("team-1", "s1");
    runTask(m_service.dispose());
    EXPECT_TRUE(ended);
    m_timers->advance(1min);
    EXPECT_TRUE(m_commits.empty());
    // Disposal has dropped s1, so committing it succeeds without reaching the callback.
    EXPECT_TRUE(runTask(m_service.commit("s1")).ok());
    EXPECT_TRUE(m_commits.empty());
}

TEST_F(PendingSessionDeletionServiceTest, ANewListenerGetsTheCurrentSetFirst)
{
    m_service.schedule("team-1", "s1");
    std::vector<Ids> seen;
    auto late = m_service.watchPending().listen([&](const Ids &ids) { seen.push_back(ids); });
    EXPECT_EQ(seen, (std::vector<Ids>{{"s1"}}));
}
