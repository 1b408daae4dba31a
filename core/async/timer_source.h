#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace zavro {

/// A restartable single-shot timer. Destroying it stops it; its callback may destroy it.
class OneShotTimer
{
public:
    virtual ~OneShotTimer() = default;
    /// Starts the countdown afresh; a countdown already running is forgotten.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

/// Makes the timers of time-based helpers (debounce, back-off), so that tests hand in a
/// ManualTimerSource and never wait. Main thread only.
class TimerSource
{
public:
    virtual ~TimerSource() = default;
    virtual std::unique_ptr<OneShotTimer> createTimer(std::function<void()> onTimeout) = 0;
};

/// Timers on the Qt event loop (QTimer); the source every production caller uses.
std::shared_ptr<TimerSource> qtTimerSource();

/// Virtual time for tests: its timers fire only from advance(), in the order they fall due (equal
/// due times in the order they were started). A timer outliving its source never fires.
class ManualTimerSource : public TimerSource
{
public:
    ManualTimerSource();
    ~ManualTimerSource() override;

    std::unique_ptr<OneShotTimer> createTimer(std::function<void()> onTimeout) override;

    /// Moves virtual time forward, firing every timer that falls due on the way, each at its own
    /// due time; timers started by a callback fire too when they fall due inside the span.
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds elapsed() const;
    std::size_t activeTimers() const;

    struct Queue;

private:
    std::shared_ptr<Queue> m_queue;
};

} // namespace zavro
