/*
 * Exercises the event queue of Bloc with handlers that finish at once, wait on a Gate, add further
 * events or throw. Events go in through add(), a handler registered for their type runs, and its
 * effect shows up in state(). TestBloc notes a name in started when a handler begins and in the
 * state's log when it finishes, so comparing the two lists tells waiting, dropped and completed
 * handlers apart. Opening a Gate resumes a waiting handler inside the open() call, which is why
 * the tests need no event loop.
 */
#include "core/state/bloc.h"

#include "core/async/uncaught_error.h"
#include "tests/core/async/gate.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

using namespace zavro;
using zavro::test::Gate;

namespace {

// Waits on a gate under the default concurrency, and so holds back the events behind it. The gate
// is borrowed and must outlive the wait.
struct Slow
{
    std::string name;
    Gate *gate;
};
struct Fast
{
    std::string name;
};
struct Parallel
{
    std::string name;
    Gate *gate;
};
struct Spawn
{
};
struct Throw
{
    Gate *gate; // null: throw at once
};
using TestEvent = std::variant<Slow, Fast, Parallel, Spawn, Throw>;

struct TestState
{
    std::vector<std::string> log;
    bool operator==(const TestState &) const = default;
};

class TestBloc : public Bloc<TestEvent, TestState>
{
public:
    TestBloc() : Bloc(TestState{})
    {
        // The handler's parameter type ties it to one alternative of TestEvent. Without a second
        // argument, handlers take turns.
        on(&TestBloc::onSlow);
        on(&TestBloc::onFast);
        on(&TestBloc::onParallel, EventConcurrency::Concurrent);
        on(&TestBloc::onSpawn);
        on(&TestBloc::onThrow);
    }

    // Names of handlers in the order they began, including those whose end is still awaited.
    std::vector<std::string> started;

private:
    // Works on a copy of the state and publishes it through setState, so the old and the new state
    // can be compared.
    void record(const std::string &entry)
    {
        auto next = state();
        next.log.push_back(entry);
        setState(std::move(next));
    }

    // Takes the event by value, because the coroutine goes on after the await, when a referenced
    // event could be gone.
    QCoro::Task<> onSlow(Slow event)
    {
        QPointer self(this);
        started.push_back(event.name);
        co_await *event.gate;
        // The bloc may be destroyed during the wait. The QPointer is then null, and touching any
        // member would use a dead object.
        if (!self)
            co_return;
        // No closed check on purpose: a state set after close() must be ignored by the base.
        record(event.name);
    }
    void onFast(const Fast &event)
    {
        started.push_back(event.name);
        record(event.name);
    }
    QCoro::Task<> onParallel(Parallel event)
    {
        QPointer self(this);
        started.push_back(event.name);
        co_await *event.gate;
        // The null check has to come first, since isClosed() is itself a call on the bloc.
        if (!self || isClosed())
            co_return;
        record(event.name);
    }
    void onSpawn(Spawn)
    {
        started.push_back("spawn");
        // Adding from inside a handler queues the event instead of running it, so "spawn" is
        // recorded before "spawned".
        add(Fast{"spawned"});
        record("spawn");
    }
    QCoro::Task<> onThrow(Throw event)
    {
        if (event.gate)
            co_await *event.gate;
        // With a null gate the throw happens before the handler is suspended, otherwise after it
        // resumes. The two ways are expected to be reported alike.
        throw std::runtime_error("handler failed");
    }
};

class BlocUncaughtErrors
{
public:
    BlocUncaughtErrors()
    {
        setUncaughtErrorHandler(
            [this](std::exception_ptr error) { texts.push_back(describeError(error).text); });
    }
    // The installed handler captures this object, so it is removed before texts goes away.
    ~BlocUncaughtErrors() { setUncaughtErrorHandler({}); }
    std::vector<std::string> texts;
};

using Log = std::vector<std::string>;

} // namespace

TEST(Bloc, HandlesEventsOneAtATimeInTheOrderTheyWereAdded)
{
    Gate first;
    Gate second;
    TestBloc bloc;
    bloc.add(Slow{"slow 1", &first});
    bloc.add(Fast{"fast 1"});
    bloc.add(Slow{"slow 2", &second});
    bloc.add(Spawn{});
    bloc.add(Fast{"fast 2"});
    EXPECT_EQ(bloc.started, (Log{"slow 1"}));

    second.open(); // its handler has not begun; nothing moves
    EXPECT_EQ(bloc.started, (Log{"slow 1"}));

    first.open();
    // slow 2 waited on an already open gate, so the rest of the queue ran through.
    EXPECT_EQ(bloc.state().log, (Log{"slow 1", "fast 1", "slow 2", "spawn", "fast 2", "spawned"}));
    // Under one-at-a-time handling the order of beginning equals the order of finishing.
    EXPECT_EQ(bloc.started, bloc.state().log);
}

TEST(Bloc, AConcurrentHandlerDoesNotHoldUpTheQueue)
{
    Gate gate;
    TestBloc bloc;
    bloc.add(Parallel{"parallel", &gate});
    bloc.add(Fast{"fast"});
    // The parallel handler is still waiting at this point, yet the later event has been handled.
    EXPECT_EQ(bloc.state().log, (Log{"fast"}));

    gate.open();
    EXPECT_EQ(bloc.state().log, (Log{"fast", "parallel"}));
}

TEST(Bloc, AFailingHandlerIsReportedAndTheQueueGoesOn)
{
    BlocUncaughtErrors errors;
    Gate gate;
    TestBloc bloc;
    bloc.add(Throw{nullptr});
    bloc.add(Throw{&gate});
    bloc.add(Fast{"after"});
    // The first throw is reported already. The second one waits at the gate and holds back
    // "after", so the log is still empty.
    EXPECT_EQ(errors.texts.size(), 1u);
    EXPECT_TRUE(bloc.state().log.empty());

    gate.open();
    EXPECT_EQ(errors.texts, (Log{"handler failed", "handler failed"}));
    EXPECT_EQ(bloc.state().log, (Log{"after"}));
}

TEST(Bloc, CloseWhileAHandlerWaitsDropsTheQueueAndIgnoresLaterStates)
{
    Gate gate;
    StreamController<int> source;
    TestBloc bloc;
    bool ended = false;
    auto subscription = bloc.states().listen([](const TestState &) {}, {}, [&] { ended = true; });
    bloc.add(Fast{"before"});
    bloc.add(Slow{"waiting", &gate});
    bloc.add(Fast{"queued"});

    bloc.close();
    bloc.add(Fast{"after close"});
    gate.open(); // the handler resumes and sets a state; the closed bloc ignores it

    EXPECT_TRUE(ended);
    EXPECT_EQ(bloc.state().log, (Log{"before"}));
    // "queued" was dropped by close() and "after close" was not accepted, so neither handler
    // began. "waiting" did begin but left no trace in the log.
    EXPECT_EQ(bloc.started, (Log{"before", "waiting"}));
}

TEST(Bloc, DestroyingTheBlocWhileAHandlerWaitsIsSafe)
{
    // The gates are declared outside the inner scope because they are opened after the bloc has
    // been destroyed.
    Gate slow;
    Gate parallel;
    {
        TestBloc bloc;
        bloc.add(Slow{"slow", &slow});
        bloc.add(Parallel{"parallel", &parallel});
    }
    slow.open();
    parallel.open();
    SUCCEED(); // the sanitizers catch a touch of the dead bloc
}

namespace {

// A bloc with one event type needs no variant.
class SumBloc : public Bloc<int, int>
{
public:
    SumBloc() : Bloc(0) { on(&SumBloc::onNumber); }

private:
    void onNumber(int n) { setState(state() + n); }
};

} // namespace

TEST(Bloc, ASingleEventTypeNeedsNoVariant)
{
    SumBloc bloc;
    std::vector<int> states;
    auto subscription = bloc.states().listen([&](int s) { states.push_back(s); });
    bloc.add(2);
    bloc.add(0); // an equal state is not published
    bloc.add(3);
    // The sums are 2, 2 and 5. The second equals the state already held, so two states are
    // published.
    EXPECT_EQ(states, (std::vector<int>{2, 5}));
}
