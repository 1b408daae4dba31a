#include "app/shared/notices/app_notice_messenger.h"

#include "app/shared/notices/app_notice_center.h"

#include <algorithm>
#include <atomic>

namespace zavro {

namespace {

/// Numbers the snack-bar notices of the whole process, so ids never repeat across engines.
std::atomic<long long> legacySnackBarCounter{0};

} // namespace

AppNoticeMessenger::AppNoticeMessenger(AppNoticeCenter *centre) : m_centre(centre) {}

AppNoticeMessageController AppNoticeMessenger::showSnackBar(std::string message,
                                                            std::chrono::milliseconds duration)
{
    if (!m_centre)
        return {};
    const std::string id = "legacy-snackbar-" + std::to_string(legacySnackBarCounter++);
    m_centre->legacyNoticeIds().push_back(id);
    TransientNoticeOptions options;
    options.duration = duration == snackBarDefaultDuration ? defaultNoticeDuration : duration;
    options.onClosed = [centre = m_centre, id] {
        if (centre)
            std::erase(centre->legacyNoticeIds(), id);
    };
    m_centre->upsert(AppNoticeSpec::transient(id, std::move(message), std::move(options)));
    return {};
}

void AppNoticeMessenger::hideCurrentSnackBar()
{
    if (!m_centre || m_centre->legacyNoticeIds().empty())
        return;
    const std::string newest = m_centre->legacyNoticeIds().back();
    std::erase(m_centre->legacyNoticeIds(), newest);
    m_centre->remove(newest);
}

void AppNoticeMessenger::clearSnackBars()
{
    if (!m_centre)
        return;
    const auto ids = std::exchange(m_centre->legacyNoticeIds(), {});
    for (const auto &id : ids)
        m_centre->remove(id);
}

} // namespace zavro
