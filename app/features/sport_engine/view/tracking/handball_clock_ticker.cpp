/*
 * Counts the seconds that pass between two calls of update with a one-shot timer that re-arms
 * itself, and adds them to the last given value while the clock runs.
 */
#include "app/features/sport_engine/view/tracking/handball_clock_ticker.h"

#include "core/async/timer_source.h"

#include <chrono>

namespace zavro {

namespace {
constexpr auto tick = std::chrono::seconds{1};
}

HandballClockTicker::HandballClockTicker(TimerSource &timers, std::function<void()> onTick)
    : m_onTick(std::move(onTick))
{
    m_timer = timers.createTimer([this] {
        ++m_ticks;
        // Re-armed before the callback runs, so a callback that calls stop has the last word.
        m_timer->start(tick);
        if (m_onTick)
            m_onTick();
    });
}

HandballClockTicker::~HandballClockTicker() = default;

void HandballClockTicker::update(std::int64_t elapsedSeconds, bool running)
{
    if (!m_started || elapsedSeconds != m_elapsed)
        m_ticks = 0;
    m_started = true;
    m_elapsed = elapsedSeconds;
    m_running = running;
    sync();
}

void HandballClockTicker::sync()
{
    // An active timer is left alone, so repeated updates do not stretch the second in progress.
    if (m_running && !m_timer->isActive())
        m_timer->start(tick);
    else if (!m_running)
        m_timer->stop();
}

std::int64_t HandballClockTicker::shownSeconds() const
{
    return m_running ? m_elapsed + m_ticks : m_elapsed;
}

bool HandballClockTicker::ticking() const
{
    return m_timer->isActive();
}

void HandballClockTicker::stop()
{
    m_running = false;
    m_timer->stop();
}

} // namespace zavro
