/*
 * The debounce runs from the last signal sent: with two seconds, signals at 0, 1.5 and 2.1 seconds
 * go out at 0 and 2.1.
 */
#include "domain/features/account/session_expired_notifier.h"

namespace zavro {

SessionExpiredNotifier::SessionExpiredNotifier(std::chrono::milliseconds debounce, Clock clock)
    : m_debounce(debounce),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{}

void SessionExpiredNotifier::signal()
{
    const auto now = m_clock();
    if (m_last && now - *m_last < m_debounce)
        return;
    m_last = now;
    m_signals.add(SessionExpired{});
}

} // namespace zavro
