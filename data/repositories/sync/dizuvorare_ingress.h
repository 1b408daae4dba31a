#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "crdt/clock/hlc.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class CrdtDocumentRepository;
class EntityReconciler;
class IngressPipeline;
class MissingDocumentReporter;
class ReceivedSessions;
class RemoteDeliveries;
class SyncSummary;
struct IngressContext;

/// What the cloud sends into the store, per organisation: push channel deliveries, pulled pages
/// and downloaded snapshots. Each is sorted and applied under its organisation and announced;
/// the entities and sessions a pull committed are settled once, after its last page. Scan
/// cursors and the missing list tell the cloud what it need not send again. Main thread only;
/// owned by the engine, whose `alive` token it shares; a call the engine outlives by a read ends
/// without touching it.
class DizuvorareIngress
{
public:
    DizuvorareIngress(CrdtDocumentRepository &documents, const std::string &nodeId,
                      IngressPipeline &pipeline, RemoteDeliveries &deliveries,
                      ReceivedSessions &sessions, EntityReconciler &entities,
                      MissingDocumentReporter &missingDocuments, SyncSummary &summary,
                      std::shared_ptr<bool> alive);

    /// A push channel's delivery: sorted, applied under the organisation, announced; the
    /// committed entities (only the channel's own, when it names one) may show up at once.
    QCoro::Task<Result<void>> processRemoteChanges(std::vector<nlohmann::ordered_json> changes,
                                                   std::optional<std::string> channelEntityId,
                                                   std::optional<std::string> orgId);
    /// A pulled page (prepared changes): true when it applied fully and the cursor may move on;
    /// the last page of a pull settles entities and sessions.
    QCoro::Task<Result<bool>> applyPulled(std::vector<nlohmann::ordered_json> changes, bool hasMore,
                                          std::optional<std::map<std::string, Hlc>> scanned,
                                          std::string orgId,
                                          std::function<void(std::int64_t)> onProgress = {});
    /// The organisation's local vector raised to its scan cursor.
    QCoro::Task<Result<std::map<std::string, Hlc>>> advertisedVector(std::string orgId);
    /// Up to 400 holes to list as missing: the organisation's, then the unscoped ones.
    QCoro::Task<Result<std::vector<SyncHole>>> nextSyncHolePage(std::string orgId);
    /// Installs a downloaded snapshot answer and applies its log tail.
    QCoro::Task<Result<void>> installSnapshot(std::string orgId, nlohmann::ordered_json answer);
    /// A bootstrap's download count, or none when it ended.
    void onSnapshotDownload(const std::string &orgId, std::optional<std::int64_t> documents);

    /// Forgets the entities and sessions of unfinished pulls (the account's state went).
    void clear();

private:
    static QCoro::Task<Result<void>> advanceScanCursor(IngressContext &ingress, bool stopped,
                                                       std::string orgId, VersionVector cursor);

    CrdtDocumentRepository &m_documents;
    const std::string &m_nodeId;
    IngressPipeline &m_pipeline;
    RemoteDeliveries &m_deliveries;
    ReceivedSessions &m_sessions;
    EntityReconciler &m_entities;
    MissingDocumentReporter &m_missingDocuments;
    SyncSummary &m_summary;
    std::shared_ptr<bool> m_alive;
    /// Per organisation, what the pages of its running pull committed.
    std::map<std::string, std::set<std::string>> m_pendingPulledEntities;
    std::map<std::string, std::set<std::string>> m_pendingPulledSessions;
    ZavroLogger m_log{"SyncManager"};
};

} // namespace zavro
