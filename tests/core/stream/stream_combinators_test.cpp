/*
 * Pins down the stream operators map, asResults, distinct, startWith, combineLatest and debounce.
 * Each test feeds a controller or subject by hand, listens to the derived stream, mostly through
 * Seen, and compares the values, errors and end that came out. Many also check hasListener on the
 * source, since a derived stream must let go of what it listens to once it is cancelled or can
 * produce nothing more. The debounce tests replace real time with a ManualTimerSource.
 */
#include "core/stream/stream_combinators.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace zavro;

namespace {

// What one listener saw: values, error count and whether the stream ended.
template <typename T> struct Seen
{
    std::vector<T> values;
    int errors = 0;
    bool done = false;

    // The callbacks capture this, so a Seen must stay in place and outlive its subscription; the
    // tests declare it first so that it is destroyed last.
    Subscription listen(const Stream<T> &stream)
    {
        return stream.listen([this](const T &v) { values.push_back(v); },
                             [this](std::exception_ptr) { ++errors; }, [this] { done = true; });
    }
};

} // namespace

TEST(StreamMap, SubscribesOnFirstListenAndCancelsOnLastCancel)
{
    StreamController<int> source;
    const auto doubled = map(source.stream(), [](int v) { return v * 2; });
    // Building the mapped stream does not touch the source; only a listener does.
    EXPECT_FALSE(source.hasListener());

    Seen<int> first;
    Seen<int> second;
    auto a = first.listen(doubled);
    auto b = second.listen(doubled);
    EXPECT_TRUE(source.hasListener());
    source.add(2);
    // One of two listeners leaves, so the source stays subscribed for the other: first ends with 4
    // alone, second also gets 6 from the value 3.
    a.cancel();
    EXPECT_TRUE(source.hasListener());
    source.add(3);
    b.cancel();
    EXPECT_FALSE(source.hasListener());

    EXPECT_EQ(first.values, (std::vector<int>{4}));
    EXPECT_EQ(second.values, (std::vector<int>{4, 6}));
}

TEST(StreamMap, KeepsWorkingWhenOnlyTheSubscriptionIsKept)
{
    StreamController<int> source;
    Seen<std::string> seen;
    // The mapped stream is a temporary that is gone after this statement, so the subscription
    // alone must keep the chain to the source alive.
    auto subscription = seen.listen(map(source.stream(), [](int v) { return std::to_string(v); }));
    source.add(1);
    source.close();
    EXPECT_EQ(seen.values, (std::vector<std::string>{"1"}));
    EXPECT_TRUE(seen.done);
}

TEST(StreamMap, ATransformThatThrowsBecomesAStreamErrorAndLaterValuesFlow)
{
    StreamController<int> source;
    Seen<int> seen;
    auto subscription = seen.listen(map(source.stream(), [](int v) {
        if (v == 0)
            throw std::invalid_argument("zero");
        return 10 / v;
    }));
    // The 0 makes the transform throw and gives the first error, the upstream error is passed on
    // as the second, and 5 still yields 10 / 5 = 2.
    source.add(0);
    source.addError(std::make_exception_ptr(std::runtime_error("upstream")));
    source.add(5);
    EXPECT_EQ(seen.errors, 2);
    EXPECT_EQ(seen.values, (std::vector<int>{2}));
}

TEST(StreamMap, ACurrentValueOfABehaviorSubjectArrivesAtOnce)
{
    BehaviorSubject<int> source(4);
    Seen<int> seen;
    // The subject replays 4 during listen, so 5 is there without a single add.
    auto subscription = seen.listen(map(source.stream(), [](int v) { return v + 1; }));
    EXPECT_EQ(seen.values, (std::vector<int>{5}));
}

TEST(StreamAsResults, ErrorsBecomeFailureValuesAndTheStreamRunsOnToItsEnd)
{
    StreamController<int> plain;
    StreamController<Result<int>> results;
    Seen<Result<int>> fromPlain;
    Seen<Result<int>> fromResults;
    // Both calls yield a stream of Result<int>: plain ints are wrapped, while values that are
    // already Results pass through without a second layer.
    auto a = fromPlain.listen(asResults(plain.stream()));
    auto b = fromResults.listen(asResults(results.stream()));
    const auto thrown = Failure::notFound("gone");
    plain.add(1);
    plain.addError(std::make_exception_ptr(FailureException(thrown)));
    plain.addError(std::make_exception_ptr(std::runtime_error("disk")));
    plain.add(2);
    plain.close();
    results.add(Result<int>(1));
    results.add(Result<int>(Failure::conflict()));
    results.addError(std::make_exception_ptr(FailureException(thrown)));
    results.add(Result<int>(2));
    results.close();

    ASSERT_EQ(fromPlain.values.size(), 4u);
    EXPECT_EQ(fromPlain.values[0].value(), 1);
    EXPECT_TRUE(fromPlain.values[1].failure().isSameAs(thrown)); // a thrown Failure as it is
    // An exception that carries no Failure becomes one of kind Unknown, with its what() text as
    // the message.
    EXPECT_EQ(fromPlain.values[2].failure().kind(), FailureKind::Unknown);
    EXPECT_EQ(fromPlain.values[2].failure().message(), "disk");
    EXPECT_EQ(fromPlain.values[3].value(), 2);
    ASSERT_EQ(fromResults.values.size(), 4u);
    EXPECT_EQ(fromResults.values[1].failure().kind(), FailureKind::Conflict);
    EXPECT_TRUE(fromResults.values[2].failure().isSameAs(thrown));
    EXPECT_EQ(fromResults.values[3].value(), 2);
    // The errors arrived as values in their place among the others, so the error callback must not
    // have run, and the close still came through.
    for (const auto *seen : {&fromPlain, &fromResults}) {
        EXPECT_EQ(seen->errors, 0);
        EXPECT_TRUE(seen->done);
    }
}

TEST(StreamDistinct, SkipsOnlyEqualNeighbours)
{
    struct Case
    {
        std::vector<int> in;
        std::vector<int> out;
    };
    // Only the value just before counts: in 1, 1, 2, 2, 1 the last 1 follows a 2 and is delivered
    // again.
    const Case cases[] = {
        {{1, 1, 2, 2, 1}, {1, 2, 1}},
        {{3, 3, 3}, {3}},
        {{1, 2, 3}, {1, 2, 3}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        StreamController<int> source;
        Seen<int> seen;
        auto subscription = seen.listen(distinct(source.stream()));
        for (int v : c.in)
            source.add(v);
        EXPECT_EQ(seen.values, c.out);
    }
}

TEST(StreamDistinct, AFreshListenForgetsTheLastValue)
{
    StreamController<int> source;
    const auto unique = distinct(source.stream());
    Seen<int> first;
    auto a = first.listen(unique);
    source.add(1);
    a.cancel();

    Seen<int> second;
    auto b = second.listen(unique);
    // The same value as before, yet it is delivered: the remembered value belongs to a period of
    // listening and not to the stream object.
    source.add(1);
    EXPECT_EQ(second.values, (std::vector<int>{1}));
}

TEST(StreamStartWith, EveryNewListenerGetsTheInitialValueFirst)
{
    BehaviorSubject<int> source(7);
    const auto stream = startWith(source.stream(), 0);
    Seen<int> first;
    auto a = first.listen(stream);
    source.add(8);
    Seen<int> second;
    auto b = second.listen(stream);
    source.add(9);

    // The first listener gets 0, then the replayed 7, then 8 and 9. The second joins while the
    // source is already being listened to, so after its own 0 it does not get the current 8 and
    // sees only the next value, 9.
    EXPECT_EQ(first.values, (std::vector<int>{0, 7, 8, 9}));
    EXPECT_EQ(second.values, (std::vector<int>{0, 9}));
}

TEST(StreamCombineLatest, WaitsForBothThenCombinesOnEveryValue)
{
    StreamController<int> numbers;
    StreamController<std::string> names;
    Seen<std::string> seen;
    auto subscription = seen.listen(
        combineLatest(numbers.stream(), names.stream(),
                      [](int n, const std::string &s) { return s + std::to_string(n); }));

    numbers.add(1);
    // Replaces the 1 while names has no value yet, so the first combination is a2 and a1 does not
    // appear.
    numbers.add(2);
    EXPECT_TRUE(seen.values.empty());
    names.add("a");
    numbers.add(3);
    names.add("b");
    // An ended source keeps contributing its last value: 3 still pairs with the later c to give
    // c3, and the result ends only when both sources have.
    numbers.close();
    EXPECT_FALSE(seen.done);
    names.add("c");
    names.close();

    EXPECT_EQ(seen.values, (std::vector<std::string>{"a2", "a3", "b3", "c3"}));
    EXPECT_TRUE(seen.done);
}

TEST(StreamCombineLatest, EndsAndLetsGoWhenASourceEndsWithoutAValue)
{
    StreamController<int> first;
    StreamController<int> second;
    Seen<int> seen;
    auto subscription = seen.listen(
        combineLatest(first.stream(), second.stream(), [](int a, int b) { return a + b; }));
    second.add(1);
    // No pair can form any more once a source ends with no value, so the result ends at once and
    // drops the other source although that one is still open.
    first.close();

    EXPECT_TRUE(seen.done);
    EXPECT_FALSE(second.hasListener());
}

TEST(StreamCombineLatest, ACombinerThatThrowsBecomesAStreamError)
{
    StreamController<int> first;
    StreamController<int> second;
    Seen<int> seen;
    auto subscription =
        seen.listen(combineLatest(first.stream(), second.stream(), [](int a, int b) {
            if (b == 0)
                throw std::domain_error("division by zero");
            return a / b;
        }));
    first.add(6);
    // The combiner throws for 6 and 0, which costs one error but not the subscription; the next
    // value gives 6 / 3 = 2.
    second.add(0);
    second.add(3);
    EXPECT_EQ(seen.errors, 1);
    EXPECT_EQ(seen.values, (std::vector<int>{2}));
}

TEST(StreamCombineLatest, AListKeepsTheOrderOfItsSources)
{
    std::vector<StreamController<int>> controllers(3);
    std::vector<Stream<int>> streams;
    for (const auto &c : controllers)
        streams.push_back(c.stream());
    Seen<std::vector<int>> seen;
    auto subscription = seen.listen(combineLatest(streams));

    // Values arrive in a different order from the list, yet each lands at its source's position:
    // 30 comes first and stands third. Nothing is emitted until the middle source has a value too.
    controllers[2].add(30);
    controllers[0].add(10);
    EXPECT_TRUE(seen.values.empty());
    controllers[1].add(20);
    controllers[0].add(11);

    EXPECT_EQ(seen.values, (std::vector<std::vector<int>>{{10, 20, 30}, {11, 20, 30}}));
}

TEST(StreamCombineLatest, AnEmptyListIsAnEndedStream)
{
    Seen<std::vector<int>> seen;
    // With no sources there is nothing to wait for, so the end is delivered without an empty list
    // before it.
    auto subscription = seen.listen(combineLatest(std::vector<Stream<int>>{}));
    EXPECT_TRUE(seen.done);
    EXPECT_TRUE(seen.values.empty());
}

TEST(StreamDebounce, DeliversTheLastValueOfEachBurstAfterTheQuietTime)
{
    // Time moves only through advance, which makes the limits exact to the millisecond.
    auto timers = std::make_shared<ManualTimerSource>();
    StreamController<int> source;
    Seen<int> seen;
    auto subscription =
        seen.listen(debounce(source.stream(), std::chrono::milliseconds{300}, timers));

    source.add(1);
    timers->advance(std::chrono::milliseconds{200});
    source.add(2); // restarts the quiet time
    // This is 499 ms after the 1 but only 299 ms after the 2, so nothing is due yet. One more
    // millisecond completes the 300, and only the 2 comes out because it replaced the 1.
    timers->advance(std::chrono::milliseconds{299});
    EXPECT_TRUE(seen.values.empty());
    timers->advance(std::chrono::milliseconds{1});
    EXPECT_EQ(seen.values, (std::vector<int>{2}));

    source.add(3);
    timers->advance(std::chrono::milliseconds{300});
    EXPECT_EQ(seen.values, (std::vector<int>{2, 3}));
    // The timer fires once per burst, so a long silence does not repeat the 3.
    timers->advance(std::chrono::milliseconds{1000});
    EXPECT_EQ(seen.values, (std::vector<int>{2, 3}));
}

TEST(StreamDebounce, AnEndingSourceFlushesTheWaitingValue)
{
    auto timers = std::make_shared<ManualTimerSource>();
    StreamController<int> source;
    Seen<int> seen;
    auto subscription =
        seen.listen(debounce(source.stream(), std::chrono::milliseconds{300}, timers));
    source.add(1);
    // The waiting value is delivered before the end without any advance, and its timer must not be
    // left running.
    source.close();
    EXPECT_EQ(seen.values, (std::vector<int>{1}));
    EXPECT_TRUE(seen.done);
    EXPECT_EQ(timers->activeTimers(), 0u);
}

TEST(StreamDebounce, CancellingDropsTheWaitingValueAndItsTimer)
{
    auto timers = std::make_shared<ManualTimerSource>();
    StreamController<int> source;
    Seen<int> seen;
    auto subscription =
        seen.listen(debounce(source.stream(), std::chrono::milliseconds{300}, timers));
    source.add(1);
    EXPECT_EQ(timers->activeTimers(), 1u);
    // Cancelling removes the timer straight away instead of letting it expire unused, and the
    // waiting 1 is dropped, unlike when the source ends.
    subscription.cancel();
    EXPECT_EQ(timers->activeTimers(), 0u);
    timers->advance(std::chrono::milliseconds{300});
    EXPECT_TRUE(seen.values.empty());
    EXPECT_FALSE(source.hasListener());
}

TEST(StreamDebounce, AListenerThatCancelsOnTheFirstValueStopsEverything)
{
    auto timers = std::make_shared<ManualTimerSource>();
    StreamController<int> source;
    std::vector<int> values;
    // Declared before it is assigned so that the callback can refer to it; the callback runs only
    // on a later advance, when the assignment is done.
    Subscription subscription;
    subscription =
        debounce(source.stream(), std::chrono::milliseconds{10}, timers).listen([&](int v) {
            values.push_back(v);
            subscription.cancel(); // destroys the timer whose callback is running
        });
    source.add(1);
    timers->advance(std::chrono::milliseconds{10});
    // Sent after the listener cancelled itself from inside the timer callback, so it must start
    // nothing and values keeps its single 1.
    source.add(2);
    timers->advance(std::chrono::milliseconds{10});
    EXPECT_EQ(values, (std::vector<int>{1}));
    EXPECT_FALSE(source.hasListener());
}
