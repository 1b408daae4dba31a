/*
 * Turns timer callbacks into awaitable waits and formats durations for logs. Timer and coroutine
 * share a completer, whose first completion decides the result.
 */
#include "video_player/async/player_clock.h"

#include <cstdio>

namespace zavro {

PlayerClock PlayerClock::system()
{
    return {qtTimerSource(), [] { return std::chrono::system_clock::now(); }};
}

QCoro::Task<> sleepFor(PlayerClock clock, std::chrono::milliseconds duration)
{
    Completer<> done;
    // The timer lives in the coroutine frame and so lasts until the wait ends.
    auto timer = clock.timers->createTimer([done]() mutable { done.complete(); });
    timer->start(duration);
    co_await done;
}

namespace {

// Owns the task, so it can run on after a timeout; an error arriving then changes nothing in the
// completed `done`.
QCoro::Task<> watch(QCoro::Task<> task, Completer<bool> done)
{
    try {
        co_await std::move(task);
        done.complete(true);
    } catch (...) {
        done.fail(std::current_exception());
    }
}

} // namespace

QCoro::Task<bool> finishesWithin(QCoro::Task<> task, PlayerClock clock,
                                 std::chrono::milliseconds timeout)
{
    Completer<bool> done;
    auto timer = clock.timers->createTimer([done]() mutable { done.complete(false); });
    timer->start(timeout);
    // Not awaited: QCoro tasks start at once, and the result comes through `done`.
    watch(std::move(task), done);
    const bool finished = co_await done;
    timer->stop();
    co_return finished;
}

std::string formatLogDuration(std::chrono::microseconds duration)
{
    const bool negative = duration.count() < 0;
    // 3,725,000,042 µs splits into 1 h, 2 min, 5 s and 42 µs, giving "1:02:05.000042".
    auto us = negative ? -duration.count() : duration.count();
    const auto hours = us / 3'600'000'000LL;
    us %= 3'600'000'000LL;
    const auto minutes = us / 60'000'000LL;
    us %= 60'000'000LL;
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld.%06lld", negative ? "-" : "",
                  static_cast<long long>(hours), static_cast<long long>(minutes),
                  static_cast<long long>(us / 1'000'000LL),
                  static_cast<long long>(us % 1'000'000LL));
    return text;
}

} // namespace zavro
