/*
 * Takes the user from the sign-out request to the home page in a chain of awaited steps: commit
 * scheduled deletions, total the cache, count unconfirmed changes, ask, reset the download choice,
 * sign out, navigate. The flow can be destroyed during a wait, so run and syncBeforeLogout read a
 * shared flag, cleared by the destructor, before they go on. The dialog syncs through a callback
 * in its request, which runs bounded catch-ups and answers a new count. Failures returned by the
 * steps before the sign-out do not stop it.
 */
#include "app/shared/views/account/logout_flow.h"

#include "app/routing/app_route.h"

#include "core/async/shared_outcome.h"
#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/result/failure.h"
#include "domain/features/sessions/services/pending_session_deletions.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/sync/sync_manager.h"

#include <algorithm>
#include <exception>

namespace zavro {

namespace {

/// Runs one catch-up and settles the race with its end; a thrown failure settles it as not done.
QCoro::Task<> settleSync(std::shared_ptr<SyncManager> sync,
                         std::shared_ptr<SharedOutcome<bool>> outcome, ZavroLogger log)
{
    try {
        auto syncing = sync->syncNow();
        co_await std::move(syncing);
        // True only says that the catch-up ended without throwing; what is still unconfirmed comes
        // from the count taken afterwards.
        outcome->complete(true);
    } catch (const std::exception &e) {
        log.warning("sync before logout failed", ErrorInfo{"exception", e.what()});
        outcome->complete(false);
    }
}

} // namespace

LogoutFlow::LogoutFlow(LogoutFlowServices services)
    : m_services(std::move(services)), m_tasks(std::make_unique<TaskSet>())
{
    // boundedSync uses the timer source without a check, so it must be set from here on.
    if (!m_services.timers)
        m_services.timers = qtTimerSource();
}

// Suspended runs hold their own reference to this flag, so they can still read it once the flow is
// gone.
LogoutFlow::~LogoutFlow()
{
    *m_alive = false;
}

QCoro::Task<Result<void>> LogoutFlow::run(Confirm confirm, std::function<bool()> shown)
{
    // Flag and logger are copied into the coroutine's frame, so they stay usable after a wait that
    // the flow itself did not survive.
    const auto alive = m_alive;
    const auto log = m_log;
    const auto stillShown = [&alive, &shown] { return *alive && (!shown || shown()); };

    // Deletions still in their undo period are part of what this account leaves behind: they
    // are written now, so that the count below includes them.
    if (const auto deletions = m_services.deletions) {
        auto committing = deletions->commitAll();
        if (auto committed = co_await std::move(committing); !committed)
            log.warning("Scheduled session deletions could not be committed before logout",
                        committed.failure());
    }
    if (!stillShown())
        co_return Result<void>{};

    std::int64_t cacheBytes = 0;
    if (m_services.totalCacheBytes) {
        auto totalling = m_services.totalCacheBytes();
        // A failed total leaves 0, and the dialog then reports no downloads to delete.
        if (auto total = co_await std::move(totalling); total)
            cacheBytes = *total;
    }
    // Only the flow's existence matters here, because the count reads its members; whether the
    // menu is still shown is asked after the count.
    if (!*alive)
        co_return Result<void>{};
    auto counting = countUnconfirmed();
    const auto unsynced = co_await std::move(counting);
    if (!stillShown())
        co_return Result<void>{};

    LogoutConfirmRequest request;
    request.cacheBytes = cacheBytes;
    request.unsyncedChanges = unsynced;
    // The dialog may call this after the flow is gone: the flag is read before any member, and a
    // dead flow answers 0.
    request.syncFirst = [this, alive]() -> QCoro::Task<std::optional<std::int64_t>> {
        return *alive ? syncBeforeLogout()
                      : []() -> QCoro::Task<std::optional<std::int64_t>> { co_return 0; }();
    };
    auto asking = confirm(std::move(request));
    const auto result = co_await std::move(asking);
    if (!result || !stillShown())
        co_return Result<void>{};

    // The next account is asked again whether sessions download on their own.
    if (const auto repo = m_services.settings) {
        auto settings = repo->current();
        settings.autoDownload = std::nullopt;
        auto storing = repo->updateSettings(settings);
        if (auto stored = co_await std::move(storing); !stored)
            log.warning("The automatic-download choice could not be reset", stored.failure());
    }
    // From the confirmation on, a hidden menu no longer stops the logout; only the destruction of
    // the flow does.
    if (!*alive)
        co_return Result<void>{};

    // Copied before the sign-out, since the flow may be destroyed during that wait; nothing below
    // touches a member.
    const auto go = m_services.go;
    std::exception_ptr thrown;
    Result<void> loggedOut;
    try {
        if (m_services.logout) {
            auto loggingOut = m_services.logout(result->deleteFiles);
            loggedOut = co_await std::move(loggingOut);
        } else {
            loggedOut = Failure::unsupportedOperation("No account service to sign out of");
        }
    } catch (...) {
        // Kept rather than passed on at once, so that the navigation below happens before the
        // caller sees the exception.
        thrown = std::current_exception();
    }
    // Signed out or not, the account's pages must not stay on screen.
    if (go)
        go(HomeRoute{}.location());
    if (thrown)
        std::rethrow_exception(thrown);
    if (!loggedOut)
        log.warning("Logout failed", loggedOut.failure());
    co_return loggedOut;
}

// The count decides, not whether a catch-up ended in time. If 3 changes are left after the first
// round and 1 after the second, the answer is 1; if the first leaves 0, there is no second. A
// failed count is not equal to 0, so it also leads to another round.
QCoro::Task<std::optional<std::int64_t>> LogoutFlow::syncBeforeLogout()
{
    const auto alive = m_alive;
    std::optional<std::int64_t> left;
    for (int round = 0; round < syncRounds; ++round) {
        auto syncing = boundedSync();
        co_await std::move(syncing);
        if (!*alive)
            co_return left;
        auto counting = countUnconfirmed();
        left = co_await std::move(counting);
        if (!*alive || left == 0)
            co_return left;
    }
    co_return left;
}

// The timer and the catch-up share one outcome, and the wait ends when it is settled. Without a
// sync engine there is nothing to wait for.
QCoro::Task<bool> LogoutFlow::boundedSync()
{
    if (!m_services.sync)
        co_return true;
    auto outcome = std::make_shared<SharedOutcome<bool>>();
    auto timer = m_services.timers->createTimer([outcome, log = m_log] {
        // Keeps the timeout from being logged when the catch-up has already ended.
        if (!outcome->isDone())
            log.warning("sync before logout failed",
                        ErrorInfo{"TimeoutException", "no answer within 20 s"});
        outcome->complete(false);
    });
    timer->start(syncTimeout);
    m_tasks->start(settleSync(m_services.sync, outcome, m_log));
    const bool done = co_await SharedOutcome<bool>::wait(outcome);
    co_return done;
}

QCoro::Task<std::optional<std::int64_t>> LogoutFlow::countUnconfirmed()
{
    if (!m_services.sync)
        co_return std::int64_t{0};
    auto counting = m_services.sync->countUnconfirmedLocalChanges();
    auto count = co_await std::move(counting);
    if (!count) {
        m_log.warning("The unconfirmed changes could not be counted", count.failure());
        co_return std::nullopt;
    }
    // A negative count is reported as 0, which also ends the rounds in syncBeforeLogout.
    co_return std::max<std::int64_t>(*count, 0);
}

} // namespace zavro
