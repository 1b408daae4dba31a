#pragma once

#include "core/log/zavro_logger.h"
#include "domain/notifications/zavro_notification.h"

#include <functional>
#include <memory>
#include <vector>

namespace zavro {

/// Shows the notifications of one kind.
class NotificationPresenter
{
public:
    virtual ~NotificationPresenter() = default;
    /// Whether `notification` is of the kind this presenter shows.
    virtual bool accepts(const ZavroNotification &notification) const = 0;
    virtual void present(const ZavroNotification &notification) = 0;
    /// Handed a notification of this kind while the service is suppressed, instead of
    /// `present`: shows nothing new, but may take back a standing notice the notification has
    /// made untrue (a "disconnected" warning once the link is back). Nothing by default.
    virtual void withdrawOutdated(const ZavroNotification &) {}
};

/// A presenter of the kind `N` and its subtypes.
template <typename N> class TypedNotificationPresenter : public NotificationPresenter
{
public:
    bool accepts(const ZavroNotification &notification) const final
    {
        return dynamic_cast<const N *>(&notification) != nullptr;
    }
    void present(const ZavroNotification &notification) final
    {
        present(static_cast<const N &>(notification));
    }
    void withdrawOutdated(const ZavroNotification &notification) final
    {
        withdrawOutdated(static_cast<const N &>(notification));
    }

protected:
    virtual void present(const N &notification) = 0;
    virtual void withdrawOutdated(const N &) {}
};

/// The one entry point for domain notifications: each goes to the first presenter, in the order
/// given, that accepts its kind. Suppressed from creation until the first route change, and again
/// after a logout until the next one, so that nothing raised while no page is shown pops up
/// later. Process-lifetime; main thread only.
class NotificationService
{
public:
    explicit NotificationService(std::vector<std::shared_ptr<NotificationPresenter>> presenters);

    /// Dropped when no presenter accepts it. While suppressed, its presenter is only asked to
    /// withdraw what it has made outdated, so that a sticky notice raised before a logout does not
    /// outlive the state it reported.
    void notify(const ZavroNotification &notification);
    void suppress();
    void resume();
    bool isSuppressed() const { return m_suppressed; }
    /// Runs on each suppression; the notice layer removes the transient notices that came from
    /// this service.
    void setOnSuppress(std::function<void()> onSuppress) { m_onSuppress = std::move(onSuppress); }

private:
    std::vector<std::shared_ptr<NotificationPresenter>> m_presenters;
    bool m_suppressed = true;
    std::function<void()> m_onSuppress;
    ZavroLogger m_log{"NotificationService"};
};

} // namespace zavro
