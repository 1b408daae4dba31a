/*
 * Builds a periodic timer from a one-shot timer that is started anew for each period. Each start
 * records when the period ends, from which pausing works out the time left for the next resume.
 */
#include "video_player/async/pausable_periodic_timer.h"

#include <algorithm>

namespace zavro {

using std::chrono::milliseconds;

PausablePeriodicTimer::PausablePeriodicTimer(PlayerClock clock, milliseconds period,
                                             std::function<void()> onTick)
    : m_clock(std::move(clock)), m_period(period), m_onTick(std::move(onTick)),
      m_timer(m_clock.timers->createTimer([this] { tick(); })), m_remaining(period)
{}

PausablePeriodicTimer::~PausablePeriodicTimer() = default;

void PausablePeriodicTimer::resume()
{
    if (m_running)
        return;
    m_running = true;
    schedule(m_remaining);
}

void PausablePeriodicTimer::pause()
{
    if (!m_running)
        return;
    m_running = false;
    m_timer->stop();
    const auto left = std::chrono::duration_cast<milliseconds>(m_periodEnds - m_clock.now());
    // Paused 4 s into a 10 s period, 6 s remain; the bounds hold even if the wall clock jumps.
    m_remaining = std::clamp(left, milliseconds{0}, m_period);
}

void PausablePeriodicTimer::schedule(milliseconds wait)
{
    m_periodEnds = m_clock.now() + wait;
    m_timer->start(wait);
}

void PausablePeriodicTimer::tick()
{
    if (!m_running)
        return;
    // Started before the callback, so that a pause() inside it stops this new wait.
    schedule(m_period);
    // Last: the callback may pause or destroy the timer.
    m_onTick();
}

} // namespace zavro
