/*
 * Tests latestAsyncMap, which runs an asynchronous completion for each stream value and drops a
 * result once a newer value has overtaken it. HeldCompletions keeps the completions pending, so a
 * test can finish them out of order without timers. Values go in through a StreamController, and
 * results or errors come out at the listener.
 */
#include "data/services/zavro_db/latest_async_map.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <map>

using namespace zavro;
using zavro::test::runUntil;

namespace {

// Completions that end only when the test releases them, in any order it chooses.
class HeldCompletions
{
public:
    std::function<QCoro::Task<Result<int>>(int)> completion()
    {
        // The returned function captures this, so the object must outlive the subscription; the
        // tests declare it first.
        return [this](int value) { return complete(value, gate(value).future()); };
    }
    void release(int value, Result<int> result)
    {
        gate(value).addResult(std::move(result));
        gate(value).finish();
    }

private:
    // The future is passed by value, so the suspended coroutine keeps its own handle and doesn't
    // reach back into the maps.
    static QCoro::Task<Result<int>> complete(int, QFuture<Result<int>> released)
    {
        co_return co_await released;
    }
    QPromise<Result<int>> &gate(int value)
    {
        auto &promise = m_gates[value];
        // Either side may ask for a value's gate first, so the promise is created and started on
        // first use, and just once. A release that comes before the completion is requested is
        // therefore kept.
        if (!m_started[value]) {
            promise.start();
            m_started[value] = true;
        }
        return promise;
    }
    std::map<int, QPromise<Result<int>>> m_gates;
    std::map<int, bool> m_started;
};

TEST(LatestAsyncMap, ACompletionOvertakenByANewerValueIsDropped)
{
    StreamController<int> source;
    HeldCompletions held;
    std::vector<int> seen;
    auto subscription =
        latestAsyncMap(source.stream(), held.completion()).listen([&](const int &value) {
            seen.push_back(value);
        });
    source.add(1);
    source.add(2);
    held.release(2, 20);
    ASSERT_TRUE(runUntil([&] { return seen.size() == 1; }));
    // The late result 10 must not arrive, but absence can't be waited for. Value 3 serves as a
    // marker: once 30 is in, seen must be exactly 20, 30.
    held.release(1, 10);
    source.add(3);
    held.release(3, 30);
    ASSERT_TRUE(runUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<int>{20, 30}));
}

TEST(LatestAsyncMap, AFailedCompletionArrivesAsAStreamError)
{
    StreamController<int> source;
    HeldCompletions held;
    std::optional<Failure> failure;
    auto subscription = latestAsyncMap(source.stream(), held.completion())
                            .listen([](const int &) {},
                                    [&](std::exception_ptr error) {
                                        // The stream carries errors as exception_ptr; rethrowing
                                        // is how the Failure inside is reached.
                                        try {
                                            std::rethrow_exception(error);
                                        } catch (const FailureException &e) {
                                            failure = e.failure();
                                        }
                                    });
    source.add(1);
    held.release(1, Failure::notFound("gone"));
    ASSERT_TRUE(runUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(failure->kind(), FailureKind::NotFound);
}

} // namespace
