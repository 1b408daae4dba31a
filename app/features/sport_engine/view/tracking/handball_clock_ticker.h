#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zavro {

class OneShotTimer;
class TimerSource;

/// The handball clock between two projections: the manifest's elapsed time changes only when
/// the engine projects anew, so while the clock runs the panel counts whole seconds itself.
/// A new elapsed value starts the count afresh; stopping keeps the count, so running again with
/// the same value goes on from it. Main thread only; owned by the cockpit.
class HandballClockTicker
{
public:
    /// `onTick` runs after each counted second.
    HandballClockTicker(TimerSource &timers, std::function<void()> onTick);
    ~HandballClockTicker();

    /// The newest projection; the first call sets the starting value.
    void update(std::int64_t elapsedSeconds, bool running);
    /// Seconds counted since the last new elapsed value.
    std::int64_t ticks() const { return m_ticks; }
    /// The projected value plus the count while the clock runs; the projected value alone when
    /// it stands.
    std::int64_t shownSeconds() const;
    bool ticking() const;
    void stop();

private:
    void sync();

    std::unique_ptr<OneShotTimer> m_timer;
    std::function<void()> m_onTick;
    std::int64_t m_elapsed = 0;
    bool m_running = false;
    bool m_started = false;
    std::int64_t m_ticks = 0;
};

} // namespace zavro
