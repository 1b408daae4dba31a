#include "domain/features/sync/recorder_pull_hint_notifier.h"

#include "core/async/timer_source.h"

namespace zavro {

RecorderPullHintNotifier::RecorderPullHintNotifier(std::shared_ptr<TimerSource> timers,
                                                   std::chrono::milliseconds window)
    : m_timers(std::move(timers)), m_window(window)
{
    m_timer = m_timers->createTimer([this] { windowClosed(); });
}

RecorderPullHintNotifier::~RecorderPullHintNotifier()
{
    m_timer.reset();
    m_hints.close();
}

void RecorderPullHintNotifier::pulse()
{
    if (!m_hints.hasListener())
        return;
    if (m_windowOpen) {
        m_trailing = true;
        return;
    }
    m_windowOpen = true;
    m_timer->start(m_window);
    m_hints.add(RecorderPullHint{});
}

void RecorderPullHintNotifier::windowClosed()
{
    if (!m_trailing) {
        m_windowOpen = false;
        return;
    }
    // The trailing hint opens the next window, so a steady stream of pulses gives one hint per
    // window.
    m_trailing = false;
    m_timer->start(m_window);
    m_hints.add(RecorderPullHint{});
}

} // namespace zavro
