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
        const auto *details = failure.detailsAs<ServerDetails>();
        return details && details->statusCode == 410;
    }
    default: return false;
    }
}

std::string maskedShareCode(std::string_view code)
{
    return std::string(code.substr(0, 2)) + "\u2026";
}

OutboxDrainTriggers
outboxDrainTriggers(TimerSource &timers,
                    const std::optional<Stream<Result<ConnectivityStatus>>> &connectivity,
                    std::weak_ptr<bool> alive, std::function<void()> drain)
{
    OutboxDrainTriggers triggers;
    triggers.retry = timers.createTimer([alive, drain] {
        if (alive.lock())
            drain();
    });
    if (connectivity) {
        triggers.connectivity =
            connectivity->listen([alive, drain](const Result<ConnectivityStatus> &status) {
                if (alive.lock() && status.ok() && *status != ConnectivityStatus::Offline)
                    drain();
            });
    }
    return triggers;
}

} // namespace zavro
