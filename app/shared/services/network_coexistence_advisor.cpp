/*
 * Turns a flickering flag into a steady notice: each change passes through onDeadEnd, which delays
 * a true by settleTime and passes a false on at once. What gets through reaches settle, which
 * notifies or removes the notice only when the settled state changes.
 */
#include "app/shared/services/network_coexistence_advisor.h"

#include "app/shared/notices/app_notice_center.h"
#include "core/async/timer_source.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"

namespace zavro {

NetworkCoexistenceAdvisor::NetworkCoexistenceAdvisor(
    Stream<bool> deadEnds, std::shared_ptr<AppNoticeCenter> centre,
    std::shared_ptr<NotificationService> notifications, std::shared_ptr<TimerSource> timers)
    : m_deadEnds(std::move(deadEnds)), m_centre(std::move(centre)),
      m_notifications(std::move(notifications)),
      m_timers(timers ? std::move(timers) : qtTimerSource())
{}

NetworkCoexistenceAdvisor::~NetworkCoexistenceAdvisor()
{
    // Both the listener and the timer callback capture this, so neither may outlive the object;
    // cancelling first means no new dead end can arm another timer.
    m_subscription.cancel();
    m_settle.reset();
}

void NetworkCoexistenceAdvisor::start()
{
    if (m_started)
        return;
    m_started = true;
    m_subscription = m_deadEnds.listen([this](const bool &deadEnd) { onDeadEnd(deadEnd); },
                                       [this](std::exception_ptr error) {
                                           m_logger.warning("coexistence watch failed: " +
                                                            ErrorInfo::of(error).text);
                                       });
}

void NetworkCoexistenceAdvisor::onDeadEnd(bool deadEnd)
{
    // A repeated true must not restart the countdown, or frequent repeats would keep the notice
    // from ever appearing.
    if (m_lastSeen == deadEnd)
        return;
    m_lastSeen = deadEnd;
    if (!deadEnd) {
        m_settle.reset();
        settle(false);
        return;
    }
    // Only a dead end that lasts is worth a word: a roaming handover passes one briefly.
    m_settle = m_timers->createTimer([this] { settle(true); });
    m_settle->start(settleTime);
}

void NetworkCoexistenceAdvisor::settle(bool deadEnd)
{
    // A dead end of 4 s ends here: its timer is dropped, and with nothing raised yet there is
    // nothing to remove.
    if (m_lastSettled == deadEnd || (!m_lastSettled && !deadEnd))
        return;
    m_lastSettled = deadEnd;
    if (deadEnd)
        m_notifications->notify(NetworkCoexistenceHintNotification{});
    else
        m_centre->remove(noticeId);
}

} // namespace zavro
