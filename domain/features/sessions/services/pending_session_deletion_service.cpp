#include "domain/features/sessions/services/pending_session_deletion_service.h"

#include "core/stream/stream_combinators.h"

#include <exception>
#include <utility>
#include <vector>

namespace zavro {

PendingSessionDeletionService::PendingSessionDeletionService(SessionDeletionCommit commit,
                                                             std::shared_ptr<TimerSource> timers,
                                                             std::chrono::milliseconds delay)
    : m_commit(std::move(commit)), m_timers(std::move(timers)), m_delay(delay)
{}

PendingSessionDeletionService::~PendingSessionDeletionService()
{
    *m_alive = false;
    m_tasks.close();
}

void PendingSessionDeletionService::schedule(std::string entityId, std::string sessionId)
{
    m_pending.erase(sessionId); // its timer stops with it
    Pending entry{SessionDeletionRequest{std::move(entityId), sessionId}, nullptr};
    // The timer belongs to the entry, and the entry to this service: it never fires after either
    // is gone.
    entry.timer = m_timers->createTimer([this, sessionId] { m_tasks.start(commit(sessionId)); });
    entry.timer->start(m_delay);
    m_pending.insert_or_assign(sessionId, std::move(entry));
    publish();
}

bool PendingSessionDeletionService::cancel(const std::string &sessionId)
{
    if (m_pending.erase(sessionId) == 0)
        return false;
    publish();
    return true;
}

QCoro::Task<Result<void>> PendingSessionDeletionService::commit(std::string sessionId)
{
    const auto found = m_pending.find(sessionId);
    if (found == m_pending.end())
        co_return Result<void>{};
    // Taken out before anything else, so that the timer and an explicit commit never both run
    // one entry. The timer may be the caller: it is stopped, not destroyed, until this returns.
    Pending entry = std::move(found->second);
    m_pending.erase(found);
    entry.timer->stop();
    m_committing.insert(sessionId);

    const auto alive = m_alive;
    const ZavroLogger log = m_log;
    Result<void> outcome;
    try {
        outcome = co_await m_commit(entry.request);
    } catch (...) {
        outcome = failureFromException(std::current_exception());
    }
    if (!outcome)
        log.error("tombstone for session " + sessionId + " not written", outcome.failure());
    if (!*alive)
        co_return outcome;
    if (const auto it = m_committing.find(sessionId); it != m_committing.end())
        m_committing.erase(it);
    publish();
    co_return outcome;
}

QCoro::Task<Result<void>> PendingSessionDeletionService::commitAll()
{
    std::vector<std::string> ids;
    for (const auto &[id, entry] : m_pending)
        ids.push_back(id);
    // Tasks start at once: every commit is under way before the first one is awaited.
    std::vector<QCoro::Task<Result<void>>> running;
    for (auto &id : ids)
        running.push_back(commit(std::move(id)));
    Result<void> first;
    for (auto &task : running) {
        auto outcome = co_await std::move(task);
        if (!outcome && first)
            first = outcome;
    }
    co_return first;
}

Stream<std::set<std::string>> PendingSessionDeletionService::watchPending()
{
    return distinct(m_published.stream());
}

QCoro::Task<> PendingSessionDeletionService::dispose()
{
    m_pending.clear();
    m_published.close();
    co_return;
}

void PendingSessionDeletionService::publish()
{
    if (m_published.isClosed())
        return;
    std::set<std::string> ids(m_committing.begin(), m_committing.end());
    for (const auto &[id, entry] : m_pending)
        ids.insert(id);
    m_published.add(ids);
}

} // namespace zavro
