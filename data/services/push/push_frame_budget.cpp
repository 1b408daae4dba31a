/*
 * Limits how many frames reach the handler in a time window. The window opens with the first frame
 * admitted while no timer runs, and its end passes on the newest surplus frame, which counts as
 * the first of the next window.
 */
#include "data/services/push/push_frame_budget.h"

#include "core/async/timer_source.h"
#include "data/services/push/push_warning_throttle.h"

#include <string>
#include <utility>

namespace zavro {

PushFrameBudget::PushFrameBudget(std::shared_ptr<TimerSource> timers, int perWindow,
                                 std::chrono::milliseconds window, PushWarningThrottle &warnings,
                                 Handler handle)
    : m_timers(std::move(timers)), m_perWindow(perWindow), m_window(window), m_warnings(warnings),
      m_handle(std::move(handle))
{}

PushFrameBudget::~PushFrameBudget() = default;

void PushFrameBudget::admit(const QString &text)
{
    if (!m_windowTimer || !m_windowTimer->isActive()) {
        if (!m_windowTimer)
            m_windowTimer = m_timers->createTimer([this] { onWindowEnd(); });
        m_inWindow = 0;
        m_windowTimer->start(m_window);
    }
    // Past the budget a frame is not even parsed: a flood costs the loop a copy per frame.
    if (m_inWindow >= m_perWindow) {
        m_held = text;
        ++m_pastBudget;
        return;
    }
    ++m_inWindow;
    m_handle(text);
}

void PushFrameBudget::stop()
{
    m_windowTimer.reset();
    m_held.reset();
}

void PushFrameBudget::reset()
{
    m_windowTimer.reset();
    m_inWindow = 0;
    m_held.reset();
    m_pastBudget = 0;
}

void PushFrameBudget::onWindowEnd()
{
    m_inWindow = 0;
    auto held = std::exchange(m_held, std::nullopt);
    const auto pastBudget = std::exchange(m_pastBudget, 0);
    // One surplus frame is held, not dropped: with a budget of 3, 8 frames leave 5 past it, and 4
    // are reported as dropped.
    if (pastBudget > 1)
        m_warnings.warn("budget", "reverb dropped " + std::to_string(pastBudget - 1) +
                                      " frames past the budget of " + std::to_string(m_perWindow) +
                                      " in " + std::to_string(m_window.count()) + " ms");
    if (!held)
        return;
    // The latest frame stands for those dropped before it and opens the next window.
    ++m_inWindow;
    // Started before the handler runs, because the handler may call stop or reset, which destroy
    // the timer. The frame was moved into a local for the same reason.
    m_windowTimer->start(m_window);
    m_handle(*held);
}

} // namespace zavro
