#pragma once

#include "core/log/log_time.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class OneShotTimer;
class TimerSource;

/// The start/stop run of the live tagging page: the moment Start was pressed, the clock its label
/// shows while it runs, and the short hold of that label, frozen, once it stopped. Says every
/// visible change through `changed`, a tick of the clock included. Main thread only; owned by its
/// page controller.
class LiveTaggingRun
{
public:
    static constexpr auto tickInterval = std::chrono::milliseconds{100};
    /// How long a stopped run keeps its frozen label before the page goes idle.
    static constexpr auto stoppedRunHold = std::chrono::milliseconds{600};

    /// What one stopped run makes a scene of.
    struct Stopped
    {
        std::chrono::system_clock::time_point start;
        std::chrono::milliseconds duration{0};
    };

    LiveTaggingRun(TimerSource &timers, WallClock clock, std::function<void()> changed);
    ~LiveTaggingRun();
    LiveTaggingRun(const LiveTaggingRun &) = delete;
    LiveTaggingRun &operator=(const LiveTaggingRun &) = delete;

    /// A run started and has not gone idle yet: true while a stopped run holds its label.
    bool running() const { return m_start.has_value(); }
    /// Start was pressed and Stop not yet.
    bool open() const;
    /// Whole milliseconds the run has lasted, frozen once it stopped; 0 without a run.
    std::chrono::milliseconds elapsed() const;

    /// Starts a run now; nothing while one runs or holds its label.
    void start();
    /// Stops the open run and holds its label; none when no run is open.
    std::optional<Stopped> stop();
    /// Drops the run at once, open or holding, without a scene.
    void cancel();
    /// Stops the timers for good.
    void dispose();

private:
    void tick();

    WallClock m_clock;
    std::function<void()> m_changed;
    bool m_disposed = false;
    std::optional<std::chrono::system_clock::time_point> m_start;
    std::chrono::system_clock::time_point m_tickerTime;
    std::unique_ptr<OneShotTimer> m_ticker;
    std::unique_ptr<OneShotTimer> m_hold;
};

} // namespace zavro
