/*
 * Fetches upload progress for a set of session ids, on each change of the set and then at a fixed
 * interval, and passes the answers to a bus. Timer ticks and id changes both go through refresh,
 * which lets one fetch run and remembers that another was asked for. A failed fetch leaves the bus
 * as it was.
 */
#include "data/services/upload/entity_upload_progress_poller.h"

#include "core/log/zavro_logger.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/downloads/upload_progress_bus.h"

#include <algorithm>
#include <map>
#include <optional>

namespace zavro {

namespace {

const ZavroLogger &entityUploadProgressPollerLogger()
{
    // One logger for all pollers: there is one per open entity page.
    static const ZavroLogger log("EntityUploadProgressPoller");
    return log;
}

} // namespace

EntityUploadProgressPoller::EntityUploadProgressPoller(Dependencies dependencies)
    : m_deps(std::move(dependencies))
{}

EntityUploadProgressPoller::~EntityUploadProgressPoller()
{
    *m_alive = false;
    // The timer goes before the task set closes, so no tick can start a refresh in a closed set.
    m_timer.reset();
    m_tasks.close();
}

void EntityUploadProgressPoller::updateSessionIds(std::vector<std::string> sessionIds)
{
    if (m_stopped)
        return;
    // With b, a after a, b nothing happens. Repeated ids are kept, so a, a after a counts as a
    // change.
    std::sort(sessionIds.begin(), sessionIds.end());
    if (sessionIds == m_sessionIds)
        return;
    m_sessionIds = std::move(sessionIds);
    if (!m_timer) {
        m_timer = m_deps.timers->createTimer([this] {
            // The one-shot timer is armed again before the fetch, so the interval runs from tick
            // to tick however long the answer takes.
            armTimer();
            m_tasks.start(refresh());
        });
        // Has to follow the assignment, since armTimer does nothing while m_timer is null.
        armTimer();
    }
    m_tasks.start(refresh());
}

void EntityUploadProgressPoller::stop()
{
    m_stopped = true;
    m_timer.reset();
}

void EntityUploadProgressPoller::armTimer()
{
    if (m_timer && !m_stopped)
        m_timer->start(m_deps.interval);
}

QCoro::Task<> EntityUploadProgressPoller::refresh()
{
    if (m_stopped || m_sessionIds.empty())
        co_return;
    if (m_inFlight) {
        // Three calls during one fetch set the flag once and cause one rerun, which reads the ids
        // as they are then.
        m_rerunRequested = true;
        co_return;
    }
    m_inFlight = true;
    // A snapshot, because m_sessionIds may be replaced during the fetch and the seeds must match
    // the ids that were asked for.
    const auto ids = m_sessionIds;
    auto alive = m_alive;
    std::exception_ptr thrown;
    try {
        auto fetching = m_deps.server->fetchSessionsUploadProgress(ids);
        const auto fetched = co_await std::move(fetching);
        if (!*alive)
            co_return;
        if (!fetched) {
            entityUploadProgressPollerLogger().warning(
                "fetchSessionsUploadProgress failed — leaving bus untouched", fetched.failure());
        } else if (!m_stopped) {
            // Every polled session gets an entry: one the cloud is silent about loses its seed.
            std::map<std::string, std::optional<UploadProgress>> seeds;
            for (const auto &id : ids)
                seeds[id] = std::nullopt;
            // Asked for a and b and answered for b and c, the bus gets a without progress and b
            // with it; c is ignored.
            for (const auto &[id, progress] : *fetched)
                if (const auto seed = seeds.find(id); seed != seeds.end())
                    seed->second = progress;
            m_deps.bus->seedSessions(seeds);
        }
    } catch (...) {
        if (!*alive)
            throw;
        // Kept until the flags are settled: leaving with m_inFlight still set would block every
        // later refresh.
        thrown = std::current_exception();
    }
    m_inFlight = false;
    // m_inFlight must be false by now, or the rerun would only set the flag again instead of
    // fetching.
    if (std::exchange(m_rerunRequested, false))
        m_tasks.start(refresh());
    if (thrown)
        std::rethrow_exception(thrown);
}

} // namespace zavro
