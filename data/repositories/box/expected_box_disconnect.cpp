#include "data/repositories/box/expected_box_disconnect.h"

#include "core/async/timer_source.h"

namespace zavro {

ExpectedBoxDisconnect::ExpectedBoxDisconnect(std::shared_ptr<TimerSource> timers,
                                             std::chrono::milliseconds window)
    : m_timers(std::move(timers)), m_window(window)
{}

ExpectedBoxDisconnect::~ExpectedBoxDisconnect() = default;

void ExpectedBoxDisconnect::expectDisconnect()
{
    m_timer = m_timers->createTimer([this] { clear(); });
    m_expected = true;
    m_timer->start(m_window);
}

void ExpectedBoxDisconnect::clear()
{
    // The timer's own callback lands here: it is stopped, not destroyed, while it runs.
    if (m_timer)
        m_timer->stop();
    m_expected = false;
}

} // namespace zavro
