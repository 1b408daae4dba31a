#pragma once

#include "core/stream/stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppNoticeCenter;
class AppNoticePublishers;
class AppRouterController;
class AppUpdateWatcher;
class BudgetExceededNotifier;
class FailurePresentation;
class KeyValueStore;
class ParkedAccountRepository;
class RootViewLocalizations;
class SecureStore;
class ServiceLocator;
class TaskSet;

/// The notices the App raises over its root view besides those of its pages: the state
/// publishers around every page, the sticky "session-expired" notice at each end of the session
/// (gone once a new access token arrives), the "app-update" notice for each release the watcher
/// announces (announced once it is up) and the "secrets-not-kept" warning. Their actions lead to
/// the sign-in, the update flow, the data settings or the storage page. Nothing is shown while
/// the root view has no catalogue, nor after `dispose`. Main thread only; owned by the App,
/// whose task set runs the writes.
class RootNotices
{
public:
    struct Actions
    {
        /// Opens the sign-in; empty leaves the "session-expired" notice without action.
        std::function<void()> openSignIn;
        /// Opens the update flow; empty leaves the "app-update" notice without action.
        std::function<void()> openUpdateFlow;
    };

    RootNotices(ServiceLocator &locator, AppRouterController &router, Actions actions,
                std::shared_ptr<TaskSet> tasks);
    ~RootNotices();

    /// The sticky "session-expired" notice; `parkedChanges` as in `sessionExpiredMessage`.
    void showSessionExpiredNotice(std::optional<std::int64_t> parkedChanges);
    /// The timed "app-update" notice for release `version`, whose action opens the update flow.
    void showUpdateAvailableNotice(const std::string &version);
    /// On a device whose secure store keeps nothing past this run, the warning that the sign-in
    /// is lost at every restart; the preferences remember that it was shown, so it comes once
    /// per device.
    void showSecretsNotKeptNoticeOnce();
    void dispose();

private:
    void startPublishers(ServiceLocator &locator, AppRouterController &router);

    Actions m_actions;
    std::shared_ptr<TaskSet> m_tasks;
    std::shared_ptr<AppNoticeCenter> m_centre;
    std::shared_ptr<RootViewLocalizations> m_rootView;
    std::shared_ptr<FailurePresentation> m_failures;
    std::shared_ptr<BudgetExceededNotifier> m_budgetExceeded;
    std::shared_ptr<ParkedAccountRepository> m_parked;
    std::shared_ptr<SecureStore> m_secrets;
    std::shared_ptr<KeyValueStore> m_preferences;
    std::unique_ptr<AppNoticePublishers> m_publishers;
    Subscription m_updateAnnouncements;
    Subscription m_sessionExpired;
    Subscription m_tokens;
    // Shared with the session-expired readings, which may end after the notices are gone.
    std::shared_ptr<bool> m_disposed = std::make_shared<bool>(false);
};

} // namespace zavro
