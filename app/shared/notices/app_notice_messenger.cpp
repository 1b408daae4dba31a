/*
 * Turns snack-bar calls into notices of the centre, or hands them to the page's presenter when
 * there is no centre. Each notice gets a fresh id, appended to a list that the centre holds, so
 * separate messengers over one centre act on the same snack bars. Hiding takes the last id,
 * clearing takes them all, and onClosed drops the id of a notice that goes any other way.
 */
#include "app/shared/notices/app_notice_messenger.h"

#include "app/shared/notices/app_notice_center.h"
#include "core/locator/service_locator.h"

#include <algorithm>
#include <atomic>

namespace zavro {

namespace {

/// Numbers the snack-bar notices of the whole process, so ids never repeat across engines.
std::atomic<long long> legacySnackBarCounter{0};

} // namespace

AppNoticeMessenger::AppNoticeMessenger(AppNoticeCenter *centre,
                                       std::weak_ptr<SnackBarPresenter> page)
    : m_centre(centre), m_page(std::move(page))
{}

AppNoticeMessageController AppNoticeMessenger::showSnackBar(std::string message,
                                                            std::chrono::milliseconds duration)
{
    if (!m_centre) {
        // The page shows it as it shows any snack bar: with the display time it was given.
        if (const auto page = m_page.lock())
            page->showSnackBar(message, duration);
        return {};
    }
    const std::string id = "legacy-snackbar-" + std::to_string(legacySnackBarCounter++);
    // Listed before upsert, so that onClosed finds the id however soon the notice closes.
    m_centre->legacyNoticeIds().push_back(id);
    TransientNoticeOptions options;
    // 2500 ms stays 2500, while 4000 becomes 6000, even when the caller passed 4000 explicitly.
    options.duration = duration == snackBarDefaultDuration ? defaultNoticeDuration : duration;
    // The notice may outlast this messenger, so the callback captures the centre's QPointer and
    // the id, not `this`.
    options.onClosed = [centre = m_centre, id] {
        if (centre)
            std::erase(centre->legacyNoticeIds(), id);
    };
    m_centre->upsert(AppNoticeSpec::transient(id, std::move(message), std::move(options)));
    return {};
}

void AppNoticeMessenger::hideCurrentSnackBar()
{
    if (!m_centre) {
        if (const auto page = m_page.lock())
            page->hideCurrentSnackBar();
        return;
    }
    if (m_centre->legacyNoticeIds().empty())
        return;
    // A copy, because the erase below destroys the list's own string before remove needs it.
    const std::string newest = m_centre->legacyNoticeIds().back();
    std::erase(m_centre->legacyNoticeIds(), newest);
    m_centre->remove(newest);
}

void AppNoticeMessenger::clearSnackBars()
{
    if (!m_centre) {
        if (const auto page = m_page.lock())
            page->clearSnackBars();
        return;
    }
    // The list is emptied before the loop: onClosed erases from it, which would otherwise change
    // the container being walked.
    const auto ids = std::exchange(m_centre->legacyNoticeIds(), {});
    for (const auto &id : ids)
        m_centre->remove(id);
}

AppNoticeMessenger appNoticeMessenger(ServiceLocator &locator,
                                      std::weak_ptr<SnackBarPresenter> page)
{
    return AppNoticeMessenger(locator.getIfRegistered<AppNoticeCenter>().get(), std::move(page));
}

std::optional<AppNoticeMessenger> maybeAppNoticeMessenger(ServiceLocator &locator,
                                                          std::weak_ptr<SnackBarPresenter> page)
{
    // The page is checked only now; if it goes later, the messenger's calls simply show nothing.
    if (!locator.isRegistered<AppNoticeCenter>() && page.expired())
        return std::nullopt;
    return appNoticeMessenger(locator, std::move(page));
}

} // namespace zavro
