/*
 * Checks that callers asking for one key share a single fetch, each through a lease of its own,
 * and that one holder leaving does not cancel it for the others. ScriptedFetches stands in for the
 * network: a fetch started by the pool adds a record with its cancel token and an answer, and
 * stays suspended until the test completes that answer. A test therefore acquires leases first,
 * then settles, cancels or releases, and reads the outcome through each lease's result().
 */
#include "data/services/media_server/v2/shared_segment_fetch_pool.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

using Pool = SharedSegmentFetchPool<bool>;

/// Fetches that the test settles, one record per started fetch, kept in shared state so a fetch
/// that runs on after the test touches nothing dead.
struct ScriptedFetches
{
    struct Started
    {
        std::shared_ptr<HttpCancelToken> cancellation;
        std::shared_ptr<SharedOutcome<Result<bool>>> answer =
            std::make_shared<SharedOutcome<Result<bool>>>();
        int cancelCallbacks = 0;
    };
    using List = std::vector<std::shared_ptr<Started>>;
    // Shared, because function() hands a copy of this pointer to the pool and a fetch may outlive
    // the struct. It must be declared before started, which is a reference into it.
    std::shared_ptr<List> state = std::make_shared<List>();
    List &started = *state;

    // Static, with both parameters by value: they are kept in the coroutine frame, so a suspended
    // fetch does not reach back to a struct or a closure that may be gone.
    static QCoro::Task<Result<bool>> fetch(std::shared_ptr<List> list,
                                           std::shared_ptr<HttpCancelToken> cancellation)
    {
        auto record = std::make_shared<Started>();
        record->cancellation = cancellation;
        // Weak: the record holds the cancellation, which keeps its callbacks until it fires.
        cancellation->onCancel([weak = std::weak_ptr(record)] {
            if (const auto held = weak.lock())
                ++held->cancelCallbacks;
        });
        list->push_back(record);
        co_return co_await SharedOutcome<Result<bool>>::wait(record->answer);
    }
    Pool::Fetch function()
    {
        return [list = state](std::shared_ptr<HttpCancelToken> cancellation) {
            return fetch(list, std::move(cancellation));
        };
    }
    // Completes every answer so that fetches still suspended can finish. Answers that a test has
    // already settled are completed a second time here.
    ~ScriptedFetches()
    {
        for (const auto &record : started)
            record->answer->complete(Failure::cancelled("test over"));
    }
};

QCoro::Task<bool> allow()
{
    co_return true;
}

QCoro::Task<bool> refuse()
{
    co_return false;
}

std::shared_ptr<Pool::Lease> acquire(Pool &pool, const std::string &key, Pool::Fetch fetch,
                                     bool allowed = true)
{
    return runTask(pool.acquire(allowed ? Pool::Authorize(allow) : Pool::Authorize(refuse), key,
                                std::move(fetch)));
}

QCoro::Task<Result<bool>> settledAtOnce()
{
    co_return true;
}

// Sets the flag only after quiesce() has finished, so a test can see whether the pool is still
// waiting. Both pointers must stay valid until then.
QCoro::Task<> quiesceInto(Pool *pool, bool *done)
{
    co_await pool->quiesce();
    *done = true;
}

bool isCancelled(const Result<bool> &result)
{
    return !result.ok() && isV2RequestCancelled(result.failure());
}

} // namespace

TEST(HttpCancelToken, RunsEachCallbackOnceAndLateOnesAtOnce)
{
    HttpCancelToken cancellation;
    std::vector<int> ran;
    cancellation.onCancel([&] { ran.push_back(1); });
    cancellation.onCancel([&] { ran.push_back(2); });
    cancellation.cancel();
    cancellation.cancel();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // Registered after the cancel, so it has to run inside onCancel itself; a late listener would
    // otherwise never hear of the cancellation.
    cancellation.onCancel([&] { ran.push_back(3); });
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(cancellation.isCancelled());
}

TEST(SharedSegmentFetchPool, TwoCallersOfOneKeyShareOneFetch)
{
    ScriptedFetches fetches;
    Pool pool;
    const auto first = acquire(pool, "k", fetches.function());
    const auto second = acquire(pool, "k", fetches.function());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->id(), first->id() + 1);
    ASSERT_EQ(fetches.started.size(), 1u);
    fetches.started[0]->answer->complete(true);
    EXPECT_TRUE(runTask(first->result()).value());
    EXPECT_TRUE(runTask(second->result()).value());
    first->release();
    second->release();
    EXPECT_EQ(fetches.started[0]->cancelCallbacks, 0); // settled: releasing cancels nothing
    EXPECT_EQ(pool.liveCount(), 0u);
}

TEST(SharedSegmentFetchPool, OneHolderCancellingLeavesTheFetchToTheOther)
{
    ScriptedFetches fetches;
    Pool pool;
    const auto first = acquire(pool, "k", fetches.function());
    const auto second = acquire(pool, "k", fetches.function());
    // Settles only this holder's result. The fetch's own token stays unset because second still
    // holds the entry.
    first->cancel();
    EXPECT_TRUE(isCancelled(runTask(first->result())));
    EXPECT_FALSE(fetches.started[0]->cancellation->isCancelled());
    fetches.started[0]->answer->complete(true);
    EXPECT_TRUE(runTask(second->result()).value());
}

TEST(SharedSegmentFetchPool, WhenEveryHolderLeavesTheFetchIsCancelledAndTheKeyStartsAfresh)
{
    ScriptedFetches fetches;
    Pool pool;
    auto first = acquire(pool, "k", fetches.function());
    const auto second = acquire(pool, "k", fetches.function());
    first->cancel();
    first.reset(); // dropping a released lease changes nothing
    second->release();
    ASSERT_EQ(fetches.started.size(), 1u);
    EXPECT_TRUE(fetches.started[0]->cancellation->isCancelled());
    EXPECT_EQ(fetches.started[0]->cancelCallbacks, 1);

    // The cancelled fetch still winds down; a new caller gets a fetch of its own meanwhile.
    const auto third = acquire(pool, "k", fetches.function());
    ASSERT_EQ(fetches.started.size(), 2u);
    // Two are live under one key: the cancelled fetch, whose answer is still open, and the new
    // one.
    EXPECT_EQ(pool.liveCount(), 2u);

    bool quiesced = false;
    // quiesce() cancels the third caller at once but waits for both fetches. The two answers are
    // therefore completed one by one, with the flag still false after the first.
    auto running = quiesceInto(&pool, &quiesced);
    EXPECT_TRUE(isCancelled(runTask(third->result())));
    EXPECT_TRUE(fetches.started[1]->cancellation->isCancelled());
    fetches.started[0]->answer->complete(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(quiesced);
    fetches.started[1]->answer->complete(false);
    EXPECT_TRUE(runUntil([&] { return quiesced; }));
    EXPECT_EQ(pool.liveCount(), 0u);
}

TEST(SharedSegmentFetchPool, ARefusedCallerCreatesNothing)
{
    ScriptedFetches fetches;
    Pool pool;
    EXPECT_EQ(acquire(pool, "k", fetches.function(), false), nullptr);
    EXPECT_TRUE(fetches.started.empty());
    EXPECT_EQ(acquire(pool, "k", fetches.function())->id(), 1);
}

TEST(SharedSegmentFetchPool, AFetchThatThrowsOrSettlesAtOnceReachesItsCaller)
{
    Pool pool;
    int calls = 0;
    // The exception leaves the coroutine before it ever suspends. It must reach the caller as a
    // failed result that is not taken for a cancellation.
    const Pool::Fetch throwing =
        [&calls](std::shared_ptr<HttpCancelToken>) -> QCoro::Task<Result<bool>> {
        ++calls;
        throw std::runtime_error("no socket");
    };
    const auto failed = acquire(pool, "k", throwing);
    const auto result = runTask(failed->result());
    ASSERT_FALSE(result.ok());
    EXPECT_FALSE(isV2RequestCancelled(result.failure()));
    EXPECT_EQ(pool.liveCount(), 0u);
    (void)acquire(pool, "k", throwing); // the failed entry is gone: a new fetch
    EXPECT_EQ(calls, 2);

    // This fetch is finished before the pool gets its task back, so the result must be kept for a
    // caller that asks later.
    const Pool::Fetch immediate = [](std::shared_ptr<HttpCancelToken>) { return settledAtOnce(); };
    EXPECT_TRUE(runTask(acquire(pool, "now", immediate)->result()).value());
}

TEST(SharedSegmentFetchPool, CancelAllFailsEveryWaitingHolderAndStopsEveryFetchOnce)
{
    ScriptedFetches fetches;
    Pool pool;
    const std::vector<std::shared_ptr<Pool::Lease>> leases = {
        acquire(pool, "a", fetches.function()),
        acquire(pool, "a", fetches.function()),
        acquire(pool, "b", fetches.function()),
    };
    // Three leases on two keys give two fetches. Each waiting lease fails, yet the fetch for "a"
    // is cancelled once, not once per holder.
    pool.cancelAll();
    for (const auto &lease : leases)
        EXPECT_TRUE(isCancelled(runTask(lease->result())));
    ASSERT_EQ(fetches.started.size(), 2u);
    for (const auto &fetch : fetches.started)
        EXPECT_EQ(fetch->cancelCallbacks, 1);
    // A late answer of a cancelled fetch reaches no holder.
    fetches.started[0]->answer->complete(true);
    EXPECT_TRUE(isCancelled(runTask(leases[0]->result())));
}
