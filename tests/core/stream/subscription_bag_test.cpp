/*
 * Checks that a SubscriptionBag owns the subscriptions put into it and cancels them in the order
 * they were bagged, on close, on resetBag and on destruction. After close it takes no more: a late
 * subscription is cancelled at once, while a reset bag can be filled again. Sources supplies three
 * controllers that write down when their last listener leaves, so the tests can compare the exact
 * order, and a repeated cancellation would show as an extra entry.
 */
#include "core/stream/subscription_bag.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace zavro;

namespace {

// Three sources that record the order in which their last listener left.
struct Sources
{
    std::array<StreamController<int>, 3> controllers;
    std::vector<int> cancelled;

    Sources()
    {
        // The handlers capture this, so a Sources must not be moved and has to outlive its
        // subscriptions; the tests declare it before the bag.
        for (int i = 0; i < 3; ++i)
            controllers[i].setOnCancel([this, i] { cancelled.push_back(i); });
    }
    // With a null received the values are ignored, for tests that look only at cancellation.
    Subscription listen(int i, std::vector<int> *received = nullptr)
    {
        return controllers[i].stream().listen([received](int v) {
            if (received)
                received->push_back(v);
        });
    }
};

} // namespace

TEST(SubscriptionBag, CloseCancelsEverythingInBagOrder)
{
    Sources sources;
    SubscriptionBag bag;
    // The order 2, 0, 1 is neither ascending nor its own reverse, so cancelling by index or
    // last-in-first-out would fail the check.
    bag.bag(sources.listen(2));
    bag.bag(sources.listen(0));
    bag.bag(sources.listen(1));

    bag.close();

    EXPECT_EQ(sources.cancelled, (std::vector<int>{2, 0, 1}));
    EXPECT_TRUE(bag.isClosed());
    EXPECT_EQ(bag.activeCount(), 0u);
}

TEST(SubscriptionBag, BagAfterCloseCancelsAtOnceAndNothingIsDelivered)
{
    Sources sources;
    std::vector<int> received;
    SubscriptionBag bag;
    bag.close();

    const auto ref = bag.bag(sources.listen(0, &received));
    // The subscription was cancelled inside bag, so this value has no listener to reach.
    sources.controllers[0].add(1);

    EXPECT_FALSE(ref.isActive());
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(sources.cancelled, (std::vector<int>{0}));
    EXPECT_FALSE(sources.controllers[0].hasListener());
}

TEST(SubscriptionBag, ASubscriptionBaggedWhileClosingIsCancelledAtOnce)
{
    // A cancellation that makes its owner subscribe again must not leave a live subscription.
    Sources sources;
    SubscriptionBag bag;
    SubscriptionRef lateRef;
    // Starts as true so that the check for false also proves that the cancel handler ran.
    bool activeWhenBagged = true;
    // Takes the place of the handler set by Sources, so it has to record the 0 itself. It then
    // bags a new subscription while close is still under way.
    sources.controllers[0].setOnCancel([&] {
        sources.cancelled.push_back(0);
        lateRef = bag.bag(sources.listen(1));
        // Read before close returns, which shows that the late subscription is cancelled straight
        // away and not at the end of closing.
        activeWhenBagged = lateRef.isActive();
    });
    bag.bag(sources.listen(0));

    bag.close();

    EXPECT_FALSE(activeWhenBagged);
    EXPECT_FALSE(lateRef.isActive());
    EXPECT_EQ(sources.cancelled, (std::vector<int>{0, 1}));
    EXPECT_FALSE(sources.controllers[1].hasListener());
}

TEST(SubscriptionBag, ResetCancelsWhatWasBaggedAndKeepsLaterOnes)
{
    Sources sources;
    std::vector<int> received;
    SubscriptionBag bag;
    bag.bag(sources.listen(0));
    bag.bag(sources.listen(1));

    bag.resetBag();
    EXPECT_EQ(sources.cancelled, (std::vector<int>{0, 1}));
    EXPECT_FALSE(bag.isClosed());

    const auto ref = bag.bag(sources.listen(2, &received));
    sources.controllers[2].add(7);
    EXPECT_TRUE(ref.isActive());
    EXPECT_EQ(received, (std::vector<int>{7}));

    bag.close();
    // The first two appear once each, so close did not cancel again what resetBag had already
    // cancelled.
    EXPECT_EQ(sources.cancelled, (std::vector<int>{0, 1, 2}));
}

TEST(SubscriptionBag, ClosingTwiceOrEmptyIsHarmless)
{
    SubscriptionBag empty;
    empty.close();
    empty.close();
    EXPECT_TRUE(empty.isClosed());

    Sources sources;
    SubscriptionBag bag;
    bag.bag(sources.listen(0));
    bag.close();
    bag.close();
    EXPECT_EQ(sources.cancelled, (std::vector<int>{0}));
}

TEST(SubscriptionBag, TheReturnedHandleCancelsEarlyAndTheBagLetsGoOfIt)
{
    Sources sources;
    SubscriptionBag bag;
    auto first = bag.bag(sources.listen(0));
    bag.bag(sources.listen(1));

    first.cancel();
    EXPECT_EQ(sources.cancelled, (std::vector<int>{0}));
    // A subscription cancelled through its handle no longer counts as active, and the close below
    // adds only the 1.
    EXPECT_EQ(bag.activeCount(), 1u);

    bag.close();
    EXPECT_EQ(sources.cancelled, (std::vector<int>{0, 1}));
}

TEST(SubscriptionBag, DestroyingTheBagCancelsWhatItHolds)
{
    Sources sources;
    {
        // The inner scope destroys the bag while the sources still exist, so their handlers can
        // record the order.
        SubscriptionBag bag;
        bag.bag(sources.listen(1));
        bag.bag(sources.listen(0));
    }
    EXPECT_EQ(sources.cancelled, (std::vector<int>{1, 0}));
}
