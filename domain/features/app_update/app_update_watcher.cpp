/*
 * Runs update checks on two timers and announces a release whose key differs from the stored one.
 * The settings stream drives applyEnabled, which creates or drops the timers; each timer starts
 * runCheck, and its result goes out through m_announcements. Only acknowledge writes the stored
 * key, so runCheck keeps announcing until that has happened.
 */
#include "domain/features/app_update/app_update_watcher.h"

#include "domain/features/app_update/app_update_service.h"
#include "domain/features/settings/settings_repo.h"

#include "core/async/timer_source.h"
#include "core/platform/key_value_store.h"

#include <utility>

namespace zavro {

AppUpdateWatcher::AppUpdateWatcher(std::shared_ptr<KeyValueStore> preferences,
                                   std::shared_ptr<AppUpdateService> updates,
                                   std::shared_ptr<SettingsRepo> settings,
                                   std::shared_ptr<TimerSource> timers)
    : m_preferences(std::move(preferences)), m_updates(std::move(updates)),
      m_settings(std::move(settings)), m_timers(std::move(timers))
{}

AppUpdateWatcher::~AppUpdateWatcher()
{
    *m_alive = false;
}

std::string AppUpdateWatcher::releaseKey(const DesktopPlatformRelease &release)
{
    return release.version + "+" + std::to_string(release.build);
}

void AppUpdateWatcher::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_updates->checksActive())
        return;
    // The settings stream hands over the current value first, which starts the timers; later
    // values restart them only when the switch really changed.
    m_settingsSubscription = m_settings->watch().listen([this](const AppSettings &settings) {
        // m_lastEnabled starts empty, which equals neither true nor false, so the first value
        // always gets through.
        if (m_lastEnabled == settings.automaticUpdateChecks)
            return;
        m_lastEnabled = settings.automaticUpdateChecks;
        applyEnabled(settings.automaticUpdateChecks);
    });
}

void AppUpdateWatcher::applyEnabled(bool enabled)
{
    // Dropping both timers cancels what is scheduled, but a check already running still finishes.
    // Switching on again begins with the short first delay.
    m_firstCheck.reset();
    m_periodicCheck.reset();
    if (!enabled)
        return;
    m_firstCheck = m_timers->createTimer([this] { m_tasks.start(runCheck()); });
    // The timer is started again before the check, so the interval counts from its firing and not
    // from the end of the check. Checks fall at 30 s, 6 h, 12 h and so on.
    m_periodicCheck = m_timers->createTimer([this] {
        m_periodicCheck->start(checkInterval);
        m_tasks.start(runCheck());
    });
    m_firstCheck->start(firstCheckDelay);
    m_periodicCheck->start(checkInterval);
}

QCoro::Task<> AppUpdateWatcher::runCheck()
{
    // The first and the periodic check can fall together; one check at a time is enough.
    if (m_inFlight)
        co_return;
    const auto alive = m_alive;
    m_inFlight = true;
    const auto updates = m_updates;
    AppUpdateStatus status;
    // m_inFlight has to be cleared on the failure path too, or every later check would return at
    // once.
    try {
        auto checking = updates->checkForUpdates(true);
        status = co_await std::move(checking);
    } catch (...) {
        if (*alive) {
            m_inFlight = false;
            m_logger.warning("Update check failed", ErrorInfo::of(std::current_exception()));
        }
        co_return;
    }
    if (!*alive)
        co_return;
    m_inFlight = false;
    if (!status.available || !status.release)
        co_return;
    const auto key = releaseKey(*status.release);
    // Only one key is remembered: with "2.4.0+311" stored, that release stays silent while
    // "2.4.0+312" is announced.
    if (m_preferences->getString(announcedKey) == key)
        co_return;
    m_logger.info("Update available: " + key);
    m_announcements.add(AppUpdateAnnouncement{status, key});
}

QCoro::Task<> AppUpdateWatcher::acknowledge(std::string key)
{
    // The copies let the write finish even if the watcher is destroyed meanwhile; alive guards
    // only the logger.
    const auto alive = m_alive;
    const auto preferences = m_preferences;
    auto storing = preferences->setString(announcedKey, key);
    const auto stored = co_await std::move(storing);
    if (!stored && *alive)
        m_logger.warning("The announced release is not remembered; it is announced again",
                         stored.failure());
}

} // namespace zavro
