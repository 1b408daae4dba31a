#pragma once

#include "core/async/timer_source.h"
#include "core/stream/stream.h"
#include "video_player/async/completer.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

/// Time for the video player: its timers and the wall clock. Tests hand in a ManualTimerSource and
/// a clock that follows it, so waits of seconds run without waiting. Main thread only.
struct PlayerClock
{
    std::shared_ptr<TimerSource> timers;
    std::function<std::chrono::system_clock::time_point()> now;

    /// Qt timers and the system clock.
    static PlayerClock system();
};

/// Resumes after `duration` of the clock's time.
QCoro::Task<> sleepFor(PlayerClock clock, std::chrono::milliseconds duration);

/// Whether `task` ends within `timeout`: false at the time limit (the task keeps running and its
/// end is ignored). The task's own error is thrown when it ends first.
QCoro::Task<bool> finishesWithin(QCoro::Task<> task, PlayerClock clock,
                                 std::chrono::milliseconds timeout);

/// Formats a duration as hours:minutes:seconds with six fraction digits ("0:00:03.000000"), the
/// form every player log text uses.
std::string formatLogDuration(std::chrono::microseconds duration);

/// How a bounded wait for a stream value ended.
enum class WaitOutcome { value, timedOut, closed };
template <typename T> struct WaitResult
{
    WaitOutcome outcome = WaitOutcome::timedOut;
    std::optional<T> value;
};

/// Waits for the first value of `stream` that `accept` takes (a replayed current value counts),
/// for at most `timeout`; the stream ending first is `closed`. An error of the stream is thrown.
template <typename T, typename Accept>
QCoro::Task<WaitResult<T>> waitForValue(Stream<T> stream, Accept accept, PlayerClock clock,
                                        std::chrono::milliseconds timeout)
{
    Completer<WaitResult<T>> done;
    auto timer = clock.timers->createTimer([done]() mutable { done.complete({}); });
    timer->start(timeout);
    auto subscription = stream.listen(
        [done, accept](const T &value) mutable {
            if (!done.isCompleted() && accept(value))
                done.complete({WaitOutcome::value, value});
        },
        [done](std::exception_ptr error) mutable { done.fail(error); },
        [done]() mutable {
            done.complete({WaitOutcome::closed, std::nullopt});
        });
    auto result = co_await done;
    subscription.cancel();
    timer->stop();
    co_return result;
}

} // namespace zavro
