#include "data/services/media_server/v2/v2_request_cancellation.h"

#include <utility>

namespace zavro {

namespace {

constexpr const char *cancelledMessage = "V2RequestCancelled";

} // namespace

void V2RequestCancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // A callback may register another one or cancel again: it runs on a copy of the list.
    const auto callbacks = std::exchange(m_callbacks, {});
    for (const auto &callback : callbacks)
        callback();
}

void V2RequestCancellation::onCancel(std::function<void()> callback)
{
    if (m_cancelled) {
        callback();
        return;
    }
    m_callbacks.push_back(std::move(callback));
}

Failure v2RequestCancelled()
{
    return Failure::cancelled(cancelledMessage);
}

bool isV2RequestCancelled(const Failure &failure)
{
    return failure.kind() == FailureKind::Cancelled && failure.message() == cancelledMessage;
}

} // namespace zavro
