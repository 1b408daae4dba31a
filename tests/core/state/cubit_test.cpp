/*
 * Checks how Cubit publishes states, owns the subscriptions put in its bag and shuts down.
 * CounterCubit merges two streams into one state, while Fixture owns the sources and notes which
 * of them gets cancelled. NamedCubit shows the use from Qt's side, where a property notifies
 * through the base class signal; since it is a Q_OBJECT class in a source file, the moc output is
 * included at the end.
 */
#include "core/state/cubit.h"

#include <gtest/gtest.h>

#include <QMetaProperty>

#include <string>
#include <vector>

using namespace zavro;

namespace {

struct CounterState
{
    int count = 0;
    std::string label;
    // setState relies on equality to tell a new state from a repeated one.
    bool operator==(const CounterState &) const = default;
};

// A cubit that follows two sources, as screen containers do from their constructor.
class CounterCubit : public Cubit<CounterState>
{
public:
    CounterCubit(Stream<int> counts, Stream<std::string> labels) : Cubit(CounterState{})
    {
        // Each listener replaces its own field and carries the other over from the current state.
        // The order of the two bag calls is also the order in which close() cancels them.
        bag(counts.listen([this](int c) { setState({c, state().label}); }));
        bag(labels.listen([this](const std::string &l) { setState({state().count, l}); }));
    }
    void set(CounterState next) { setState(std::move(next)); }
    using Cubit::bag;
};

// Must be declared before the cubit in a test: destroying the cubit cancels the subscriptions, and
// that writes into the cancelled list.
struct Fixture
{
    StreamController<int> counts;
    StreamController<std::string> labels;
    std::vector<std::string> cancelled;
    Fixture()
    {
        counts.setOnCancel([this] { cancelled.push_back("counts"); });
        labels.setOnCancel([this] { cancelled.push_back("labels"); });
    }
};

} // namespace

TEST(Cubit, PublishesEachDifferentStateOnceAndIgnoresEqualOnes)
{
    Fixture f;
    CounterCubit cubit(f.counts.stream(), f.labels.stream());
    int notified = 0;
    QObject::connect(&cubit, &StateContainerBase::stateChanged, [&] { ++notified; });
    std::vector<CounterState> streamed;
    auto subscription =
        cubit.states().listen([&](const CounterState &s) { streamed.push_back(s); });

    // Five steps give three states: the repeated 1 and the set to {1, "a"} match the current state
    // and are ignored.
    f.counts.add(1);
    f.counts.add(1);
    f.labels.add("a");
    cubit.set({1, "a"});
    cubit.set(CounterState{});

    // The stream starts with the first change; the initial state isn't replayed to a new listener.
    const std::vector<CounterState> expected{{1, ""}, {1, "a"}, {0, ""}};
    EXPECT_EQ(streamed, expected);
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(cubit.state(), CounterState{});
}

TEST(Cubit, CloseCancelsInBagOrderEndsTheStreamAndIgnoresLaterStates)
{
    Fixture f;
    CounterCubit cubit(f.counts.stream(), f.labels.stream());
    bool ended = false;
    auto subscription =
        cubit.states().listen([](const CounterState &) {}, {}, [&] { ended = true; });
    f.counts.add(4);

    cubit.close();
    cubit.set({9, "late"});
    // The subscription to counts has been cancelled by now, so the state keeps the 4 from before
    // close().
    f.counts.add(5);

    EXPECT_EQ(f.cancelled, (std::vector<std::string>{"counts", "labels"}));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(cubit.isClosed());
    EXPECT_EQ(cubit.state(), (CounterState{4, ""}));
}

TEST(Cubit, ASubscriptionBaggedAfterCloseIsCancelledAtOnce)
{
    Fixture f;
    CounterCubit cubit(f.counts.stream(), f.labels.stream());
    cubit.close();
    StreamController<int> late;
    // bag() still accepts a subscription on a closed cubit, but cancels it at once, so late
    // arrivals can't leak.
    const auto ref = cubit.bag(late.stream().listen([](int) {}));
    EXPECT_FALSE(ref.isActive());
    EXPECT_FALSE(late.hasListener());
    cubit.close(); // a second close changes nothing
    // One entry for each source. The late stream has no cancel callback in the fixture, and the
    // second close() added none.
    EXPECT_EQ(f.cancelled.size(), 2u);
}

TEST(Cubit, DestroyingAnOpenCubitCancelsItsSubscriptions)
{
    Fixture f;
    {
        // The cubit is not closed explicitly, so its destructor has to do the cancelling, in the
        // same order as close().
        CounterCubit cubit(f.counts.stream(), f.labels.stream());
    }
    EXPECT_EQ(f.cancelled, (std::vector<std::string>{"counts", "labels"}));
    f.counts.add(1); // nobody is left to touch the dead cubit
}

namespace zavro {

// The shape every screen container has: a Q_OBJECT subclass whose properties notify through the
// base's one signal.
class NamedCubit : public Cubit<int>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
public:
    NamedCubit() : Cubit(0) {}
    int count() const { return state(); }
    void increment() { setState(state() + 1); }
    using Cubit::logger;
};

} // namespace zavro

TEST(Cubit, ASubclassPropertyNotifiesThroughStateChangedAndTheLoggerIsNamedAfterIt)
{
    NamedCubit cubit;
    // Looks the property up by name at run time, the way generic Qt code does. An unknown name
    // would give an invalid property.
    const QMetaProperty property =
        cubit.metaObject()->property(cubit.metaObject()->indexOfProperty("count"));
    ASSERT_TRUE(property.isValid());
    EXPECT_EQ(property.notifySignal().name(), "stateChanged");

    int notified = 0;
    QObject::connect(&cubit, &StateContainerBase::stateChanged, [&] { ++notified; });
    cubit.increment();
    EXPECT_EQ(property.read(&cubit).toInt(), 1);
    EXPECT_EQ(notified, 1);
    // The name comes without the zavro namespace and belongs to the subclass, not to the Cubit
    // base.
    EXPECT_EQ(cubit.logger().id(), "NamedCubit");
}

#include "cubit_test.moc"
