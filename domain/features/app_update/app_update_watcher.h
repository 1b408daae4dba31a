#pragma once

#include "domain/features/app_update/desktop_release_manifest.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppUpdateService;
class KeyValueStore;
class OneShotTimer;
class SettingsRepo;
class TimerSource;

/// A newer release for the App shell to announce.
struct AppUpdateAnnouncement
{
    AppUpdateStatus status;
    /// "<version>+<build>", e.g. "2.4.0+311": what `acknowledge` stores once it is shown.
    std::string key;
    bool operator==(const AppUpdateAnnouncement &) const = default;
};

/// Looks for a newer release 30 s after the automatic checks are switched on (at start, by the
/// setting) and then every 6 hours, and announces each release once per installation. A release
/// counts as announced only when the shell acknowledges it, so one published while nobody
/// listens comes again at the next check. Main thread only; an app-lifetime service.
class AppUpdateWatcher
{
public:
    static constexpr auto firstCheckDelay = std::chrono::seconds{30};
    static constexpr auto checkInterval = std::chrono::hours{6};
    static constexpr const char *announcedKey = "app_update_announced_release_v1";

    AppUpdateWatcher(std::shared_ptr<KeyValueStore> preferences,
                     std::shared_ptr<AppUpdateService> updates,
                     std::shared_ptr<SettingsRepo> settings, std::shared_ptr<TimerSource> timers);
    ~AppUpdateWatcher();

    /// Follows the setting `automaticUpdateChecks`; a second call does nothing.
    void start();
    /// No replay.
    Stream<AppUpdateAnnouncement> announcements() const { return m_announcements.stream(); }
    /// The shell showed the announcement: its release is not announced again on this
    /// installation, across restarts.
    QCoro::Task<> acknowledge(std::string key);

    /// "<version>+<build>".
    static std::string releaseKey(const DesktopPlatformRelease &release);
    bool isChecking() const { return m_inFlight; }

private:
    void applyEnabled(bool enabled);
    QCoro::Task<> runCheck();

    std::shared_ptr<KeyValueStore> m_preferences;
    std::shared_ptr<AppUpdateService> m_updates;
    std::shared_ptr<SettingsRepo> m_settings;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<OneShotTimer> m_firstCheck;
    std::unique_ptr<OneShotTimer> m_periodicCheck;
    bool m_started = false;
    bool m_inFlight = false;
    std::optional<bool> m_lastEnabled;
    Subscription m_settingsSubscription;
    StreamController<AppUpdateAnnouncement> m_announcements;
    ZavroLogger m_logger{"AppUpdateWatcher"};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro
