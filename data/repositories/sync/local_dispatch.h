#pragma once

#include "core/async/task_set.h"
#include "core/async/turn_queue.h"
#include "core/log/zavro_logger.h"
#include "crdt/changes/change_entry.h"
#include "data/repositories/sync/sync_transports.h"

#include <memory>
#include <vector>

namespace zavro {

class ReofferQueue;
class SyncSummary;

/// Hands committed local changes to the connected transports, each client's share in the order
/// the writes were dispatched, and queues them while no transport is connected. Main thread only;
/// owned by the engine, whose `alive` token and tasks it shares.
class LocalDispatch
{
public:
    /// `summary` is published whenever changes join or leave the queue.
    LocalDispatch(SyncTransports &transports, ReofferQueue &reoffers, SyncSummary &summary,
                  TaskSet &tasks, std::shared_ptr<bool> alive);

    /// After the commit, starts the push to every connected transport, or queues the changes
    /// while none is connected. Never fails because of a transport.
    QCoro::Task<Result<void>> dispatchLocalChanges(std::vector<ChangeEntry> changes);
    /// A transport connected: refused changes are offered again, then the queue goes out, before
    /// any write dispatched meanwhile.
    QCoro::Task<> flushPendingQueue();
    /// The changes waiting for a transport, oldest first.
    const std::vector<ChangeEntry> &pending() const { return m_pending; }
    /// Drops the queue (the changes stay in the log).
    void clear() { m_pending.clear(); }

private:
    QCoro::Task<> pushChangesToAll(std::vector<ChangeEntry> changes);
    /// `pushChangesToAll` once the dispatch turn is held.
    QCoro::Task<> pushChangesInTurn(std::vector<ChangeEntry> changes);
    QCoro::Task<> pushToRecorder(std::shared_ptr<RecorderSyncClient> client,
                                 std::vector<ChangeEntry> changes);
    QCoro::Task<> pushToDizuvorare(std::shared_ptr<DizuvorareSyncClient> client,
                                   std::vector<ChangeEntry> changes);

    SyncTransports &m_transports;
    ReofferQueue &m_reoffers;
    SyncSummary &m_summary;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    std::vector<ChangeEntry> m_pending;
    /// Local writes hand their pushes to the clients in the order they were dispatched, whatever
    /// their routing reads cost.
    TurnQueue m_dispatches;
    ZavroLogger m_log{"SyncManager"};
};

} // namespace zavro
