#pragma once

#include "core/result/failure.h"

#include <functional>
#include <vector>

namespace zavro {

/// A one-shot cancellation signal of the v2 playback handler: a command scope, a lease, a shared
/// fetch or one upstream request. The first `cancel` runs every callback once, synchronously and
/// in registration order; it is never reset. Main thread only; shared by its holders.
class V2RequestCancellation
{
public:
    V2RequestCancellation() = default;
    V2RequestCancellation(const V2RequestCancellation &) = delete;
    V2RequestCancellation &operator=(const V2RequestCancellation &) = delete;

    void cancel();
    /// Runs `callback` at once when already cancelled, else on the first `cancel`. Callbacks are
    /// never removed.
    void onCancel(std::function<void()> callback);
    bool isCancelled() const { return m_cancelled; }

private:
    std::vector<std::function<void()>> m_callbacks;
    bool m_cancelled = false;
};

/// The failure of a cancelled lease and of an upstream request asked for after its cancellation
/// fired; holders turn it into their own answer (a 503 for the player).
Failure v2RequestCancelled();
bool isV2RequestCancelled(const Failure &failure);

} // namespace zavro
