/*
 * Logs the first warning of each kind in a window and counts the rest for one closing line. The
 * window opens with the first warning after the previous one ended, and the kinds share one count.
 */
#include "data/services/push/push_warning_throttle.h"

#include "core/async/timer_source.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace zavro {

PushWarningThrottle::PushWarningThrottle(std::shared_ptr<TimerSource> timers,
                                         std::chrono::milliseconds window)
    : m_timers(std::move(timers)), m_window(window)
{}

PushWarningThrottle::~PushWarningThrottle() = default;

void PushWarningThrottle::warn(const char *kind, const std::string &message,
                               std::optional<ErrorInfo> error)
{
    if (!m_windowTimer || !m_windowTimer->isActive()) {
        if (!m_windowTimer)
            m_windowTimer = m_timers->createTimer([this] { onWindowEnd(); });
        m_warnedKinds.clear();
        m_windowTimer->start(m_window);
    }
    // Compares the characters, not the pointers, as equal literals may have different addresses.
    const auto seen = [kind](const char *logged) { return std::string_view(logged) == kind; };
    if (std::any_of(m_warnedKinds.begin(), m_warnedKinds.end(), seen)) {
        ++m_heldBack;
        m_lastHeldBack = message;
        return;
    }
    m_warnedKinds.push_back(kind);
    m_log.warning(message, std::move(error));
}

void PushWarningThrottle::flush()
{
    if (!m_windowTimer)
        return;
    // The timer goes first, so it cannot fire later for a window already told; the next warning
    // creates a new one.
    m_windowTimer.reset();
    onWindowEnd();
}

void PushWarningThrottle::onWindowEnd()
{
    m_warnedKinds.clear();
    const auto heldBack = std::exchange(m_heldBack, 0);
    if (heldBack == 0)
        return;
    // Cuts to whole seconds: a window of 1500 ms is told as 1 s.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_window);
    m_log.warning("reverb: " + std::to_string(heldBack) + " more warnings in the last " +
                  std::to_string(seconds.count()) +
                  " s (the latest: " + std::exchange(m_lastHeldBack, {}) + ")");
}

} // namespace zavro
