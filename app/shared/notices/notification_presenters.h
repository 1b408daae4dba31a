#pragma once

#include "domain/notifications/notification_service.h"
#include "domain/notifications/session_event_notifications.h"

#include <memory>
#include <vector>

// The presenters of the notification service: each turns one kind of domain notification into a
// notice in the user's language. They hold no state and are one-line variations of one idea, so
// the family shares this pair of files.

namespace zavro {

class AppNoticeCenter;
class FailurePresentation;
class RootViewLocalizations;

/// What every presenter shows its notices through. A notification that arrives while no root
/// view exists is dropped.
struct NoticePresenterContext
{
    std::shared_ptr<AppNoticeCenter> centre;
    std::shared_ptr<RootViewLocalizations> rootView;
};

class FailurePresenter final : public TypedNotificationPresenter<FailureNotification>
{
public:
    explicit FailurePresenter(std::shared_ptr<FailurePresentation> failures);

protected:
    void present(const FailureNotification &notification) override;

private:
    std::shared_ptr<FailurePresentation> m_failures;
};

class EventsAddedPresenter final : public TypedNotificationPresenter<EventsAddedNotification>
{
public:
    explicit EventsAddedPresenter(NoticePresenterContext context) : m_context(std::move(context)) {}

protected:
    void present(const EventsAddedNotification &notification) override;

private:
    NoticePresenterContext m_context;
};

class EventsRemovedPresenter final : public TypedNotificationPresenter<EventsRemovedNotification>
{
public:
    explicit EventsRemovedPresenter(NoticePresenterContext context) : m_context(std::move(context))
    {}

protected:
    void present(const EventsRemovedNotification &notification) override;

private:
    NoticePresenterContext m_context;
};

/// Connected and disconnected share the id "box-connection": a reconnect turns the sticky warning
/// into a short success notice in place. A reconnect while notifications are suppressed (around a
/// logout) shows nothing but still takes the warning down.
class BoxConnectionPresenter final : public TypedNotificationPresenter<BoxConnectionNotification>
{
public:
    explicit BoxConnectionPresenter(NoticePresenterContext context) : m_context(std::move(context))
    {}

protected:
    void present(const BoxConnectionNotification &notification) override;
    void withdrawOutdated(const BoxConnectionNotification &notification) override;

private:
    NoticePresenterContext m_context;
};

class ConnectivityChangePresenter final
    : public TypedNotificationPresenter<ConnectivityChangeNotification>
{
public:
    explicit ConnectivityChangePresenter(NoticePresenterContext context)
        : m_context(std::move(context))
    {}

protected:
    void present(const ConnectivityChangeNotification &notification) override;
    /// Back online while suppressed: the sticky "no internet" warning goes, nothing is shown.
    void withdrawOutdated(const ConnectivityChangeNotification &notification) override;

private:
    NoticePresenterContext m_context;
};

class NetworkCoexistenceHintPresenter final
    : public TypedNotificationPresenter<NetworkCoexistenceHintNotification>
{
public:
    explicit NetworkCoexistenceHintPresenter(NoticePresenterContext context)
        : m_context(std::move(context))
    {}

protected:
    void present(const NetworkCoexistenceHintNotification &notification) override;

private:
    NoticePresenterContext m_context;
};

class TaggingFocusLastCategoryPresenter final
    : public TypedNotificationPresenter<TaggingFocusLastCategoryNotification>
{
public:
    explicit TaggingFocusLastCategoryPresenter(NoticePresenterContext context)
        : m_context(std::move(context))
    {}

protected:
    void present(const TaggingFocusLastCategoryNotification &notification) override;

private:
    NoticePresenterContext m_context;
};

/// The presenters in the order the notification service tries them.
std::vector<std::shared_ptr<NotificationPresenter>>
notificationPresenters(NoticePresenterContext context,
                       std::shared_ptr<FailurePresentation> failures);

} // namespace zavro
