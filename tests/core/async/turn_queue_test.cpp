/*
 * Sends coroutines through one TurnQueue and checks a shared log to see that they enter one at a
 * time, in the order they asked. A step takes its pass, then waits at its own gate, so a test lets
 * it leave by opening that gate and draining the event loop.
 */
#include "core/async/turn_queue.h"

#include "tests/core/async/gate.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace zavro;
using zavro::test::Gate;

namespace {

QCoro::Task<> step(TurnQueue &line, Gate &gate, std::string name, std::vector<std::string> &log,
                   bool fails = false)
{
    // The pass is a local, so it is given up when the step ends, whether by return or by throw.
    auto pass = co_await line.enter();
    log.push_back(name + " in");
    co_await gate;
    log.push_back(name + " out");
    if (fails)
        throw std::runtime_error(name + " failed");
}

/// A waiter that may enter resumes from the event loop.
void drain()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

QCoro::Task<> swallow(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &) {
    }
}

} // namespace

TEST(TurnQueue, StepsEnterOneAtATimeInTheOrderTheyAskedEvenWhenOneFails)
{
    TurnQueue line;
    Gate first, second, third;
    std::vector<std::string> log;
    // QCoro tasks start at once: "a" is already inside and the other two have asked, in this
    // order, before a gate opens.
    auto a = swallow(step(line, first, "a", log));
    auto b = swallow(step(line, second, "b", log, true));
    auto c = swallow(step(line, third, "c", log));
    EXPECT_EQ(log, (std::vector<std::string>{"a in"}));

    // Opened out of order: the later step still waits for the earlier one to leave.
    third.open();
    second.open();
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"a in"}));
    first.open();
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"a in", "a out", "b in", "b out", "c in", "c out"}));
    EXPECT_TRUE(a.isReady() && b.isReady() && c.isReady());
}

TEST(TurnQueue, APassReleasedAfterItsQueueIsGoneStillLetsTheNextIn)
{
    Gate first, open;
    open.open();
    std::vector<std::string> log;
    QCoro::Task<> a, b;
    {
        TurnQueue line;
        a = step(line, first, "a", log);
        // "b" is still waiting when the queue is destroyed; its gate is open, so only the pass of
        // "a" holds it back.
        b = step(line, open, "b", log);
    }
    first.open();
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"a in", "a out", "b in", "b out"}));
    EXPECT_TRUE(a.isReady() && b.isReady());
}
