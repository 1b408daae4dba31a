/*
 * Folds two independent signals, hidden windows and system sleep, into one paused state. Lifecycle
 * events reach windowHidden, windowShown or systemSleeping, which drop repeats, record their own
 * flag and leave it to updatePaused to act only when the combined state flips. Deletion commits
 * started on the way run as tasks in the shared set, and an exit step registered in the
 * constructor later waits for their writes.
 */
#include "app/app/app_pause_follower.h"

#include "app/app/app_bloc.h"
#include "app/app/desktop_lifecycle.h"
#include "app/shared/services/app_log.h"
#include "app/shared/services/desktop_diagnostics.h"
#include "core/async/task_set.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/inbox/share_inbox_refresh_loop.h"
#include "domain/features/sessions/services/pending_session_deletions.h"
#include "domain/features/sessions/use_cases/session_deletion_use_cases.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <set>
#include <string>

namespace zavro {

namespace {

/// Ends once no session deletion is scheduled or being written.
QCoro::Task<> noDeletionPending(std::shared_ptr<PendingSessionDeletions> pending)
{
    // Several callbacks can ask for the end, such as a second empty set or the stream closing
    // after one, so the flag lets only the first finish the promise.
    struct Wait
    {
        QPromise<void> promise;
        bool done = false;
        void finish()
        {
            if (done)
                return;
            done = true;
            promise.finish();
        }
    };
    auto wait = std::make_shared<Wait>();
    wait->promise.start();
    QFuture<void> future = wait->promise.future();
    // The listeners hold the wait weakly: the coroutine owns it, and a callback arriving after the
    // coroutine is gone finds nothing to finish.
    std::weak_ptr<Wait> weak = wait;
    auto finish = [weak] {
        if (const auto w = weak.lock())
            w->finish();
    };
    // The stream replays the current set: an empty one ends the wait at once.
    Subscription subscription = pending->watchPending().listen(
        [finish](const std::set<std::string> &ids) {
            if (ids.empty())
                finish();
        },
        [finish](std::exception_ptr) { finish(); }, finish);
    // An error or the end of the stream resumes this too, so a failed watch does not hold up the
    // exit.
    co_await future;
    subscription.cancel();
}

// A session deleted just before the App closes stays deleted: its countdown is cut short and the
// exit waits for the tombstone.
QCoro::Task<> commitDeletionsBeforeExit(std::shared_ptr<CommitSessionDeletionsUseCase> commit,
                                        std::shared_ptr<PendingSessionDeletions> pending)
{
    // Committing comes before waiting, since a deletion still in its countdown counts as pending
    // and would otherwise hold the exit until it ran out.
    auto committing = commit->call(std::nullopt);
    const auto committed = co_await std::move(committing);
    if (!committed)
        appLog().warning("Scheduled session deletions were not committed at exit",
                         committed.failure());
    // Deletions the window's hiding started are still being written.
    co_await noDeletionPending(std::move(pending));
}

QCoro::Task<> flushLogBeforeExit(std::shared_ptr<DesktopDiagnostics> diagnostics)
{
    if (diagnostics)
        co_await diagnostics->exitRequested();
}

} // namespace

AppPauseFollower::AppPauseFollower(ServiceLocator &locator, AppBloc &appBloc,
                                   std::shared_ptr<DesktopDiagnostics> diagnostics,
                                   std::shared_ptr<TimerSource> timers,
                                   std::shared_ptr<TaskSet> tasks)
    : m_appBloc(appBloc), m_diagnostics(std::move(diagnostics)), m_tasks(std::move(tasks)),
      m_inbox(locator.get<ShareInboxRefreshLoop>()),
      m_budgets(locator.get<StorageBudgetRepository>()),
      m_commitDeletions(locator.get<CommitSessionDeletionsUseCase>()),
      m_pendingDeletions(locator.get<PendingSessionDeletions>())
{
    std::shared_ptr<SystemSleepSource> sleep = locator.get<SystemSleepSource>();
    m_lifecycle = std::make_unique<DesktopLifecycle>(
        DesktopLifecycle::Seams{std::move(sleep), std::move(timers), {}});
    m_events = m_lifecycle->events().listen([this](DesktopLifecycleEvent event) {
        switch (event) {
        case DesktopLifecycleEvent::Hidden: windowHidden(); break;
        case DesktopLifecycleEvent::Shown: windowShown(); break;
        case DesktopLifecycleEvent::Suspending: systemSleeping(true); break;
        case DesktopLifecycleEvent::Resuming: systemSleeping(false); break;
        }
    });
    // The steps hold their services: they run when the user quits, and may outlive the App.
    m_lifecycle->addExitStep([commit = m_commitDeletions, pending = m_pendingDeletions] {
        return commitDeletionsBeforeExit(commit, pending);
    });
    m_lifecycle->addExitStep(
        [diagnostics = m_diagnostics] { return flushLogBeforeExit(diagnostics); });
}

// Defined here, where DesktopLifecycle is a complete type: the header only forward-declares it,
// and the unique_ptr has to delete it.
AppPauseFollower::~AppPauseFollower() = default;

void AppPauseFollower::windowHidden()
{
    // A repeated hide stops here, so the deletions are committed once per hiding.
    if (m_windowHidden || m_disposed)
        return;
    m_windowHidden = true;
    if (m_diagnostics)
        m_diagnostics->lifecycleChanged("hidden");
    // Hiding also commits the scheduled session deletions: the App may not come back.
    commitScheduledDeletions();
    updatePaused();
}

void AppPauseFollower::windowShown()
{
    if (!m_windowHidden || m_disposed)
        return;
    m_windowHidden = false;
    if (m_diagnostics)
        m_diagnostics->lifecycleChanged("resumed");
    updatePaused();
}

void AppPauseFollower::dispose()
{
    // The flag goes up first so that a window or sleep call during or after the teardown returns
    // early. The subscription, whose listener captures this, ends before its source is destroyed.
    m_disposed = true;
    m_events.cancel();
    m_lifecycle.reset();
}

void AppPauseFollower::systemSleeping(bool sleeping)
{
    if (m_suspended == sleeping || m_disposed)
        return;
    m_suspended = sleeping;
    if (m_diagnostics)
        m_diagnostics->lifecycleChanged(sleeping ? "paused" : "resumed");
    // Done here rather than in updatePaused, which returns early when the windows were already
    // hidden before the sleep.
    if (sleeping)
        commitScheduledDeletions();
    updatePaused();
}

void AppPauseFollower::updatePaused()
{
    // Either reason is enough. With hide, sleep, wake, paused stays true through all three, so
    // AppPaused is sent once and AppResumed only after windowShown.
    const bool paused = m_windowHidden || m_suspended;
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused) {
        m_appBloc.add(AppPaused{});
        m_inbox->setForeground(false);
        return;
    }
    m_appBloc.add(AppResumed{});
    m_inbox->setForeground(true);
    // Not awaited, so resuming does not wait for the budgets to be read.
    m_tasks->start(m_budgets->refreshNow("app_resumed"));
}

void AppPauseFollower::commitScheduledDeletions()
{
    // Not awaited here: the exit waits for what is still being written.
    m_tasks->start(m_commitDeletions->call(std::nullopt));
}

} // namespace zavro
