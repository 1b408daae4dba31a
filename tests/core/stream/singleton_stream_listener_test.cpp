/*
 * Checks that a SingletonStreamListener holds at most one subscription: binding again drops the
 * previous one, and cancelling leaves it ready for another bind.
 */
#include "core/stream/singleton_stream_listener.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zavro;

TEST(SingletonStreamListener, OnlyTheLatestBindingReceives)
{
    StreamController<int> first;
    StreamController<int> second;
    std::vector<int> fromFirst;
    std::vector<int> fromSecond;
    SingletonStreamListener<int> listener;

    listener.bind(first.stream(), [&](int v) { fromFirst.push_back(v); });
    listener.bind(second.stream(), [&](int v) { fromSecond.push_back(v); });
    // The second bind has already released the first stream, so this value reaches neither vector.
    first.add(1);
    second.add(2);

    EXPECT_TRUE(fromFirst.empty());
    EXPECT_EQ(fromSecond, (std::vector<int>{2}));
    EXPECT_FALSE(first.hasListener());
}

TEST(SingletonStreamListener, CancelEmptiesAndAllowsANewBinding)
{
    StreamController<int> source;
    std::vector<int> values;
    SingletonStreamListener<int> listener;
    listener.cancel(); // nothing bound: nothing happens

    listener.bind(source.stream(), [&](int v) { values.push_back(v); });
    listener.cancel();
    EXPECT_FALSE(listener.isBound());
    // Added between cancel and the new bind, so 1 is lost and only 2 arrives.
    source.add(1);
    listener.bind(source.stream(), [&](int v) { values.push_back(v); });
    source.add(2);

    EXPECT_EQ(values, (std::vector<int>{2}));
}
