/*
 * Brings requests for a fresh membership token together into one running refresh at a time.
 * Debounced requests reach `startRefresh` through the timer, awaited ones call it directly, and
 * both leave their reason and a pending removal in shared members first. `startRefresh` publishes
 * a shared outcome in `m_running` and starts `run`, which wraps `refresh`, completes the outcome
 * and sends any request that came meanwhile back through the debounce. Coroutines copy `m_alive`
 * before they suspend and check it before they touch members again.
 */
#include "app/features/membership/membership_refresh_coordinator.h"

#include "core/async/shared_outcome.h"
#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"

#include <exception>

namespace zavro {

namespace {

// Matches a part of the text, so a prefixed reason such as "reverb_membership_removed" counts as a
// removal too.
bool isRemoval(const std::string &reason)
{
    return reason.find("membership_removed") != std::string::npos;
}

} // namespace

MembershipRefreshCoordinator::MembershipRefreshCoordinator(
    std::shared_ptr<AuthStateRepository> auth, std::shared_ptr<ServerRepo> server,
    Operations operations, std::shared_ptr<TimerSource> timers, WallClock clock)
    : m_auth(std::move(auth)), m_server(std::move(server)), m_operations(std::move(operations)),
      m_clock(clock ? std::move(clock) : systemWallClock()), m_tasks(std::make_unique<TaskSet>())
{
    if (!timers)
        timers = qtTimerSource();
    m_debounce = timers->createTimer([this] { startRefresh(); });
}

MembershipRefreshCoordinator::~MembershipRefreshCoordinator()
{
    *m_alive = false;
    m_debounce->stop();
    m_tasks->close();
}

bool MembershipRefreshCoordinator::signedIn() const
{
    return m_auth && m_auth->current().has_value();
}

void MembershipRefreshCoordinator::remember(std::string reason)
{
    // A removal must not be forgotten because a later request replaced its reason: the media of
    // a team the user left would stay on the device.
    if (isRemoval(reason))
        m_removalPending = true;
    // The reason is only the latest one, while `m_removalPending` stays set until a refresh takes
    // it.
    m_reason = std::move(reason);
}

void MembershipRefreshCoordinator::refreshNow(std::string reason)
{
    if (!signedIn())
        return;
    remember(std::move(reason));
    m_debounce->start(debounce);
}

void MembershipRefreshCoordinator::refreshAfterReconnect(std::string reason)
{
    // The waiting request will fetch a token anyway, so the reconnect needs none of its own.
    if (m_debounce->isActive())
        return;
    // With the window of 30 s, a reconnect 29 s after the last success is skipped and one after
    // exactly 30 s goes on. Without any success so far it always goes on.
    if (m_lastSuccess && m_clock() - *m_lastSuccess < catchUpWindow) {
        m_logger.info(reason + " — the JWT was just refreshed, nothing to catch up");
        return;
    }
    refreshNow(std::move(reason));
}

QCoro::Task<> MembershipRefreshCoordinator::refreshImmediately(std::string reason)
{
    const auto alive = m_alive;
    if (!signedIn())
        co_return;
    remember(reason);
    // The refresh started below covers the request that was waiting out its debounce.
    m_debounce->stop();
    // Each waiter of a running refresh starts one of its own once it is over, one after the other.
    while (m_running && !m_running->isDone()) {
        // `run` resets `m_running` when it ends, so the waiter holds the outcome by a pointer of
        // its own.
        auto running = m_running;
        co_await SharedOutcome<bool>::wait(running);
        if (!*alive || !signedIn())
            co_return;
        // The refresh just awaited, or a request during it, may have replaced the reason or used
        // up the removal flag, so both are set again for the refresh of this call.
        remember(reason);
    }
    auto mine = startRefresh();
    if (mine)
        co_await SharedOutcome<bool>::wait(mine);
}

std::shared_ptr<SharedOutcome<bool>> MembershipRefreshCoordinator::startRefresh()
{
    if (!signedIn())
        return nullptr;
    // A removal that arrives during a refresh keeps its flag here, so the follow-up still deletes
    // the media although its own reason names no removal.
    if (m_running && !m_running->isDone()) {
        m_followUp = true;
        return m_running;
    }
    auto done = std::make_shared<SharedOutcome<bool>>();
    // Set before `run` is called, because a QCoro task starts executing at once and compares
    // `m_running` with its own outcome at the end.
    m_running = done;
    // Takes the flag together with the reason, so one removal does not make later refreshes delete
    // media again.
    const bool deleteMedia = std::exchange(m_removalPending, false);
    m_tasks->start(run(m_reason, deleteMedia, done));
    return done;
}

// Lets no exception out. The outcome is completed with true after a failure as well: it tells
// waiters that the refresh is over, not that it brought a token.
QCoro::Task<> MembershipRefreshCoordinator::run(std::string reason, bool deleteMedia,
                                                std::shared_ptr<SharedOutcome<bool>> done)
{
    const auto alive = m_alive;
    try {
        auto refreshing = refresh(std::move(reason), deleteMedia);
        co_await std::move(refreshing);
    } catch (...) {
        if (*alive)
            m_logger.warning("membership JWT refresh failed",
                             ErrorInfo::of(std::current_exception()));
    }
    // Comes before the check of `alive`, so waiters are released even when the coordinator has
    // gone.
    done->complete(true);
    if (!*alive)
        co_return;
    if (m_running == done)
        m_running.reset();
    if (std::exchange(m_followUp, false))
        refreshNow(followUpReason);
}

QCoro::Task<> MembershipRefreshCoordinator::refresh(std::string reason, bool deleteMedia)
{
    const auto alive = m_alive;
    m_logger.info(reason + " received — refreshing membership JWT");
    // Runs before the first suspension and needs no answer from the cloud, so the media go even if
    // the refresh then fails. A failed deletion is logged and does not stop the refresh.
    if (deleteMedia && m_operations.deleteAllMedia) {
        const auto deleted = m_operations.deleteAllMedia();
        if (!deleted)
            m_logger.warning("protected media cleanup failed", deleted.failure());
    }
    const auto state = m_auth->current();
    const std::string before = state ? state->session.token : std::string();
    auto server = m_server;
    auto reestablishing = server->reestablishSession();
    const auto refreshed = co_await std::move(reestablishing);
    if (!*alive)
        co_return;
    if (!refreshed) {
        m_logger.warning("membership JWT refresh failed", refreshed.failure());
        co_return;
    }
    // Success without a session means that the account is no longer signed in, so there are no
    // roster slots to refresh.
    if (!refreshed.value()) {
        m_logger.info("the session ended with the membership refresh");
        co_return;
    }
    // An unreachable cloud comes back as success with the unchanged session: no new rights were
    // fetched, so this is no refresh a reconnect may skip after.
    if (refreshed.value()->token == before) {
        m_logger.warning("membership JWT refresh failed: the token is unchanged");
        co_return;
    }
    // Recorded before the roster slots are refreshed: a failure there does not take back the new
    // token.
    m_lastSuccess = m_clock();
    if (!m_operations.refreshRosterSlots)
        co_return;
    try {
        // The copy lives in the coroutine frame, so the callable outlasts the coordinator while
        // its task is suspended.
        auto refreshRoster = m_operations.refreshRosterSlots;
        auto refreshingRoster = refreshRoster();
        co_await std::move(refreshingRoster);
    } catch (...) {
        if (*alive)
            m_logger.warning("roster-slot snapshot refresh failed",
                             ErrorInfo::of(std::current_exception()));
    }
}

} // namespace zavro
