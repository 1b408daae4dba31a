#pragma once

#include "domain/features/online/online_state.h"

#include "core/result/failure.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// The peer refused the row for good (404, 410, 422): retrying cannot help, so the outbox
/// records it and goes on with the next row instead of blocking the rows behind it. Network
/// failures, 5xx, 401 and 429 are passing and stop the drain.
bool isPermanentRefusal(const Failure &failure);

/// A share code or token as logs show it: its first two characters and "…". The code is the
/// bearer of the link behind it.
std::string maskedShareCode(std::string_view code);

class OneShotTimer;
class TimerSource;

/// What drains an outbox besides an enqueue: its retry timer, and every report of a connection
/// that is not offline. Both call `drain` only while `alive` still exists. Make the timer
/// first: a connectivity stream that replays its value drains at once, and the drain arms the
/// timer.
std::unique_ptr<OneShotTimer> outboxRetryTimer(TimerSource &timers, std::weak_ptr<bool> alive,
                                               std::function<void()> drain);
Subscription
drainOnConnectivity(const std::optional<Stream<Result<ConnectivityStatus>>> &connectivity,
                    std::weak_ptr<bool> alive, std::function<void()> drain);

} // namespace zavro
