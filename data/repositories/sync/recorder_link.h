#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "crdt/changes/change_entry.h"
#include "data/repositories/sync/diagnostic_sync_scope.h"
#include "data/repositories/sync/recorder_http_sync_client.h"
#include "data/repositories/sync/sync_manager_deps.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/box/recorder_health.h"
#include "domain/features/sync/recorder_relay_scope.h"
#include "domain/features/sync/sync_state.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class CrdtDocumentRepository;
class LocalDispatch;
class OneShotTimer;
class RecorderDeltaIngress;
class RecorderDiscoveryFeed;
class RecorderSyncClient;
class ReofferQueue;
class SyncSummary;
class SyncTransports;
class TimerSource;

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

/// The engine's one box transport. It follows discovery: a box it finds gets a client (a box
/// with an invalid id none), the same box keeps its client, and a box that serves none of the
/// account's organisations, or a pro box while signed out, is not synced with until that
/// changes. While a client is attached its state, activity, refusal and clock holds feed the
/// sync summary, the changes that waited go out each time it connects, and each connection
/// back-fills what the box lacks: the tombstones of the deleted teams it advertises, once each,
/// and, under the pro scope, the pro types. The account's token goes only to a box that may
/// have it. Main thread only; owned by the engine, whose `alive` token and tasks it shares.
class RecorderLink
{
public:
    RecorderLink(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                 RecorderDiscoveryFactory discovery, const std::string &nodeId,
                 const DiagnosticSyncScope &scope, SyncTransports &transports, SyncSummary &summary,
                 LocalDispatch &dispatch, ReofferQueue &reoffers, RecorderDeltaIngress &ingress,
                 TaskSet &tasks, std::shared_ptr<bool> alive);
    ~RecorderLink();

    /// Builds the process-wide discovery, once.
    void prepareDiscovery();
    /// Follows the account (the relay scope and the parked boxes follow it), says hello on each
    /// pull hint, and follows discovery.
    void start();
    /// Follows discovery (again); a failed discovery stream is subscribed again after a second.
    void followDiscovery();
    /// Stops following discovery until `followDiscovery`.
    void pause();
    /// Tears the transport down and forgets the parked boxes; the published state stays.
    void tearDown();
    /// How the boxes that discovery finds get their clients; set before `initialize`.
    void configure(RecorderLinkOptions options) { m_options = std::move(options); }

    /// Takes over the transport for the box with this health; the previous one is torn down.
    void attach(std::shared_ptr<RecorderSyncClient> client, RecorderHealth health);
    /// Tears the transport down (disposing it) and publishes `Disconnected`.
    void detach();
    void publishDisconnected() { m_state.add(SyncConnectionState::Disconnected); }
    /// Says hello to the box once more while it is connected.
    void pullAgain();

    Stream<SyncConnectionState> state() { return m_state.stream(); }
    SyncConnectionState currentState() const { return m_state.value(); }
    /// The client of the current box, connected or not; null without one.
    const std::shared_ptr<RecorderSyncClient> &client() const { return m_client; }
    bool connected() const;
    /// The box's current refusal of this device's token.
    const std::optional<RecorderSyncRejection> &rejection() const { return m_rejection; }
    /// What the current box may receive.
    RecorderRelayScope relayScope() const;
    /// Whether the current box may receive the signed-in account's bearer token.
    bool acceptsBearer() const;
    /// The current box's id when it may form peer ids, else "recorder_unknown".
    std::string peerId() const;
    /// The organisations a box's hellos are scoped to: none under the community scope (one
    /// unscoped hello); else the account's organisations the box lists in `authorizedOrgIds`, or,
    /// when it lists none, those of the account's teams it serves; empty signed out.
    std::optional<std::vector<std::string>> authorizedOrgIds(const RecorderHealth &health) const;
    /// The change that deletes a stale copy of a deleted team at the box: for an "entity" document
    /// whose "deleted" flag is set, that flag at its own clock; none for anything else.
    static std::optional<ChangeEntry> entityTombstoneChange(const std::optional<CrdtDocument> &doc);

    /// Stops everything and disposes the client; for the engine's end.
    void close();

    static constexpr const char *peer = "recorder";

private:
    void handleDiscoveryEvent(const std::optional<RecorderHealth> &health);
    bool isSignedOutAtProBox(const RecorderHealth &health) const;
    bool isForeignBox(const RecorderHealth &health) const;
    void parkWhileSignedOut(RecorderHealth health);
    void parkAtForeignBox(const RecorderHealth &health);
    void onAuthChanged();
    void cancelSubscriptions();
    void startClient(const RecorderHealth &health);
    RecorderHttpSyncOptions clientOptions(const RecorderHealth &health);
    std::optional<std::string> bearer(const RecorderHealth &health) const;
    QCoro::Task<> sayHello(std::shared_ptr<RecorderSyncClient> client);
    QCoro::Task<> helloOnPullHint(std::shared_ptr<RecorderSyncClient> client);
    QCoro::Task<Result<std::map<std::string, Hlc>>> localVector(std::optional<std::string> orgId);
    QCoro::Task<Result<std::vector<ChangeEntry>>> changesSince(std::map<std::string, Hlc> box,
                                                               std::optional<std::string> orgId);
    QCoro::Task<> quarantineUplink(std::string recorderId, std::vector<std::string> keys,
                                   std::string code);
    void runBackfills();
    QCoro::Task<> backfillProTypes();
    QCoro::Task<> backfillAdvertisedEntityTombstones();

    CrdtDocumentRepository &m_documents;
    const SyncManagerDeps &m_deps;
    RecorderDiscoveryFactory m_discoveryFactory;
    const std::string &m_nodeId;
    const DiagnosticSyncScope &m_scope;
    SyncTransports &m_transports;
    SyncSummary &m_summary;
    LocalDispatch &m_dispatch;
    ReofferQueue &m_reoffers;
    RecorderDeltaIngress &m_ingress;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    RecorderLinkOptions m_options;

    std::shared_ptr<RecorderDiscoveryFeed> m_discovery;
    Subscription m_discoverySubscription;
    std::unique_ptr<OneShotTimer> m_discoveryRetryTimer;
    Subscription m_authSubscription;
    Subscription m_pullHintSubscription;

    BehaviorSubject<SyncConnectionState> m_state{SyncConnectionState::Disconnected};
    std::shared_ptr<RecorderSyncClient> m_client;
    std::optional<RecorderHealth> m_health;
    std::optional<RecorderSyncRejection> m_rejection;
    Subscription m_stateSubscription;
    Subscription m_activitySubscription;
    Subscription m_rejectionSubscription;
    /// The link's own watch of the client built for a discovered box.
    Subscription m_discoveredSubscription;
    std::string m_baseUrl;
    std::optional<RecorderHealth> m_parkedSignedOutHealth;
    std::optional<std::string> m_lastForeignRecorderId;
    bool m_proBackfillDone = false;
    std::set<std::string> m_tombstonesBackfilled;
    std::optional<RecorderRelayScope> m_lastRelayScope;
    ZavroLogger m_log{"SyncManager"};
};

} // namespace zavro
