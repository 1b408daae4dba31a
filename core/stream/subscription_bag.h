#pragma once

#include "core/stream/stream.h"

#include <cstddef>
#include <vector>

namespace zavro {

/// The subscriptions a state container owns. While open, `bag` keeps each one; `close` cancels
/// them one after the other in the order they were bagged. The closed flag is set before the
/// first cancellation, so a subscription bagged by a callback that runs meanwhile (or any time
/// later) is cancelled at once instead of outliving its owner. Main thread only.
class SubscriptionBag
{
public:
    SubscriptionBag() = default;
    ~SubscriptionBag();
    SubscriptionBag(const SubscriptionBag &) = delete;
    SubscriptionBag &operator=(const SubscriptionBag &) = delete;

    /// Keeps `subscription` while open; once closed, cancels it at once. The returned handle can
    /// cancel it early (a container that re-subscribes keeps it in a field of its own).
    SubscriptionRef bag(Subscription subscription);
    /// Cancels everything bagged so far, in order, and stays open: later bag() calls are kept.
    void resetBag();
    /// Sets the closed flag and cancels everything bagged, in order. A second call does nothing.
    void close();
    bool isClosed() const { return m_closed; }
    /// Bagged subscriptions that are still active.
    std::size_t activeCount() const;

private:
    bool m_closed = false;
    std::vector<Subscription> m_subscriptions;
};

} // namespace zavro
