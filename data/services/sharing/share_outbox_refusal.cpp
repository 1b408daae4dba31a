/*
 * Decides which failures end a stored share for good, and ties a timer and connectivity changes to
 * a drain that runs only while its owner's flag exists.
 */
#include "data/services/sharing/share_outbox_refusal.h"

#include "core/async/timer_source.h"

#include <utility>

namespace zavro {

bool isPermanentRefusal(const Failure &failure)
{
    switch (failure.kind()) {
    case FailureKind::NotFound:
    case FailureKind::WrongCredentials: return true;
    case FailureKind::Server: {
        // A server failure is final only with status 410; without details or with another status,
        // such as 503, it counts as passing.
        const auto *details = failure.detailsAs<ServerDetails>();
        return details && details->statusCode == 410;
    }
    default: return false;
    }
}

std::string maskedShareCode(std::string_view code)
{
    // For "AB12CD" this gives "AB…", and for an empty code the ellipsis alone.
    return std::string(code.substr(0, 2)) + "\u2026";
}

std::unique_ptr<OneShotTimer> outboxRetryTimer(TimerSource &timers, std::weak_ptr<bool> alive,
                                               std::function<void()> drain)
{
    return timers.createTimer([alive = std::move(alive), drain = std::move(drain)] {
        if (alive.lock())
            drain();
    });
}

Subscription
drainOnConnectivity(const std::optional<Stream<Result<ConnectivityStatus>>> &connectivity,
                    std::weak_ptr<bool> alive, std::function<void()> drain)
{
    if (!connectivity)
        return {};
    return connectivity->listen([alive = std::move(alive), drain = std::move(drain)](
                                    const Result<ConnectivityStatus> &status) {
        // A failed status is tested before its value is read, and neither it nor Offline starts a
        // drain.
        if (alive.lock() && status.ok() && *status != ConnectivityStatus::Offline)
            drain();
    });
}

} // namespace zavro
