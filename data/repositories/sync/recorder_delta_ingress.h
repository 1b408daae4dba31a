#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "crdt/clock/hlc.h"
#include "data/repositories/sync/sync_manager_deps.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class CrdtDocumentRepository;
class IngressPipeline;
class OneShotTimer;
class ReceivedSessions;
class RemoteDeliveries;
class SyncTransports;
struct IngressContext;
struct RecorderHttpSyncOptions;

/// What the box sends into the store, and what this device tells it of what it skipped. A
/// "sync:delta" is sorted for the user now, judged change by change (what this device must not
/// store from a box is skipped for good, what wider rights would take is parked under the rights
/// of the moment), applied, and its skipped changes recorded so that the box need not offer them
/// again; parked changes go back to the box's holes once their rights or their document came.
/// Deferred changes make the box pull again, at most five times in a row. Main thread only;
/// owned by the engine, whose `alive` token it shares.
class RecorderDeltaIngress
{
public:
    RecorderDeltaIngress(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                         const std::string &nodeId, IngressPipeline &pipeline,
                         RemoteDeliveries &deliveries, ReceivedSessions &sessions,
                         SyncTransports &transports, std::shared_ptr<bool> alive);
    ~RecorderDeltaIngress();

    /// Gives a box client its providers of what arrives and of what was skipped.
    void serve(RecorderHttpSyncOptions &options);

    /// A message of the box: a "sync:delta" is sorted, filtered, applied and its skipped changes
    /// recorded; any other type is ignored.
    QCoro::Task<Result<void>> handleMessage(nlohmann::ordered_json message);
    /// Moves parked holes back to the box: those of the documents given, or, without documents,
    /// those of every other rights fingerprint once the rights are known and have changed.
    QCoro::Task<Result<void>> releaseParked(std::string recorderId,
                                            std::optional<std::vector<std::string>> documentIds);
    /// The vector a hello to the box advertises: the local one raised to the skipped frontier.
    QCoro::Task<std::map<std::string, Hlc>> advertisedVector(std::map<std::string, Hlc> local,
                                                             std::optional<std::string> orgId);
    /// The holes a hello lists, once parked changes whose rights came are back among them.
    QCoro::Task<Result<std::vector<SyncHole>>> holePage(std::optional<std::string> orgId);
    /// The rights the box's parked changes are filed under now.
    std::string rightsFingerprint() const;

    int repullCount() const { return m_repulls; }
    /// The box went: no pull is due and the count starts again.
    void resetRepulls();
    void close();

private:
    QCoro::Task<Result<void>> applyVisible(std::vector<nlohmann::ordered_json> changes,
                                           bool reoffersMissing);
    QCoro::Task<Result<std::optional<std::string>>> adoptOrg(nlohmann::ordered_json change,
                                                             std::string orgScope);
    QCoro::Task<Result<void>> recordSkipped(std::vector<nlohmann::ordered_json> changes,
                                            std::vector<nlohmann::ordered_json> committed,
                                            std::string orgScope, std::set<std::string> parked,
                                            std::set<std::string> poison);
    QCoro::Task<Result<void>> writeSkipped(IngressContext &ingress, std::vector<SyncHole> holes,
                                           std::string orgScope, std::string parkedPeer,
                                           std::string cursorPeer, VersionVector cursor);
    void scheduleRepull();

    CrdtDocumentRepository &m_documents;
    const SyncManagerDeps &m_deps;
    const std::string &m_nodeId;
    IngressPipeline &m_pipeline;
    RemoteDeliveries &m_deliveries;
    ReceivedSessions &m_sessions;
    SyncTransports &m_transports;
    std::shared_ptr<bool> m_alive;
    /// Per box, the rights fingerprint its parked changes were last released for.
    std::map<std::string, std::string> m_releasedFingerprints;
    int m_repulls = 0;
    std::unique_ptr<OneShotTimer> m_repullTimer;
    ZavroLogger m_log{"SyncManager"};
};

} // namespace zavro
