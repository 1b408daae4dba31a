/*
 * Routes each notification to one presenter, with a single flag choosing between showing it and
 * only withdrawing outdated notices.
 */
#include "domain/notifications/notification_service.h"

namespace zavro {

NotificationService::NotificationService(
    std::vector<std::shared_ptr<NotificationPresenter>> presenters)
    : m_presenters(std::move(presenters))
{}

void NotificationService::notify(const ZavroNotification &notification)
{
    for (const auto &presenter : m_presenters) {
        if (presenter && presenter->accepts(notification)) {
            if (m_suppressed)
                presenter->withdrawOutdated(notification);
            else
                presenter->present(notification);
            // Stops even while suppressed, so later presenters that accept the same kind never see
            // it.
            return;
        }
    }
}

void NotificationService::suppress()
{
    // The flag starts true, so calling this before the first resume() skips the callback.
    if (m_suppressed)
        return;
    m_log.debug("Suppressing notifications");
    // Set before the callback, so a notify() made inside it already counts as suppressed.
    m_suppressed = true;
    if (m_onSuppress)
        m_onSuppress();
}

void NotificationService::resume()
{
    if (!m_suppressed)
        return;
    m_log.debug("Resuming notifications");
    m_suppressed = false;
}

} // namespace zavro
