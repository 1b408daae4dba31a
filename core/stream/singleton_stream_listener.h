#pragma once

#include "core/stream/stream.h"

#include <exception>
#include <functional>

namespace zavro {

/// Holds at most one subscription and replaces it on every bind: the box connection binds its
/// listener to the "sync" push channel each time it subscribes to it. Main thread only.
template <typename T> class SingletonStreamListener
{
public:
    /// Cancels the held subscription first, so only the new one receives values.
    void bind(const Stream<T> &stream, std::function<void(const T &)> onData,
              std::function<void(std::exception_ptr)> onError = {})
    {
        cancel();
        m_subscription = stream.listen(std::move(onData), std::move(onError));
    }
    /// Forgets the held subscription and cancels it; nothing happens when none is held.
    void cancel()
    {
        auto held = std::move(m_subscription);
        held.cancel();
    }
    bool isBound() const { return m_subscription.isActive(); }

private:
    Subscription m_subscription;
};

} // namespace zavro
