/*
 * Turns update announcements, the session's end and new access tokens into changes of one notice
 * centre, and hands route callbacks to services that it shares with other owners. The constructor
 * subscribes first and starts the state publishers last. Each show method fetches the current
 * catalogue, builds its notice and upserts it under a fixed id, while asynchronous work runs in
 * the shared task set. The shared flag m_disposed ties this together: the show methods, the late
 * session reading and the route callbacks check it before they act, and dispose() sets it before
 * it takes anything down.
 */
#include "app/app/root_notices.h"

#include "app/app/app_notice_texts.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_publishers.h"
#include "app/shared/notices/budget_exceeded_notifier.h"
#include "app/shared/notices/root_view_localizations.h"
#include "app/shared/notices/storage_budget_notice_acknowledgement_store.h"
#include "app/shared/views/downloads/storage_full_sheet_view.h"
#include "core/async/task_set.h"
#include "core/locator/service_locator.h"
#include "core/platform/key_value_store.h"
#include "core/platform/secure_store.h"
#include "data/repositories/account/parked_account_repository.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/session_expired_notifier.h"
#include "domain/features/app_update/app_update_watcher.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/features/sync/sync_manager.h"
#include "domain/features/sync/sync_use_cases.h"

namespace zavro {

namespace {

// The token listener removes the notice by this id, so raising and removing must keep using the
// same constant.
constexpr const char *sessionExpiredNoticeId = "session-expired";
constexpr const char *sessionExpiredActionKey = "app-notice-session-expired.action";
constexpr const char *updateNoticeId = "app-update";
constexpr std::chrono::milliseconds updateNoticeDuration{8000};
constexpr const char *secretsNotKeptNoticeId = "secrets-not-kept";
// Set once the user was told that this device keeps no sign-in across restarts.
constexpr const char *secretsNotKeptShownKey = "secrets_not_kept_notice_shown";

// The parked account is read afresh: the session's end may just have parked it.
QCoro::Task<> announceSessionExpired(RootNotices *notices, std::weak_ptr<bool> disposed,
                                     std::shared_ptr<ParkedAccountRepository> parked)
{
    // Stays empty when no account is parked, which the message can tell apart from a parked
    // account with 0 unsynced changes.
    std::optional<std::int64_t> parkedChanges;
    auto reading = parked->refresh();
    const auto account = co_await std::move(reading);
    if (account)
        parkedChanges = account->unsyncedChanges;
    // The notices may have been destroyed during the await, so the raw pointer is used only after
    // this check. An expired flag means the object is gone; a flag that reads true means it was
    // disposed of while something else still held the flag.
    if (const auto gone = disposed.lock(); gone && !*gone)
        notices->showSessionExpiredNotice(parkedChanges);
}

} // namespace

// Only m_failures is treated as optional later on; the other services are used without a null
// check, so the locator must provide them.
RootNotices::RootNotices(ServiceLocator &locator, AppRouterController &router, Actions actions,
                         std::shared_ptr<TaskSet> tasks)
    : m_actions(std::move(actions)), m_tasks(std::move(tasks)),
      m_centre(locator.get<AppNoticeCenter>()), m_rootView(locator.get<RootViewLocalizations>()),
      m_failures(locator.get<FailurePresentation>()),
      m_budgetExceeded(locator.get<BudgetExceededNotifier>()),
      m_parked(locator.get<ParkedAccountRepository>()), m_secrets(locator.get<SecureStore>()),
      m_preferences(locator.get<KeyValueStore>())
{
    // A release counts as announced once its notice is up, not when it was found.
    const auto updates = locator.get<AppUpdateWatcher>();
    m_updateAnnouncements = updates->announcements().listen(
        [this, weak = std::weak_ptr(updates)](const AppUpdateAnnouncement &announcement) {
            // The listener holds the watcher weakly, so this subscription does not keep it alive;
            // the lock then holds it while the announcement is handled.
            const auto watching = weak.lock();
            if (!watching || *m_disposed || !announcement.status.release)
                return;
            showUpdateAvailableNotice(announcement.status.release->version);
            m_tasks->start(watching->acknowledge(announcement.key));
        });
    // Each signal of the session's end raises the notice, with the parked account's changes.
    m_sessionExpired =
        locator.get<SessionExpiredNotifier>()->expired().listen([this](const SessionExpired &) {
            // The coroutine gets the flag as a weak pointer and the repository as a shared one:
            // the reading can finish without this object, but not without the repository.
            if (!*m_disposed)
                m_tasks->start(announceSessionExpired(this, m_disposed, m_parked));
        });
    // A new access token means the user signed in again: the session-expired notice has done
    // its work.
    m_tokens = locator.get<AuthStateRepository>()->watchToken().listen(
        [centre = m_centre](const std::optional<std::string> &token) {
            // An absent or empty token leaves the notice standing. The listener captures the
            // centre instead of this, so it needs nothing else from the object.
            if (token && !token->empty())
                centre->remove(sessionExpiredNoticeId);
        });
    startPublishers(locator, router);
}

// Callbacks held elsewhere share the flag and can be called after this object is gone; setting it
// here turns them into no-ops even if dispose() was never called.
RootNotices::~RootNotices()
{
    *m_disposed = true;
}

void RootNotices::startPublishers(ServiceLocator &locator, AppRouterController &router)
{
    AppNoticePublisherServices publishers;
    publishers.budgets = locator.get<StorageBudgetRepository>();
    publishers.budgetExceeded = m_budgetExceeded;
    publishers.acknowledgements = locator.get<StorageBudgetNoticeAcknowledgementStore>();
    publishers.sync = locator.get<SyncManager>();
    publishers.rejectedDocuments = locator.get<WatchPermissionRejectedDocumentsUseCase>();
    // The catalogue is passed as a function and looked up at each call, so the publishers get the
    // one current at that moment, which may be null.
    m_publishers = std::make_unique<AppNoticePublishers>(
        publishers, NoticePublisherContext{
                        m_centre, [rootView = m_rootView] { return rootView->current(); }, {}});
    // Builds a callback for one route: pushUnlessDisposed(StorageRoute{}) returns a function that
    // pushes StorageRoute while the flag is false. It owns a share of the flag but holds the
    // router as a plain pointer, so the flag must be set before the router goes away.
    auto pushUnlessDisposed = [disposed = m_disposed, router = &router](AppRoute route) {
        return [disposed, router, route] {
            if (!*disposed)
                router->push(route);
        };
    };
    // The storage notices lead to the data settings while this App shows pages, over the page
    // the user was on, so that the settings' back button returns there.
    locator.get<StorageFullSheetView>()->setOpenDataSettings(
        pushUnlessDisposed(SettingsDataRoute{}));
    // A full disk met by any write leads to the storage page, where space can be freed.
    if (m_failures)
        m_failures->setOpenStorage(pushUnlessDisposed(StorageRoute{}));
    // Unlike the handler above, this one opens the data settings and not the storage page, despite
    // the setter's name.
    m_budgetExceeded->setOpenStorage(pushUnlessDisposed(SettingsDataRoute{}));
}

void RootNotices::showSessionExpiredNotice(std::optional<std::int64_t> parkedChanges)
{
    const AppLocalizations *l10n = m_rootView->current();
    if (!l10n || *m_disposed)
        return;
    AppNoticeSpec spec;
    spec.id = sessionExpiredNoticeId;
    spec.message = sessionExpiredMessage(parkedChanges, *l10n);
    spec.variant = AppNoticeVariant::Error;
    spec.icon = AppNoticeIcon::Lock;
    // The label, key and callback are set together or not at all, so the notice never offers a
    // button that does nothing.
    if (m_actions.openSignIn) {
        spec.actionLabel = sessionExpiredAction(*l10n);
        spec.actionKey = std::string(sessionExpiredActionKey);
        spec.onAction = m_actions.openSignIn;
    }
    m_centre->upsert(std::move(spec));
}

void RootNotices::showUpdateAvailableNotice(const std::string &version)
{
    const AppLocalizations *l10n = m_rootView->current();
    if (!l10n || *m_disposed)
        return;
    TransientNoticeOptions options;
    options.title = updateAvailableTitle(*l10n);
    options.icon = AppNoticeIcon::Update;
    options.duration = updateNoticeDuration;
    if (m_actions.openUpdateFlow) {
        options.actionLabel = updateAvailableAction(*l10n);
        options.onAction = m_actions.openUpdateFlow;
    }
    m_centre->upsert(AppNoticeSpec::transient(
        updateNoticeId, updateAvailableMessage(version, *l10n), std::move(options)));
}

void RootNotices::showSecretsNotKeptNoticeOnce()
{
    // The checks run from left to right, so the preferences are read only on a device that loses
    // its secrets. A call made without a catalogue returns before the mark is written, and a later
    // call can still show the warning. Once "true" is stored, every further call ends here.
    const AppLocalizations *l10n = m_rootView->current();
    if (!l10n || *m_disposed || m_secrets->keepsSecretsAcrossRuns() ||
        m_preferences->getString(secretsNotKeptShownKey) == "true")
        return;
    TransientNoticeOptions options;
    options.title = secretsNotKeptTitle(*l10n);
    // A warning stays until the user closes it: it is said once only.
    options.variant = AppNoticeVariant::Warning;
    options.icon = AppNoticeIcon::Lock;
    m_centre->upsert(AppNoticeSpec::transient(secretsNotKeptNoticeId, secretsNotKeptMessage(*l10n),
                                              std::move(options)));
    // The write is started and not awaited; the task set carries it on after this method returns.
    m_tasks->start(m_preferences->setString(secretsNotKeptShownKey, "true"));
}

// The flag comes first, so that a callback fired during the teardown already does nothing. The
// handler given to StorageFullSheetView is not cleared here and relies on the flag alone.
void RootNotices::dispose()
{
    *m_disposed = true;
    m_publishers->dispose();
    m_budgetExceeded->setOpenStorage({});
    if (m_failures)
        m_failures->setOpenStorage({});
    m_updateAnnouncements.cancel();
    m_sessionExpired.cancel();
    m_tokens.cancel();
}

} // namespace zavro
