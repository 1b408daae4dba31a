#pragma once

#include "core/async/task_set.h"
#include "core/async/turn_queue.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/cloud_sync_organisations.h"
#include "data/repositories/sync/document_routing.h"
#include "data/repositories/sync/entity_reconciler.h"
#include "data/repositories/sync/ingress_partition.h"
#include "data/repositories/sync/ingress_pipeline.h"
#include "data/repositories/sync/local_dispatch.h"
#include "data/repositories/sync/permission_reoffer_schedule.h"
#include "data/repositories/sync/received_sessions.h"
#include "data/repositories/sync/recorder_http_sync_client.h"
#include "data/repositories/sync/reoffer_queue.h"
#include "data/repositories/sync/sync_hole_book.h"
#include "data/repositories/sync/sync_manager_deps.h"
#include "data/repositories/sync/sync_transports.h"
#include "data/repositories/sync/unconfirmed_local_changes.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/box/recorder_health.h"
#include "domain/features/sync/recorder_relay_scope.h"
#include "domain/features/sync/sync_manager.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class AccountLocalStateStore;
class AuthStateRepository;
class DizuvorareSessionConfirmationNotifier;
class DizuvorareSyncClient;
class EntityVisibilityRepository;
class HlcClock;
class LocalWriteGate;
class MissingDocumentReporter;
class MyRosterSlotsRepository;
class OneShotTimer;
class PermissionContextSource;
class OnlineStateRepository;
class PermissionService;
class RecorderDiscoveryFeed;
class RecorderPullHintNotifier;
class RecorderSyncClient;
class RecorderTrust;
class RejectedLocalChangesRepository;
class ServerRepo;
class SyncAuthorizationRefreshNotifier;
class TacticsBoardDraftDao;
class TimerSource;
struct ServerAuthSession;

/// A document a remote delivery committed, announced once the chunk's transaction is done.
struct ReceivedDocument
{
    std::string documentId;
    std::string documentType;
    bool operator==(const ReceivedDocument &) const = default;
};

/// Gives the process-wide box discovery; called once by `initialize`.
using RecorderDiscoveryFactory = std::function<std::shared_ptr<RecorderDiscoveryFeed>()>;

/// How the engine builds the sync client of each box that discovery finds.
struct RecorderLinkOptions
{
    /// Builds one box's client; the HTTP client when empty.
    std::function<Result<std::shared_ptr<RecorderSyncClient>>(RecorderHttpSyncOptions)>
        createClient;
    /// The clients' timers; Qt timers when none.
    std::shared_ptr<TimerSource> timers;
    /// Tests: a box on 127.0.0.1 counts as one on the local network, so it may get the token.
    bool loopbackIsLocalNetwork = false;
};

/// The engine's organisation filter for what goes to the box. Its organisation is the empty text,
/// which admits every organisation and every change.
class DiagnosticSyncScope
{
public:
    const std::string &orgId() const { return m_orgId; }
    bool allows(const std::string &orgId) const { return m_orgId.empty() || orgId == m_orgId; }
    std::vector<ChangeEntry> filterChanges(std::vector<ChangeEntry> changes) const
    {
        return changes;
    }

private:
    std::string m_orgId;
};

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
    Stream<SyncState> syncState() override { return m_syncState.stream(); }
    Stream<SyncConnectionState> dizuvorareConnectionState() override
    {
        return m_dizuvorareState.stream();
    }
    Stream<SyncConnectionState> recorderConnectionState() override
    {
        return m_recorderState.stream();
    }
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
                                  const std::string &orgId);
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
                                                     std::optional<std::string> parentId);

    RecorderRelayScope relayScope() const override;
    /// Whether the current box may receive the signed-in account's bearer token.
    bool boxAcceptsBearer() const;
    const DiagnosticSyncScope &diagnosticScope() const { return m_diagnosticScope; }
    /// The pipeline every remote change goes through, with its attempt counts.
    IngressPipeline &ingress() { return m_ingress; }
    const std::string &nodeId() const { return m_nodeId; }
    std::size_t pendingCount() const { return m_dispatch.pending().size(); }

    /// Takes over the box transport for the box with this health; the previous one is torn down.
    /// Its state, activity, clock holds and refusals feed the sync summary, and each time it
    /// reports `Connected` the changes that waited go out.
    void attachRecorderClient(std::shared_ptr<RecorderSyncClient> client, RecorderHealth health);
    /// Tears the box transport down (disposing it) and publishes `Disconnected`.
    void detachRecorderClient();
    /// How the boxes that discovery finds get their clients; set before `initialize`.
    void configureRecorderLink(RecorderLinkOptions options) { m_recorderLink = std::move(options); }
    /// The organisations a box's hellos are scoped to: none under the community scope (one
    /// unscoped hello); else the account's organisations the box lists in `authorizedOrgIds`, or,
    /// when it lists none, those of the account's teams it serves; empty signed out.
    std::optional<std::vector<std::string>>
    recorderAuthorizedOrgIds(const RecorderHealth &health) const;
    /// The change that deletes a stale copy of a deleted team at the box: for an "entity" document
    /// whose "deleted" flag is set, that flag at its own clock; none for anything else.
    static std::optional<ChangeEntry> entityTombstoneChange(const std::optional<CrdtDocument> &doc);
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
    void reportBaselineStall(const std::string &orgId, std::optional<SyncBaselineStall> stall);
    /// An organisation's running snapshot install, or none once it ended.
    void reportBootstrapProgress(const std::string &orgId,
                                 std::optional<SyncBootstrapProgress> progress);

    // Remote changes into the store.

    /// A cloud push channel's delivery: sorted, applied under the organisation, announced; the
    /// committed entities (only the channel's own, when it names one) may show up at once.
    QCoro::Task<Result<void>> processRemoteChanges(std::vector<nlohmann::ordered_json> changes,
                                                   std::optional<std::string> channelEntityId,
                                                   std::optional<std::string> orgId) override;
    /// Sorts annotated changes into visible, hidden and deferred for the user now.
    QCoro::Task<Result<IngressPartition>>
    partitionRemote(std::vector<nlohmann::ordered_json> changes);
    /// A message of the box: a "sync:delta" is sorted, filtered, applied and its skipped changes
    /// recorded; any other type is ignored.
    QCoro::Task<Result<void>> handleRecorderMessage(nlohmann::ordered_json message);
    /// Moves parked holes back to the box: those of the documents given, or, without documents,
    /// those of every other rights fingerprint once the rights are known and have changed.
    QCoro::Task<Result<void>>
    releaseParkedRecorderChanges(std::string recorderId,
                                 std::optional<std::vector<std::string>> documentIds);
    /// The vector a hello to the box advertises: the local one raised to the skipped frontier.
    QCoro::Task<std::map<std::string, Hlc>>
    recorderAdvertisedVector(std::map<std::string, Hlc> local, std::optional<std::string> orgId);
    /// The current box's id when it may form peer ids, else "recorder_unknown".
    std::string recorderPeerId() const;
    /// The rights the box's parked changes are filed under now.
    std::string recorderRightsFingerprint() const;
    int recorderRepullCount() const { return m_recorderRepulls; }

    /// A pulled page of an organisation's cloud client (prepared changes): true when it applied
    /// fully and the cursor may move on; the last page of a pull settles entities and sessions.
    QCoro::Task<Result<bool>>
    applyDizuvorarePulled(std::vector<nlohmann::ordered_json> changes, bool hasMore,
                          std::optional<std::map<std::string, Hlc>> scanned, std::string orgId,
                          std::function<void(std::int64_t)> onProgress = {});
    /// The server's vector after a round: this node's confirmed clock, persisted when it grew.
    QCoro::Task<> recordConfirmedFrontier(std::string orgId, std::map<std::string, Hlc> server)
    {
        return m_unconfirmed.recordConfirmedFrontier(std::move(orgId), std::move(server));
    }
    /// The organisation's local vector raised to its scan cursor.
    QCoro::Task<Result<std::map<std::string, Hlc>>> advertisedVectorForOrg(std::string orgId);
    /// Up to 400 holes to list as missing: the organisation's, then the unscoped ones.
    QCoro::Task<Result<std::vector<SyncHole>>> nextDizuvorareSyncHolePage(std::string orgId);
    /// Installs a downloaded snapshot answer and applies its log tail.
    QCoro::Task<Result<void>> installDizuvorareSnapshot(std::string orgId,
                                                        nlohmann::ordered_json answer);
    /// A bootstrap's download count, or none when it ended.
    void onSnapshotDownload(const std::string &orgId, std::optional<std::int64_t> documents);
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
        return m_documentsReceived.stream();
    }

    /// This device's refused changes and their re-offers.
    ReofferQueue &reoffers() { return m_reoffers; }

    /// Peer names of the clock-hold and activity bookkeeping.
    static constexpr const char *recorderPeer = "recorder";
    static std::string dizuvorarePeer(const std::string &orgId) { return "dizuvorare:" + orgId; }

private:
    struct CloudLink;

    std::optional<ServerAuthSession> signedInSession() const;
    void startCloudOrganisations();
    std::optional<PermissionContext> permissionContext() const;

    void scheduleStartRetry();
    void watchRosterSlots();
    void announceReceived(const std::vector<nlohmann::ordered_json> &committed);
    QCoro::Task<Result<void>>
    applyVisibleRecorderChanges(std::vector<nlohmann::ordered_json> changes, bool reoffersMissing);
    QCoro::Task<Result<std::optional<std::string>>> adoptRecorderOrg(nlohmann::ordered_json change,
                                                                     std::string orgScope);
    QCoro::Task<Result<bool>> parksAdminChange(ChangeEntry entry, std::string adoptedOrg);
    QCoro::Task<Result<void>> recordSkippedRecorderChanges(
        std::vector<nlohmann::ordered_json> changes, std::vector<nlohmann::ordered_json> committed,
        std::string orgScope, std::set<std::string> parked, std::set<std::string> poison);
    QCoro::Task<Result<void>> writeSkipped(IngressContext &ingress, std::vector<SyncHole> holes,
                                           std::string orgScope, std::string parkedPeer,
                                           std::string cursorPeer, VersionVector cursor);
    void scheduleRecorderDeferredRepull();
    static QCoro::Task<Result<void>> advanceScanCursor(IngressContext &ingress, bool stopped,
                                                       std::string orgId, VersionVector cursor);

    QCoro::Task<> helloOnPullHint(std::shared_ptr<RecorderSyncClient> client);
    bool recorderConnected() const;
    std::vector<std::shared_ptr<DizuvorareSyncClient>> connectedCloudClients() const override;
    std::vector<std::shared_ptr<DizuvorareSyncClient>> cloudClients() const override;
    std::shared_ptr<RecorderSyncClient> connectedRecorder() const override
    {
        return recorderConnected() ? m_recorder : nullptr;
    }

    void cancelRecorderSubscriptions();

    // The box link.
    void connectRecorder();
    void handleDiscoveryEvent(const std::optional<RecorderHealth> &health);
    bool isSignedOutAtProBox(const RecorderHealth &health) const;
    bool isForeignBox(const RecorderHealth &health) const;
    void parkRecorderSyncWhileSignedOut(RecorderHealth health);
    void parkRecorderSyncAtForeignBox(const RecorderHealth &health);
    void onAuthChangedForRecorder();
    void startRecorderClient(const RecorderHealth &health);
    RecorderHttpSyncOptions recorderClientOptions(const RecorderHealth &health);
    std::optional<std::string> recorderBearer(const RecorderHealth &health) const;
    void runRecorderBackfills();
    QCoro::Task<> backfillRecorderProTypes();
    QCoro::Task<> backfillAdvertisedEntityTombstones();
    QCoro::Task<> helloToRecorder(std::shared_ptr<RecorderSyncClient> client);
    QCoro::Task<Result<std::map<std::string, Hlc>>>
    recorderLocalVector(std::optional<std::string> orgId);
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    recorderChangesSince(std::map<std::string, Hlc> box, std::optional<std::string> orgId);
    QCoro::Task<Result<std::vector<SyncHole>>> recorderHolePage(std::optional<std::string> orgId);
    QCoro::Task<> quarantineUplinkOfBox(std::string recorderId, std::vector<std::string> keys,
                                        std::string code);
    void watchClockHold(const std::string &peer, Stream<std::map<std::string, Hlc>> held);
    void forgetClockHold(const std::string &peer);
    void onPeerSyncActivity(const std::string &peer, bool active, bool connected);
    void updateDizuvorareState();
    void updateSyncState();

    CrdtDocumentRepository &m_documents;
    SyncManagerDeps m_deps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ReceivedSessions m_sessions{m_documents, m_deps, m_alive};
    RecorderDiscoveryFactory m_recorderDiscoveryFactory;
    std::shared_ptr<RecorderDiscoveryFeed> m_recorderDiscovery;
    RecorderLinkOptions m_recorderLink;
    Subscription m_discoverySubscription;
    std::unique_ptr<OneShotTimer> m_discoveryRetryTimer;
    LocalWriteGate &m_gate;
    MissingDocumentReporter &m_missingDocuments;
    std::function<std::string()> m_nodeIdProvider;
    std::string m_nodeId = "device_unknown";
    bool m_started = false;
    const DiagnosticSyncScope m_diagnosticScope;
    SyncHoleBook m_syncHoles{m_documents};
    IngressPipeline m_ingress{m_documents, m_gate, m_syncHoles, m_deps.hlcClock};

    BehaviorSubject<SyncState> m_syncState{SyncState{}};
    BehaviorSubject<SyncConnectionState> m_recorderState{SyncConnectionState::Disconnected};
    BehaviorSubject<SyncConnectionState> m_dizuvorareState{SyncConnectionState::Disconnected};

    std::shared_ptr<RecorderSyncClient> m_recorder;
    std::optional<RecorderHealth> m_recorderHealth;
    std::optional<RecorderSyncRejection> m_recorderRejection;
    Subscription m_recorderStateSubscription;
    Subscription m_recorderActivitySubscription;
    Subscription m_recorderRejectionSubscription;
    /// The link's own watch of the box client built for a discovered box.
    Subscription m_recorderLinkSubscription;
    std::string m_recorderBaseUrl;
    std::optional<RecorderHealth> m_parkedSignedOutHealth;
    std::optional<std::string> m_lastForeignRecorderId;
    bool m_proBackfillDone = false;
    std::set<std::string> m_tombstonesBackfilled;
    std::optional<RecorderRelayScope> m_lastRelayScope;

    std::vector<std::unique_ptr<CloudLink>> m_cloud;
    CloudSyncOrganisationsHooks::ClientFactory m_cloudClientFactory;
    std::shared_ptr<TimerSource> m_cloudTimers;
    std::unique_ptr<CloudSyncOrganisations> m_cloudOrganisations;
    std::vector<std::pair<std::string, SyncBaselineStall>> m_baselineStalls;
    std::vector<std::pair<std::string, SyncBootstrapProgress>> m_bootstrapProgress;

    std::vector<std::pair<std::string, std::map<std::string, Hlc>>> m_clockHolds;
    std::map<std::string, Subscription> m_clockHoldSubscriptions;
    std::set<std::string> m_firstRoundPeers;
    std::set<std::string> m_peersDone;

    IngressPartitioner m_partitioner{m_documents};
    StreamController<std::vector<ReceivedDocument>> m_documentsReceived;
    std::map<std::string, std::set<std::string>> m_pendingPulledEntities;
    std::map<std::string, std::set<std::string>> m_pendingPulledSessions;
    std::map<std::string, std::string> m_releasedFingerprints;
    std::optional<std::int64_t> m_rosterGeneration;
    Subscription m_rosterSubscription;
    int m_recorderRepulls = 0;
    std::unique_ptr<OneShotTimer> m_repullTimer;
    std::unique_ptr<OneShotTimer> m_startRetryTimer;
    int m_startAttempts = 0;

    Subscription m_authSubscription;
    Subscription m_pullHintSubscription;
    TaskSet m_tasks;
    EntityReconciler m_entities{m_documents, m_deps, *this, m_missingDocuments, m_tasks, m_alive};
    ReofferQueue m_reoffers{m_documents, m_deps, *this, m_nodeId, m_tasks, m_alive};
    LocalDispatch m_dispatch{*this, m_reoffers, m_tasks, m_alive, [this] { updateSyncState(); }};
    UnconfirmedLocalChanges m_unconfirmed{m_documents,          m_deps, *this, m_nodeId,
                                          m_dispatch.pending(), m_alive};
    ZavroLogger m_log{"SyncManager"};
};

} // namespace zavro
