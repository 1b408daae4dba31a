#pragma once

#include "core/log/zavro_logger.h"
#include "crdt/clock/hlc.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/sync_manager_deps.h"
#include "data/repositories/sync/sync_transports.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// How many own changes no peer confirmed yet: the queued ones, the refused ones, and per
/// organisation of the signed-in account those beyond the cloud's confirmed frontier that the box
/// has not taken either. Keeps each organisation's confirmed frontier. Main thread only; owned by
/// the engine, whose `alive` token, node id and queue it shares.
class UnconfirmedLocalChanges
{
public:
    UnconfirmedLocalChanges(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                            SyncTransports &transports, const std::string &nodeId,
                            const std::vector<ChangeEntry> &pending, std::shared_ptr<bool> alive);

    /// A change counts once, wherever it waits and however many organisations it concerns.
    QCoro::Task<Result<std::int64_t>> countUnconfirmedLocalChanges();
    /// The server's vector after a round: this node's confirmed clock, persisted when it grew.
    QCoro::Task<> recordConfirmedFrontier(std::string orgId, std::map<std::string, Hlc> server);
    /// Forgets the frontiers read or recorded so far.
    void clear() { m_confirmedFrontiers.clear(); }

private:
    QCoro::Task<Result<std::set<std::string>>> boxConfirmedKeys(std::vector<ChangeEntry> changes,
                                                                std::string orgId);

    CrdtDocumentRepository &m_documents;
    const SyncManagerDeps &m_deps;
    SyncTransports &m_transports;
    const std::string &m_nodeId;
    const std::vector<ChangeEntry> &m_pending;
    std::shared_ptr<bool> m_alive;
    std::map<std::string, Hlc> m_confirmedFrontiers;
    ZavroLogger m_log{"SyncManager"};
};

} // namespace zavro
