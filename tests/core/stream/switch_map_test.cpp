/*
 * Tests switchMap, which picks an inner stream for each value of an outer stream and passes on
 * only what the latest one sends. The tests drive outer and inner streams by hand to check
 * switching, a selector that throws, cancelling and the end.
 */
#include "core/stream/switch_map.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zavro;

namespace {

TEST(SwitchMap, FollowsOnlyTheInnerStreamOfTheLatestOuterValue)
{
    BehaviorSubject<int> outer(0);
    StreamController<std::string> first;
    StreamController<std::string> second;
    int errors = 0;
    std::vector<std::string> seen;
    // The subject replays its 0 on listen, so the first stream is selected before any add.
    auto subscription = switchMap(outer.stream(),
                                  [&](const int &which) {
                                      if (which < 0)
                                          throw std::runtime_error("no stream");
                                      return which == 0 ? first.stream() : second.stream();
                                  })
                            .listen([&](const std::string &v) { seen.push_back(v); },
                                    [&](std::exception_ptr) { ++errors; });
    first.add("a");
    // Switching to 1 cancels the first stream, which is why "stale" below is lost.
    outer.add(1);
    EXPECT_FALSE(first.hasListener());
    first.add("stale");
    second.add("b");
    // The selector throws for a negative value, which is reported as one stream error.
    outer.add(-1);
    EXPECT_EQ(errors, 1);
    second.add("c"); // a failing selection keeps the current inner stream
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));

    // Cancelling the result must release both the inner and the outer stream.
    subscription.cancel();
    EXPECT_FALSE(second.hasListener());
    EXPECT_FALSE(outer.hasListener());
}

TEST(SwitchMap, EndsOnceTheSourceAndTheCurrentInnerStreamHaveEnded)
{
    StreamController<int> outer;
    StreamController<int> inner;
    bool done = false;
    auto subscription = switchMap(outer.stream(), [&](const int &) {
                            return inner.stream();
                        }).listen([](const int &) {}, {}, [&] { done = true; });
    outer.add(1);
    // The end of the outer stream only rules out further switches; the inner one may still send
    // values, so the result ends when that closes too.
    outer.close();
    EXPECT_FALSE(done);
    inner.close();
    EXPECT_TRUE(done);
}

} // namespace
