/*
 * Spaces out repeated offers with one reusable timer: arm() picks the wait from an attempt counter
 * that reset() returns to zero, while mayOfferNow() relies only on the separately recorded time of
 * the last offer.
 */
#include "data/repositories/sync/permission_reoffer_schedule.h"

#include "core/async/timer_source.h"

#include <algorithm>

namespace zavro {

PermissionReofferSchedule::PermissionReofferSchedule(std::function<void()> onFire,
                                                     std::shared_ptr<TimerSource> timers,
                                                     Clock clock)
    : m_onFire(std::move(onFire)), m_timers(timers ? std::move(timers) : qtTimerSource()),
      m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch());
        };
}

PermissionReofferSchedule::~PermissionReofferSchedule() = default;

void PermissionReofferSchedule::arm()
{
    // A call during a running wait neither restarts it nor advances the attempt.
    if (isArmed())
        return;
    // The index is clamped to the table: attempts 0 to 3 wait 120, 600, 1800 and 3600 seconds, and
    // attempt 7 still reads index 3.
    const auto index = std::min<std::size_t>(std::size_t(m_attempt), delays.size() - 1);
    ++m_attempt;
    if (!m_timer)
        m_timer = m_timers->createTimer([this] {
            // The callback may arm again: the timer is idle by now and is simply restarted.
            if (m_onFire)
                m_onFire();
        });
    m_timer->start(delays[index]);
}

void PermissionReofferSchedule::reset()
{
    if (m_timer)
        m_timer->stop();
    m_attempt = 0;
}

void PermissionReofferSchedule::recordOffer()
{
    m_lastOffer = m_clock();
}

bool PermissionReofferSchedule::mayOfferNow() const
{
    return !m_lastOffer || m_clock() - *m_lastOffer >= delays.front();
}

bool PermissionReofferSchedule::isArmed() const
{
    return m_timer && m_timer->isActive();
}

} // namespace zavro
