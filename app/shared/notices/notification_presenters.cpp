/*
 * Turns domain notifications into notices with fixed ids and translated texts. Apart from
 * failures, which go to the failure presentation, each presenter asks the root view for its
 * catalogue, drops the notification if there is none, and otherwise upserts a notice built by one
 * shared helper. A fixed id lets a newer notice take the place of the earlier one of its kind.
 * Passing news gets a duration, while lasting conditions get none and stay up until they are
 * replaced, removed or closed.
 */
#include "app/shared/notices/notification_presenters.h"

#include "app/shared/failures/failure_presentation.h"
#include "app/shared/format/time_format.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/root_view_localizations.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace zavro {

namespace {

using std::chrono::milliseconds;

// The translation call takes an int for its plural form, so the size is capped before narrowing:
// 3,000,000,000 becomes 2,147,483,647 rather than a negative number.
int count(std::size_t n)
{
    return int(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
}

/// Raised by the notification service: cleared at logout while timed.
AppNoticeSpec serviceNotice(std::string id, AppNoticeVariant variant, AppNoticeIcon icon,
                            std::string title, std::string message,
                            std::optional<milliseconds> duration)
{
    AppNoticeSpec spec;
    spec.id = std::move(id);
    spec.variant = variant;
    spec.icon = icon;
    spec.title = std::move(title);
    spec.message = std::move(message);
    spec.duration = duration;
    spec.source = AppNoticeSource::NotificationService;
    return spec;
}

// Tally of a list by kind; whatever is not a Scene counts as an action, so the two add up to the
// size of the list.
struct EventCounts
{
    std::size_t scenes = 0;
    std::size_t actions = 0;
};

EventCounts countEvents(const std::vector<SessionEvent> &events)
{
    EventCounts counts;
    for (const auto &event : events)
        (std::holds_alternative<Scene>(event) ? counts.scenes : counts.actions) += 1;
    return counts;
}

// Names the kind only when the list holds just that kind. Two scenes give the scene wording with
// 2; two scenes and one action give the item wording with 3. An empty list also lands in the item
// wording, with 0.
std::string eventsTitle(const std::vector<SessionEvent> &events, bool added,
                        const AppLocalizations &l10n)
{
    const auto counts = countEvents(events);
    QString title;
    if (counts.scenes > 0 && counts.actions == 0)
        title = added ? l10n.translate("NotificationPresenters", "%n scene(s) created", nullptr,
                                       count(counts.scenes))
                      : l10n.translate("NotificationPresenters", "%n scene(s) deleted", nullptr,
                                       count(counts.scenes));
    else if (counts.actions > 0 && counts.scenes == 0)
        title = added ? l10n.translate("NotificationPresenters", "%n event(s) created", nullptr,
                                       count(counts.actions))
                      : l10n.translate("NotificationPresenters", "%n event(s) deleted", nullptr,
                                       count(counts.actions));
    else
        title = added ? l10n.translate("NotificationPresenters", "Added %n item(s)", nullptr,
                                       count(events.size()))
                      : l10n.translate("NotificationPresenters", "Removed %n item(s)", nullptr,
                                       count(events.size()));
    return title.toStdString();
}

// A single event is described by name and time, several only by their counts. Two scenes and one
// action give two parts joined by a comma, scenes first; an empty list gives an empty message.
std::string eventsMessage(const std::vector<SessionEvent> &events, const AppLocalizations &l10n)
{
    if (events.size() == 1) {
        const auto &event = events.front();
        // The lambda returns the name by value, and binding it to a const reference keeps that
        // temporary alive to the end of the block.
        const auto &name = std::visit([](const auto &e) { return e.name; }, event);
        // The line break belongs to the name, so an unnamed event does not start with a blank
        // line.
        QString message = name ? QString::fromStdString(*name) + QLatin1Char('\n') : QString{};
        if (const auto *scene = std::get_if<Scene>(&event)) {
            // The cast cuts off fractions instead of rounding: 12.9 seconds are shown as 12.
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(scene->duration).count();
            message += l10n.translate("NotificationPresenters", "Start: %1, Duration: %2s")
                           .arg(QString::fromStdString(formatCurrentTime(l10n, scene->startTime)))
                           .arg(seconds);
        } else {
            message +=
                l10n.translate("NotificationPresenters", "Time: %1")
                    .arg(QString::fromStdString(formatCurrentTime(l10n, sessionEventStart(event))));
        }
        return message.toStdString();
    }
    // Kinds with a count of zero are left out, so a list of one kind has no comma.
    const auto counts = countEvents(events);
    QStringList parts;
    if (counts.scenes > 0)
        parts << l10n.translate("NotificationPresenters", "%n scene(s)", nullptr,
                                count(counts.scenes));
    if (counts.actions > 0)
        parts << l10n.translate("NotificationPresenters", "%n event(s)", nullptr,
                                count(counts.actions));
    return parts.join(QStringLiteral(", ")).toStdString();
}

} // namespace

FailurePresenter::FailurePresenter(std::shared_ptr<FailurePresentation> failures)
    : m_failures(std::move(failures))
{}

// Needs no catalogue check of its own, since the text is left to the failure presentation.
void FailurePresenter::present(const FailureNotification &notification)
{
    std::optional<FailedOperation> operation;
    // Only the derived notification knows which operation failed; for a plain failure the cast
    // gives null and the operation stays empty.
    if (const auto *failed = dynamic_cast<const OperationFailureNotification *>(&notification))
        operation = failed->operation;
    m_failures->showFailureSnackBar(notification.failure, operation);
}

// Further additions reuse the id, so the notice tells of the latest batch and not of a running
// total.
void EventsAddedPresenter::present(const EventsAddedNotification &notification)
{
    const auto *l10n = m_context.rootView->current();
    if (!l10n)
        return;
    m_context.centre->upsert(
        serviceNotice("events-added", AppNoticeVariant::Success, AppNoticeIcon::AddCircle,
                      eventsTitle(notification.events, true, *l10n),
                      eventsMessage(notification.events, *l10n), AppNoticeSpec::successDuration));
}

// Has an id apart from that of additions, so a removal does not overwrite the notice of a
// preceding addition.
void EventsRemovedPresenter::present(const EventsRemovedNotification &notification)
{
    const auto *l10n = m_context.rootView->current();
    if (!l10n)
        return;
    m_context.centre->upsert(
        serviceNotice("events-removed", AppNoticeVariant::Info, AppNoticeIcon::Delete,
                      eventsTitle(notification.events, false, *l10n),
                      eventsMessage(notification.events, *l10n), AppNoticeSpec::infoDuration));
}

// Both branches must keep the same id, which withdrawOutdated also removes; with different ids a
// reconnect would leave the sticky warning standing beside the success notice.
void BoxConnectionPresenter::present(const BoxConnectionNotification &notification)
{
    const auto *l10n = m_context.rootView->current();
    if (!l10n)
        return;
    if (notification.connected)
        m_context.centre->upsert(serviceNotice(
            "box-connection", AppNoticeVariant::Success, AppNoticeIcon::VideoCamera, "Zavro Box",
            l10n->translate("NotificationPresenters", "Zavro Box Connected").toStdString(),
            AppNoticeSpec::successDuration));
    else
        m_context.centre->upsert(serviceNotice(
            "box-connection", AppNoticeVariant::Warning, AppNoticeIcon::VideoCameraOff, "Zavro Box",
            l10n->translate("NotificationPresenters", "Zavro Box Disconnected").toStdString(),
            std::nullopt));
}

// Removes by id without needing a catalogue. A disconnect is left alone here, because the warning
// still up would then be true.
void BoxConnectionPresenter::withdrawOutdated(const BoxConnectionNotification &notification)
{
    if (notification.connected)
        m_context.centre->remove("box-connection");
}

// Any status but offline, mobile data included, makes the sticky warning untrue. The id has to
// match the one used in present.
void ConnectivityChangePresenter::withdrawOutdated(
    const ConnectivityChangeNotification &notification)
{
    if (notification.status != ConnectivityStatus::Offline)
        m_context.centre->remove("connectivity-status");
}

// All statuses write to one id: going offline replaces a timed notice with a sticky one, and
// coming back turns that into a timed one again.
void ConnectivityChangePresenter::present(const ConnectivityChangeNotification &notification)
{
    const auto *l10n = m_context.rootView->current();
    if (!l10n)
        return;
    const auto title = l10n->translate("NotificationPresenters", "Connectivity").toStdString();
    // There is no default, so a status added to the enum shows nothing until it gets a case, and
    // compilers that check enum switches can point it out.
    switch (notification.status) {
    case ConnectivityStatus::Wifi:
        m_context.centre->upsert(serviceNotice(
            "connectivity-status", AppNoticeVariant::Success, AppNoticeIcon::Wifi, title,
            l10n->translate("NotificationPresenters", "Connected via WiFi").toStdString(),
            AppNoticeSpec::successDuration));
        return;
    case ConnectivityStatus::MobileData:
        m_context.centre->upsert(serviceNotice(
            "connectivity-status", AppNoticeVariant::Info, AppNoticeIcon::CellTower, title,
            l10n->translate("NotificationPresenters", "Connected via mobile data").toStdString(),
            AppNoticeSpec::infoDuration));
        return;
    case ConnectivityStatus::Offline:
        m_context.centre->upsert(serviceNotice(
            "connectivity-status", AppNoticeVariant::Warning, AppNoticeIcon::WifiOff, title,
            l10n->translate("NotificationPresenters", "No internet connection").toStdString(),
            std::nullopt));
        return;
    }
}

// The id differs from that of the connectivity status, so this hint can stand beside that notice
// and is not taken down by its withdrawal. Without a duration it does not time out.
void NetworkCoexistenceHintPresenter::present(const NetworkCoexistenceHintNotification &)
{
    const auto *l10n = m_context.rootView->current();
    if (!l10n)
        return;
    m_context.centre->upsert(serviceNotice(
        "network-coexistence", AppNoticeVariant::Warning, AppNoticeIcon::WifiNoInternet,
        l10n->translate("NotificationPresenters", "Connectivity").toStdString(),
        l10n->translate(
                "NotificationPresenters",
                "This WiFi has no internet and no cellular fallback is available — check your "
                "WiFi settings to get back online.")
            .toStdString(),
        std::nullopt));
}

// Explains a refused choice rather than a lasting condition, hence the timed info notice; repeated
// attempts reuse the one id instead of piling up.
void TaggingFocusLastCategoryPresenter::present(const TaggingFocusLastCategoryNotification &)
{
    const auto *l10n = m_context.rootView->current();
    if (!l10n)
        return;
    m_context.centre->upsert(serviceNotice(
        "tagging-focus-last-category", AppNoticeVariant::Info, AppNoticeIcon::Filter,
        l10n->translate("NotificationPresenters", "At least one category").toStdString(),
        l10n->translate("NotificationPresenters",
                        "One category has to stay active. Use \"All categories\" to lift the "
                        "focus entirely.")
            .toStdString(),
        AppNoticeSpec::infoDuration));
}

// Each presenter gets its own copy of the context, but the copies share the same centre and
// catalogue holder. A new presenter has to be added to this list to be handed to the service.
std::vector<std::shared_ptr<NotificationPresenter>>
notificationPresenters(NoticePresenterContext context,
                       std::shared_ptr<FailurePresentation> failures)
{
    return {
        std::make_shared<FailurePresenter>(std::move(failures)),
        std::make_shared<EventsAddedPresenter>(context),
        std::make_shared<EventsRemovedPresenter>(context),
        std::make_shared<BoxConnectionPresenter>(context),
        std::make_shared<ConnectivityChangePresenter>(context),
        std::make_shared<NetworkCoexistenceHintPresenter>(context),
        std::make_shared<TaggingFocusLastCategoryPresenter>(context),
    };
}

} // namespace zavro
