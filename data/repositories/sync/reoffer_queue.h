#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/permission_reoffer_schedule.h"
#include "data/repositories/sync/sync_manager_deps.h"
#include "data/repositories/sync/sync_transports.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// This device's refused changes and their re-offers: refusals are quarantined, the keys the
/// token claims a right for are offered again on a back-off, and what the cloud then accepts is
/// settled and lifted from the quarantine. Main thread only; owned by the engine, whose `alive`
/// token, tasks and node id it shares.
class ReofferQueue
{
public:
    ReofferQueue(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                 SyncTransports &transports, const std::string &nodeId, TaskSet &tasks,
                 std::shared_ptr<bool> alive);

    /// A cloud refusal of changes, with the refusal code (none: no reason given): quarantined
    /// with the code; this device's keys the token claims are offered again on a back-off.
    QCoro::Task<> quarantineDizuvorareRejection(std::vector<std::string> keys,
                                                std::optional<std::string> code);
    /// Own changes the box could not hand on to the cloud; keys already offered again or already
    /// quarantined this way are left alone.
    QCoro::Task<> quarantineBoxUplinkRejection(std::vector<std::string> keys, std::string code);
    /// The scheduled pass: offers the refused keys the token claims, then arms the next wait; with
    /// no refused key left it resets the schedule.
    QCoro::Task<> reofferClaimedRejections(std::string reason);
    /// Queues keys for the next offer (or the one after a running offer).
    void queueReoffer(const std::vector<std::string> &keys);
    /// Pushes the queued keys' changes to every connected cloud client (and the connected box);
    /// one offer at a time, keys queued meanwhile go with the next one.
    QCoro::Task<Result<void>> offerRejectedAgain();
    /// The account's rights changed: every refused key is offered again, then a full catch-up.
    QCoro::Task<> retryPermissionRejected();
    /// An organisation's client reached the cloud; `first` when no other one was connected.
    QCoro::Task<> onDizuvorareReachable(bool first);
    /// The cloud accepted these changes: re-offered ones are settled and their quarantine lifted.
    void settleAcceptedReoffers(const std::vector<ChangeEntry> &accepted);
    /// The keys, among these, of documents the signed-in token claims a write right for.
    QCoro::Task<Result<std::vector<std::string>>> keysTheTokenClaims(std::vector<std::string> keys);
    /// Whether a change key names a change of this device.
    bool isOwnKey(const std::string &key) const;
    PermissionReofferSchedule &permissionReoffers();
    const PermissionReofferBook &reofferBook() const { return m_reoffers; }
    /// Forgets every key (see `PermissionReofferBook::clear`).
    void clear() { m_reoffers.clear(); }

private:
    void requestAuthorizationRefresh();
    QCoro::Task<Result<void>> onOwnPermissionRejection(std::vector<std::string> keys);
    QCoro::Task<> refreshTokenForDeniedRejections();
    QCoro::Task<> liftSettled(std::vector<std::string> keys);
    void offerAgainInBackground();

    CrdtDocumentRepository &m_documents;
    const SyncManagerDeps &m_deps;
    SyncTransports &m_transports;
    const std::string &m_nodeId;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    PermissionReofferBook m_reoffers;
    ZavroLogger m_log{"SyncManager"};
};

} // namespace zavro
