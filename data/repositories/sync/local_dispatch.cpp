/*
 * Sends locally written changes out to the connected recorder and cloud clients, or holds them in
 * memory while neither is connected. A write enters through dispatchLocalChanges, which either
 * starts a background push or appends to m_pending; flushPendingQueue later drains that queue.
 * Both paths meet in pushChangesInTurn, which filters for the recorder, routes by organisation for
 * the cloud clients and starts one task per client push. The m_dispatches turn keeps hand-over in
 * order, and each coroutine tests a weak copy of m_alive after a wait before it touches members
 * again.
 */
#include "data/repositories/sync/local_dispatch.h"

#include "data/repositories/sync/dizuvorare_sync_client.h"
#include "data/repositories/sync/document_routing.h"
#include "data/repositories/sync/recorder_sync_client.h"
#include "data/repositories/sync/reoffer_queue.h"
#include "data/repositories/sync/sync_summary.h"

#include <iterator>
#include <utility>

namespace zavro {

namespace {

/// The operation's class name, as the latency log writes it.
const char *operationClassName(const CrdtOperation &operation)
{
    // Looked up by position, so the order must match the indices that kind() reports: index 2 logs
    // "SetAddOperation", while 7 or above falls back to "UnknownOperation".
    static constexpr const char *names[] = {
        "FieldSetOperation", "FlagSetOperation",   "SetAddOperation",   "SetRemoveOperation",
        "MapPutOperation",   "MapRemoveOperation", "AddSetAddOperation"};
    const auto index = operation.kind().index();
    return index < std::size(names) ? names[index] : "UnknownOperation";
}

const char *flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

LocalDispatch::LocalDispatch(SyncTransports &transports, ReofferQueue &reoffers,
                             SyncSummary &summary, TaskSet &tasks, std::shared_ptr<bool> alive)
    : m_transports(transports), m_reoffers(reoffers), m_summary(summary), m_tasks(tasks),
      m_alive(std::move(alive))
{}

// The result is a success on every path and says nothing about delivery: pushes run as separate
// tasks, and their failures reach the log only.
QCoro::Task<Result<void>> LocalDispatch::dispatchLocalChanges(std::vector<ChangeEntry> changes)
{
    if (changes.empty())
        co_return Result<void>{};
    const bool recorderUp = m_transports.connectedRecorder() != nullptr;
    const bool cloudUp = !m_transports.connectedCloudClients().empty();
    for (const auto &change : changes)
        m_log.info("LATENCY local-write doc=" + change.documentId +
                   " hlc=" + change.hlc.toString() + " op=" + operationClassName(change.operation) +
                   " dizuvorare=" + flag(cloudUp) + " recorder=" + flag(recorderUp));
    if (recorderUp || cloudUp) {
        m_tasks.start(pushChangesToAll(std::move(changes)));
        co_return Result<void>{};
    }
    // Appending keeps write order, which the flush hands on unchanged.
    for (auto &change : changes)
        m_pending.push_back(std::move(change));
    m_summary.publish();
    co_return Result<void>{};
}

QCoro::Task<> LocalDispatch::pushChangesToAll(std::vector<ChangeEntry> changes)
{
    if (changes.empty())
        co_return;
    // Held in the coroutine's own frame, so it can still be tested after a wait when this object
    // may be gone.
    std::weak_ptr<bool> alive = m_alive;
    // A write whose routing reads the store more must not let a later one overtake it: each
    // client's pushes go out in the order they are handed to it.
    auto pass = co_await m_dispatches.enter();
    if (!alive.lock())
        co_return;
    // The turn is held until routing is done and the client tasks are started, not until the
    // clients have answered, so a slow push does not block later writes.
    co_await pushChangesInTurn(std::move(changes));
}

// Expects the caller to hold the m_dispatches turn and does not enter it itself.
QCoro::Task<> LocalDispatch::pushChangesInTurn(std::vector<ChangeEntry> changes)
{
    if (changes.empty())
        co_return;
    std::weak_ptr<bool> alive = m_alive;
    if (auto client = m_transports.connectedRecorder()) {
        auto filtered = co_await m_transports.filterRecorderChanges(changes);
        if (!alive.lock())
            co_return;
        // A failed filter ends only the recorder's share; the cloud clients below are still served
        // from the same unmoved list.
        if (!filtered)
            m_log.warning("push to recorder failed", filtered.failure());
        else if (!filtered.value().empty())
            m_tasks.start(pushToRecorder(std::move(client), std::move(filtered).value()));
    }
    if (m_transports.connectedCloudClients().empty())
        co_return;
    auto routes = co_await m_transports.outboundRoutes(changes);
    if (!alive.lock())
        co_return;
    if (!routes) {
        m_log.warning("routing local changes for the dizuvorare failed", routes.failure());
        co_return;
    }
    // Connected now, after the routes were read.
    for (const auto &client : m_transports.connectedCloudClients()) {
        auto subset = DocumentRouting::changesRoutedTo(changes, routes.value(), client->orgId());
        if (!subset.empty())
            m_tasks.start(pushToDizuvorare(client, std::move(subset)));
    }
}

QCoro::Task<> LocalDispatch::pushToRecorder(std::shared_ptr<RecorderSyncClient> client,
                                            std::vector<ChangeEntry> changes)
{
    std::weak_ptr<bool> alive = m_alive;
    auto pushed = co_await client->pushChanges(std::move(changes));
    // The log is a member, so the liveness test has to come before the warning.
    if (!pushed && alive.lock())
        m_log.warning("push to recorder failed", pushed.failure());
}

QCoro::Task<> LocalDispatch::pushToDizuvorare(std::shared_ptr<DizuvorareSyncClient> client,
                                              std::vector<ChangeEntry> changes)
{
    std::weak_ptr<bool> alive = m_alive;
    auto pushed = co_await client->pushChanges(std::move(changes));
    if (!pushed && alive.lock())
        m_log.warning("push to dizuvorare[" + client->orgId() + "] failed", pushed.failure());
}

QCoro::Task<> LocalDispatch::flushPendingQueue()
{
    // Refused changes waiting to be offered again go first: a transport that just connected is
    // what they waited for. The queued changes are older than any write made meanwhile, so the
    // flush keeps the dispatch turn until they are handed over.
    std::weak_ptr<bool> alive = m_alive;
    auto pass = co_await m_dispatches.enter();
    if (!alive.lock())
        co_return;
    auto offered = co_await m_reoffers.offerRejectedAgain();
    if (!alive.lock())
        co_return;
    if (!offered)
        m_log.warning("offering refused changes again failed", offered.failure());
    if (m_pending.empty())
        co_return;
    // Emptied before the next wait, so writes queued meanwhile land in a fresh m_pending instead
    // of the list being pushed.
    auto queued = std::exchange(m_pending, {});
    m_summary.publish();
    co_await pushChangesInTurn(std::move(queued));
}

} // namespace zavro
