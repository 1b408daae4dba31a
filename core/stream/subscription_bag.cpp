#include "core/stream/subscription_bag.h"

#include <algorithm>
#include <utility>

namespace zavro {

SubscriptionBag::~SubscriptionBag()
{
    close();
}

SubscriptionRef SubscriptionBag::bag(Subscription subscription)
{
    auto ref = subscription.ref();
    if (m_closed) {
        subscription.cancel();
        return ref;
    }
    if (!subscription.isActive())
        return ref;
    // Subscriptions cancelled through their handle are dropped here, so a container that
    // re-subscribes often does not grow the list.
    std::erase_if(m_subscriptions, [](const Subscription &s) { return !s.isActive(); });
    m_subscriptions.push_back(std::move(subscription));
    return ref;
}

void SubscriptionBag::resetBag()
{
    // A cancellation may bag a new subscription; it goes into the fresh list and stays.
    auto taken = std::exchange(m_subscriptions, {});
    for (auto &subscription : taken)
        subscription.cancel();
}

void SubscriptionBag::close()
{
    m_closed = true;
    while (!m_subscriptions.empty()) {
        auto taken = std::exchange(m_subscriptions, {});
        for (auto &subscription : taken)
            subscription.cancel();
    }
}

std::size_t SubscriptionBag::activeCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_subscriptions.begin(), m_subscriptions.end(),
                      [](const Subscription &s) { return s.isActive(); }));
}

} // namespace zavro
