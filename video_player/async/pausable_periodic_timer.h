#pragma once

#include "video_player/async/player_clock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace zavro {

/// A periodic timer that can be paused and resumed: a resumed timer first waits out the rest of
/// the period it was paused in, then ticks at its full period again. Created paused. Main thread.
class PausablePeriodicTimer
{
public:
    PausablePeriodicTimer(PlayerClock clock, std::chrono::milliseconds period,
                          std::function<void()> onTick);
    ~PausablePeriodicTimer();

    void resume();
    void pause();
    bool isRunning() const { return m_running; }

private:
    void schedule(std::chrono::milliseconds wait);
    void tick();

    PlayerClock m_clock;
    std::chrono::milliseconds m_period;
    std::function<void()> m_onTick;
    std::unique_ptr<OneShotTimer> m_timer;
    bool m_running = false;
    /// What is left of the current period while paused.
    std::chrono::milliseconds m_remaining;
    std::chrono::system_clock::time_point m_periodEnds;
};

} // namespace zavro
