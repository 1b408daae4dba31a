#pragma once

#include "core/log/zavro_logger.h"
#include "data/repositories/crdt/crdt_change_reader.h"
#include "data/repositories/crdt/crdt_document_reader.h"
#include "data/repositories/crdt/crdt_ingress_runner.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/crdt_snapshot_dao.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// Installs an organisation's snapshot baseline in one transaction: the entries are decoded and
/// checked against the server's hash before anything is written, the organisation's replica is
/// cleared and the baseline written as a new generation, and the own changes past the snapshot's
/// frontier are replayed over it. A document another organisation holds is never written over.
/// Either all of it lands or nothing changes. Main thread only.
class SnapshotBaselineInstaller
{
public:
    SnapshotBaselineInstaller(CrdtDao &dao, CrdtSnapshotDao &snapshots, CrdtDocumentReader &reader,
                              CrdtIngressRunner &ingress, CrdtChangeReader &changes)
        : m_dao(dao), m_snapshots(snapshots), m_reader(reader), m_ingress(ingress),
          m_changes(changes)
    {}

    /// The own changes kept (replayed over the baseline).
    QCoro::Task<Result<std::int64_t>>
    installSnapshotBaseline(std::string serverHash, VersionVector frontier, std::string localNodeId,
                            std::string orgId, std::int64_t sourceGeneration,
                            nlohmann::ordered_json documentEntries);
    QCoro::Task<Result<std::int64_t>> snapshotGenerationForOrg(std::string orgId);

private:
    /// The own readable changes of the organisation past `frontier`, as pending change entries.
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    localChangesBeyondSnapshot(DbExecutor &executor, std::optional<Hlc> frontier,
                               std::string localNodeId, std::string orgId);
    QCoro::Task<Result<void>> replayLocalChange(DbExecutor &executor, ChangeEntry change,
                                                std::string orgId);

    CrdtDao &m_dao;
    CrdtSnapshotDao &m_snapshots;
    CrdtDocumentReader &m_reader;
    CrdtIngressRunner &m_ingress;
    CrdtChangeReader &m_changes;
    ZavroLogger m_log{"CrdtDocumentRepository"};
};

} // namespace zavro
