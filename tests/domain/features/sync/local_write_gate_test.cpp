#include "domain/features/sync/local_write_gate.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>
#include <stdexcept>

using namespace zavro;

namespace {

/// A point a body waits at until the test opens it; opening resumes the body in the test's call.
struct Latch
{
    std::coroutine_handle<> waiting;
    bool open = false;

    // The awaiter refers to the latch: an awaitable may be copied on its way to the coroutine.
    struct Awaiter
    {
        Latch *latch;
        bool await_ready() const noexcept { return latch->open; }
        void await_suspend(std::coroutine_handle<> handle) { latch->waiting = handle; }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }

    void release()
    {
        open = true;
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

QCoro::Task<int> waitThenAnswer(std::shared_ptr<Latch> latch, int answer, bool throws)
{
    co_await latch->wait();
    if (throws)
        throw std::runtime_error("write failed");
    co_return answer;
}

QCoro::Task<> guarded(LocalWriteGate &gate, std::shared_ptr<Latch> latch, int answer, bool throws,
                      std::shared_ptr<int> got, std::shared_ptr<bool> threw)
{
    // Named: GCC 12 destroys a temporary argument inside a co_await expression twice.
    auto body = [latch, answer, throws] { return waitThenAnswer(latch, answer, throws); };
    try {
        *got = co_await gate.guard(body);
    } catch (const std::runtime_error &) {
        *threw = true;
    }
}

QCoro::Task<> markWhenIdle(LocalWriteGate &gate, std::shared_ptr<bool> idle)
{
    co_await gate.waitForIdle();
    *idle = true;
}

} // namespace

TEST(LocalWriteGate, WaitingForIdleEndsWhenTheLastWriteFinishesOrFails)
{
    LocalWriteGate gate;
    auto idleAtOnce = std::make_shared<bool>(false);
    auto quiet = markWhenIdle(gate, idleAtOnce);
    EXPECT_TRUE(*idleAtOnce); // nothing in flight: at once

    auto first = std::make_shared<Latch>();
    auto second = std::make_shared<Latch>();
    auto got = std::make_shared<int>(0);
    auto threw = std::make_shared<bool>(false);
    auto unused = std::make_shared<int>(0);
    auto notThrown = std::make_shared<bool>(false);
    // Arguments are named: GCC 12 destroys temporaries passed to a coroutine twice.
    auto writeA = guarded(gate, first, 7, false, got, notThrown);
    auto writeB = guarded(gate, second, 0, true, unused, threw);
    EXPECT_EQ(gate.inFlight(), 2u);

    auto idle = std::make_shared<bool>(false);
    auto waiter = markWhenIdle(gate, idle);
    EXPECT_FALSE(*idle);

    first->release();
    EXPECT_EQ(*got, 7); // the body's value is passed on
    EXPECT_EQ(gate.inFlight(), 1u);
    EXPECT_FALSE(*idle);

    second->release();
    EXPECT_TRUE(*threw); // the failure is passed on, and still lowers the count
    EXPECT_EQ(gate.inFlight(), 0u);
    EXPECT_TRUE(*idle);
}

TEST(LocalWriteGate, AWriteStartedAfterIdleIsCountedAfresh)
{
    LocalWriteGate gate;
    auto latch = std::make_shared<Latch>();
    auto got = std::make_shared<int>(0);
    auto threw = std::make_shared<bool>(false);
    auto write = guarded(gate, latch, 1, false, got, threw);
    latch->release();
    EXPECT_EQ(gate.inFlight(), 0u);

    auto next = std::make_shared<Latch>();
    auto again = guarded(gate, next, 2, false, got, threw);
    auto idle = std::make_shared<bool>(false);
    auto waiter = markWhenIdle(gate, idle);
    EXPECT_FALSE(*idle);
    next->release();
    EXPECT_TRUE(*idle);
}
