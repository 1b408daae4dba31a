#pragma once

#include "core/async/task_set.h"
#include "core/async/turn_queue.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/cloud_sync_organisations.h"
#include "data/repositories/sync/dizuvorare_ingress.h"
#include "data/repositories/sync/document_routing.h"
#include "data/repositories/sync/entity_reconciler.h"
#include "data/repositories/sync/ingress_partition.h"
#include "data/repositories/sync/ingress_pipeline.h"
#include "data/repositories/sync/local_dispatch.h"
#include "data/repositories/sync/received_sessions.h"
#include "data/repositories/sync/recorder_delta_ingress.h"
#include "data/repositories/sync/recorder_link.h"
#include "data/repositories/sync/remote_deliveries.h"
#include "data/repositories/sync/reoffer_queue.h"
#include "data/repositories/sync/sync_hole_book.h"
#include "data/repositories/sync/sync_manager_deps.h"
#include "data/repositories/sync/sync_summary.h"
#include "data/repositories/sync/sync_transports.h"
#include "data/repositories/sync/unconfirmed_local_changes.h"
#include "domain/features/box/recorder_health.h"
#include "domain/features/sync/recorder_relay_scope.h"
#include "domain/features/sync/sync_manager.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class DizuvorareSyncClient;
class LocalWriteGate;
class MissingDocumentReporter;
class OneShotTimer;
class RecorderSyncClient;
class TimerSource;
struct ServerAuthSession;

/// The one object of the sync engine: it stores every local change under its organisation in the
/// write's own transaction, hands committed changes to the connected transports (or queues them
/// while none is), decides what each transport may carry, and publishes the sync summary. The
/// transports attach themselves through `attachRecorderClient` / `attachCloudClient`. Main
/// thread only; one instance for the process.
class SyncManagerImpl final : public SyncManager, private SyncTransports
{
public:
    SyncManagerImpl(CrdtDocumentRepository &documents, SyncManagerDeps deps,
                    RecorderDiscoveryFactory recorderDiscovery, LocalWriteGate &gate,
                    MissingDocumentReporter &missingDocuments,
                    std::function<std::string()> nodeIdProvider);
    ~SyncManagerImpl() override;
    SyncManagerImpl(const SyncManagerImpl &) = delete;
    SyncManagerImpl &operator=(const SyncManagerImpl &) = delete;

    // SyncManager
    QCoro::Task<> initialize() override;
    QCoro::Task<> syncNow() override;
    QCoro::Task<Result<void>> wipeLocalState() override;
    QCoro::Task<Result<std::int64_t>> countUnconfirmedLocalChanges() override
    {
        return m_unconfirmed.countUnconfirmedLocalChanges();
    }
    Stream<SyncState> syncState() override { return m_summary.stream(); }
    Stream<SyncConnectionState> dizuvorareConnectionState() override
    {
        return m_dizuvorareState.stream();
    }
    Stream<SyncConnectionState> recorderConnectionState() override { return m_link.state(); }
    QCoro::Task<> repairAuthenticatedEntityVisibility() override;

    /// Installs the persist and dispatch hooks on the document repository. The repository calls
    /// them for as long as the engine lives, which is the process.
    void installLocalChangeHandlers();

    /// The persist hook: takes who is signed in now and returns the persist that stores the
    /// write's changes inside its transaction (see `DocumentRouting::persist`).
    LocalPersist prepareLocalPersist() const;
    /// The dispatch hook: after the commit, starts the push to every connected transport, or
    /// queues the changes while none is connected. Never fails because of a transport.
    QCoro::Task<Result<void>> dispatchLocalChanges(std::vector<ChangeEntry> changes)
    {
        return m_dispatch.dispatchLocalChanges(std::move(changes));
    }

    /// Per document id: the organisation to send it to, and whether it may be sent at all. The
    /// first change of a document decides.
    QCoro::Task<Result<std::map<std::string, OutboundRoute>>>
    outboundRoutes(std::vector<ChangeEntry> changes) override;
    /// The changes, in order, whose route is routable to exactly this organisation.
    static std::vector<ChangeEntry>
    filterChangesForDizuvorareOrg(const std::vector<ChangeEntry> &changes,
                                  const std::map<std::string, OutboundRoute> &routes,
                                  const std::string &orgId)
    {
        return DocumentRouting::changesRoutedTo(changes, routes, orgId);
    }
    /// The same, computing the routes first.
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    filterChangesForDizuvorareOrg(std::vector<ChangeEntry> changes, std::string orgId);
    /// The changes the box may receive: types the current relay scope relays, of documents the
    /// cloud did not create.
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    filterRecorderChanges(std::vector<ChangeEntry> changes) override;
    /// The route of one document, read outside any transaction.
    QCoro::Task<Result<DocumentRoute>> documentRoute(std::string documentId,
                                                     std::string documentType,
                                                     std::optional<std::string> entityId,
                                                     std::optional<std::string> parentId) override;

    RecorderRelayScope relayScope() const override { return m_link.relayScope(); }
    /// Whether the current box may receive the signed-in account's bearer token.
    bool boxAcceptsBearer() const { return m_link.acceptsBearer(); }
    const DiagnosticSyncScope &diagnosticScope() const { return m_diagnosticScope; }
    /// The pipeline every remote change goes through, with its attempt counts.
    IngressPipeline &ingress() { return m_ingress; }
    const std::string &nodeId() const { return m_nodeId; }
    std::size_t pendingCount() const { return m_dispatch.pending().size(); }

    /// Takes over the box transport for the box with this health; the previous one is torn down.
    /// Its state, activity, clock holds and refusals feed the sync summary, and each time it
    /// reports `Connected` the changes that waited go out.
    void attachRecorderClient(std::shared_ptr<RecorderSyncClient> client, RecorderHealth health)
    {
        m_link.attach(std::move(client), std::move(health));
    }
    /// Tears the box transport down (disposing it) and publishes `Disconnected`.
    void detachRecorderClient() { m_link.detach(); }
    /// How the boxes that discovery finds get their clients; set before `initialize`.
    void configureRecorderLink(RecorderLinkOptions options)
    {
        m_link.configure(std::move(options));
    }
    /// The organisations a box's hellos are scoped to (see `RecorderLink::authorizedOrgIds`).
    std::optional<std::vector<std::string>>
    recorderAuthorizedOrgIds(const RecorderHealth &health) const
    {
        return m_link.authorizedOrgIds(health);
    }
    /// The change that deletes a stale copy of a deleted team at the box: for an "entity" document
    /// whose "deleted" flag is set, that flag at its own clock; none for anything else.
    static std::optional<ChangeEntry> entityTombstoneChange(const std::optional<CrdtDocument> &doc)
    {
        return RecorderLink::entityTombstoneChange(doc);
    }
    /// Takes over the cloud transport of the client's organisation, replacing an earlier one.
    void attachCloudClient(std::shared_ptr<DizuvorareSyncClient> client);
    void detachCloudClient(const std::string &orgId);
    /// From `initialize` on, every organisation of the signed-in account gets a cloud client
    /// built by `factory`; `timers` time the restarts of clients that failed to start.
    void setCloudClientFactory(CloudSyncOrganisationsHooks::ClientFactory factory,
                               std::shared_ptr<TimerSource> timers = {});
    /// The per-organisation clients; null before `initialize` or without a factory.
    CloudSyncOrganisations *cloudOrganisations() const { return m_cloudOrganisations.get(); }
    /// An organisation's stalled baseline install, or none once it recovered.
    void reportBaselineStall(const std::string &orgId, std::optional<SyncBaselineStall> stall)
    {
        m_summary.reportBaselineStall(orgId, std::move(stall));
    }
    /// An organisation's running snapshot install, or none once it ended.
    void reportBootstrapProgress(const std::string &orgId,
                                 std::optional<SyncBootstrapProgress> progress)
    {
        m_summary.reportBootstrapProgress(orgId, std::move(progress));
    }

    // Remote changes into the store.

    /// A cloud push channel's delivery: sorted, applied under the organisation, announced; the
    /// committed entities (only the channel's own, when it names one) may show up at once.
    QCoro::Task<Result<void>> processRemoteChanges(std::vector<nlohmann::ordered_json> changes,
                                                   std::optional<std::string> channelEntityId,
                                                   std::optional<std::string> orgId) override
    {
        return m_cloudIngress.processRemoteChanges(std::move(changes), std::move(channelEntityId),
                                                   std::move(orgId));
    }
    /// Sorts annotated changes into visible, hidden and deferred for the user now.
    QCoro::Task<Result<IngressPartition>>
    partitionRemote(std::vector<nlohmann::ordered_json> changes)
    {
        return m_deliveries.partition(std::move(changes));
    }
    /// A message of the box: a "sync:delta" is sorted, filtered, applied and its skipped changes
    /// recorded; any other type is ignored.
    QCoro::Task<Result<void>> handleRecorderMessage(nlohmann::ordered_json message)
    {
        return m_recorderIngress.handleMessage(std::move(message));
    }
    /// Moves parked holes back to the box: those of the documents given, or, without documents,
    /// those of every other rights fingerprint once the rights are known and have changed.
    QCoro::Task<Result<void>>
    releaseParkedRecorderChanges(std::string recorderId,
                                 std::optional<std::vector<std::string>> documentIds)
    {
        return m_recorderIngress.releaseParked(std::move(recorderId), std::move(documentIds));
    }
    /// The vector a hello to the box advertises: the local one raised to the skipped frontier.
    QCoro::Task<std::map<std::string, Hlc>>
    recorderAdvertisedVector(std::map<std::string, Hlc> local, std::optional<std::string> orgId)
    {
        return m_recorderIngress.advertisedVector(std::move(local), std::move(orgId));
    }
    /// The current box's id when it may form peer ids, else "recorder_unknown".
    std::string recorderPeerId() const override { return m_link.peerId(); }
    /// The rights the box's parked changes are filed under now.
    std::string recorderRightsFingerprint() const { return m_recorderIngress.rightsFingerprint(); }
    int recorderRepullCount() const { return m_recorderIngress.repullCount(); }

    /// A pulled page of an organisation's cloud client (prepared changes): true when it applied
    /// fully and the cursor may move on; the last page of a pull settles entities and sessions.
    QCoro::Task<Result<bool>>
    applyDizuvorarePulled(std::vector<nlohmann::ordered_json> changes, bool hasMore,
                          std::optional<std::map<std::string, Hlc>> scanned, std::string orgId,
                          std::function<void(std::int64_t)> onProgress = {})
    {
        return m_cloudIngress.applyPulled(std::move(changes), hasMore, std::move(scanned),
                                          std::move(orgId), std::move(onProgress));
    }
    /// The server's vector after a round: this node's confirmed clock, persisted when it grew.
    QCoro::Task<> recordConfirmedFrontier(std::string orgId, std::map<std::string, Hlc> server)
    {
        return m_unconfirmed.recordConfirmedFrontier(std::move(orgId), std::move(server));
    }
    /// The organisation's local vector raised to its scan cursor.
    QCoro::Task<Result<std::map<std::string, Hlc>>> advertisedVectorForOrg(std::string orgId)
    {
        return m_cloudIngress.advertisedVector(std::move(orgId));
    }
    /// Up to 400 holes to list as missing: the organisation's, then the unscoped ones.
    QCoro::Task<Result<std::vector<SyncHole>>> nextDizuvorareSyncHolePage(std::string orgId)
    {
        return m_cloudIngress.nextSyncHolePage(std::move(orgId));
    }
    /// Installs a downloaded snapshot answer and applies its log tail.
    QCoro::Task<Result<void>> installDizuvorareSnapshot(std::string orgId,
                                                        nlohmann::ordered_json answer)
    {
        return m_cloudIngress.installSnapshot(std::move(orgId), std::move(answer));
    }
    /// A bootstrap's download count, or none when it ended.
    void onSnapshotDownload(const std::string &orgId, std::optional<std::int64_t> documents)
    {
        m_cloudIngress.onSnapshotDownload(orgId, documents);
    }
    /// The documents' organisations and the entities' visibility after the account's.
    EntityReconciler &entities() { return m_entities; }
    /// After the account's organisations or teams changed: documents are moved to their entity's
    /// organisation, then the visibility of the teams is reconciled and repaired.
    QCoro::Task<> reconcileAuthProjection();

    /// Received sessions: their confirmations and their scheduled starts.
    ReceivedSessions &receivedSessions() { return m_sessions; }

    /// The documents each remote delivery committed, sessions and scenes, after its commit.
    Stream<std::vector<ReceivedDocument>> documentsReceived() const
    {
        return m_deliveries.documentsReceived();
    }

    /// This device's refused changes and their re-offers.
    ReofferQueue &reoffers() { return m_reoffers; }

    /// Peer names of the clock-hold and activity bookkeeping.
    static constexpr const char *recorderPeer = RecorderLink::peer;
    static std::string dizuvorarePeer(const std::string &orgId) { return "dizuvorare:" + orgId; }

private:
    struct CloudLink;

    std::optional<ServerAuthSession> signedInSession() const;
    void startCloudOrganisations();
    void scheduleStartRetry();

    std::vector<std::shared_ptr<DizuvorareSyncClient>> connectedCloudClients() const override;
    std::vector<std::shared_ptr<DizuvorareSyncClient>> cloudClients() const override;
    std::shared_ptr<RecorderSyncClient> connectedRecorder() const override
    {
        return m_link.connected() ? m_link.client() : nullptr;
    }
    void pullFromRecorder() override { m_link.pullAgain(); }
    SyncState transportFacts() const override;
    void updateDizuvorareState();

    CrdtDocumentRepository &m_documents;
    SyncManagerDeps m_deps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ReceivedSessions m_sessions{m_documents, m_deps, m_alive};
    LocalWriteGate &m_gate;
    MissingDocumentReporter &m_missingDocuments;
    std::function<std::string()> m_nodeIdProvider;
    std::string m_nodeId = "device_unknown";
    bool m_started = false;
    const DiagnosticSyncScope m_diagnosticScope;
    SyncHoleBook m_syncHoles{m_documents};
    IngressPipeline m_ingress{m_documents, m_gate, m_syncHoles, m_deps.hlcClock};

    BehaviorSubject<SyncConnectionState> m_dizuvorareState{SyncConnectionState::Disconnected};
    SyncSummary m_summary{*this};

    std::vector<std::unique_ptr<CloudLink>> m_cloud;
    CloudSyncOrganisationsHooks::ClientFactory m_cloudClientFactory;
    std::shared_ptr<TimerSource> m_cloudTimers;
    std::unique_ptr<CloudSyncOrganisations> m_cloudOrganisations;

    std::unique_ptr<OneShotTimer> m_startRetryTimer;
    int m_startAttempts = 0;

    TaskSet m_tasks;
    EntityReconciler m_entities{m_documents, m_deps, *this, m_missingDocuments, m_tasks, m_alive};
    ReofferQueue m_reoffers{m_documents, m_deps, *this, m_nodeId, m_tasks, m_alive};
    LocalDispatch m_dispatch{*this, m_reoffers, m_summary, m_tasks, m_alive};
    UnconfirmedLocalChanges m_unconfirmed{m_documents,          m_deps, *this, m_nodeId,
                                          m_dispatch.pending(), m_alive};
    RemoteDeliveries m_deliveries{m_documents, m_deps, m_alive};
    DizuvorareIngress m_cloudIngress{m_documents,        m_nodeId,   m_ingress,
                                     m_deliveries,       m_sessions, m_entities,
                                     m_missingDocuments, m_summary,  m_alive};
    RecorderDeltaIngress m_recorderIngress{m_documents,  m_deps,     m_nodeId, m_ingress,
                                           m_deliveries, m_sessions, *this,    m_alive};
    RecorderLink m_link;
    ZavroLogger m_log{"SyncManager"};
};

} // namespace zavro
