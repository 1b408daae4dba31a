/*
 * Times a single run with two one-shot timers: the ticker refreshes the displayed time and re-arms
 * itself, and after a stop the hold timer keeps the start a little longer before clearing it. The
 * start time doubles as the run's state, so a new run can begin only once it is reset.
 */
#include "app/features/session/view/live_tagging_run.h"

#include "core/async/timer_source.h"

#include <utility>

using namespace std::chrono;

namespace zavro {

LiveTaggingRun::LiveTaggingRun(TimerSource &timers, WallClock clock, std::function<void()> changed)
    : m_clock(std::move(clock)), m_changed(std::move(changed)), m_tickerTime(m_clock())
{
    m_ticker = timers.createTimer([this] { tick(); });
    m_hold = timers.createTimer([this] {
        if (m_disposed)
            return;
        m_start.reset();
        m_changed();
    });
}

LiveTaggingRun::~LiveTaggingRun() = default;

bool LiveTaggingRun::open() const
{
    // A stopped run keeps its start while its label holds; its ticker no longer runs.
    return m_start && m_ticker->isActive();
}

milliseconds LiveTaggingRun::elapsed() const
{
    if (!m_start)
        return milliseconds{0};
    return duration_cast<milliseconds>(m_tickerTime - *m_start);
}

void LiveTaggingRun::start()
{
    if (m_disposed || m_start)
        return;
    m_start = m_clock();
    m_tickerTime = *m_start;
    m_ticker->start(tickInterval);
    m_changed();
}

std::optional<LiveTaggingRun::Stopped> LiveTaggingRun::stop()
{
    if (m_disposed || !open())
        return std::nullopt;
    m_ticker->stop();
    // Reads the clock again, so a stop 1,250 ms after the start yields 1,250 and not the last
    // tick's 1,200.
    m_tickerTime = m_clock();
    m_hold->start(stoppedRunHold);
    return Stopped{*m_start, duration_cast<milliseconds>(m_tickerTime - *m_start)};
}

void LiveTaggingRun::cancel()
{
    m_ticker->stop();
    m_hold->stop();
    m_start.reset();
}

void LiveTaggingRun::dispose()
{
    m_disposed = true;
    m_ticker->stop();
    m_hold->stop();
}

void LiveTaggingRun::tick()
{
    if (m_disposed || !m_start)
        return;
    m_tickerTime = m_clock();
    // The timer fires once, so without this the label would freeze and open() would turn false.
    m_ticker->start(tickInterval);
    m_changed();
}

} // namespace zavro
