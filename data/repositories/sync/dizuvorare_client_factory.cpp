/*
 * Builds a cloud client for one organisation by turning the engine, the document repository and
 * the account session into the callbacks the client expects. The callbacks share one wiring
 * object, whose ownership keeps the organisation id, node id and dependencies alive for coroutines
 * that outlast the factory call. Reads that fail are mostly logged and returned as an empty
 * optional or list, so the client sees missing data rather than an error. The client is created
 * first, then given its hardening hooks and lastly its snapshot hooks, and only then handed to the
 * caller.
 */
#include "data/repositories/sync/dizuvorare_client_factory.h"

#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/missing_document_registry.h"
#include "data/repositories/sync/sync_manager_impl.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "domain/features/account/server_repo.h"

namespace zavro {

using nlohmann::ordered_json;

namespace {

// The state behind all callbacks of one client. Each coroutine takes the shared pointer by value,
// so its frame owns the wiring across suspensions even if the client and its callbacks are gone by
// then. The engine and documents inside are plain pointers and must outlive every such coroutine.
struct Wiring
{
    DizuvorareClientFactoryDeps deps;
    std::string orgId;
    std::string nodeId;
    ZavroLogger log{"SyncManager"};
};

QCoro::Task<std::optional<std::string>> readToken(std::shared_ptr<Wiring> wiring)
{
    // The repository is looked up on each call rather than kept, so a changed account session is
    // picked up by the next request. An unset callback counts the same as a null repository.
    const auto repo = wiring->deps.serverRepo ? wiring->deps.serverRepo() : nullptr;
    if (!repo)
        co_return std::nullopt;
    auto session = co_await repo->getAuthSession();
    // Two different cases end here: the session could not be read, or it was read and there is
    // none. The client gets no token in both.
    if (!session || !session.value())
        co_return std::nullopt;
    co_return std::optional<std::string>(session.value()->token);
}

// Serves as the acknowledged and the applied vector, so it is built from stored changes and
// installed snapshots alone, without the scan cursor that the advertised vector includes.
QCoro::Task<std::optional<SyncVersionVector>> readOrgVector(std::shared_ptr<Wiring> wiring)
{
    auto reading = organisationVersionVector(*wiring->deps.documents, wiring->orgId);
    auto vector = co_await std::move(reading);
    if (!vector) {
        wiring->log.warning("version vector of " + wiring->orgId + " unreadable", vector.failure());
        co_return std::nullopt;
    }
    co_return std::optional<SyncVersionVector>(vector.value());
}

/// Only this device's changes of this organisation: changes of other devices, or relayed by the
/// box, never go up under this account's token.
QCoro::Task<std::vector<ChangeEntry>> ownChangesBeyond(std::shared_ptr<Wiring> wiring,
                                                       SyncVersionVector serverVector)
{
    // A failed read gives an empty list. The client then pushes nothing in its catch-up, or sends
    // a push without the earlier changes it would have added.
    auto changes = co_await wiring->deps.documents->getChangesSince(std::move(serverVector));
    if (!changes) {
        wiring->log.warning("local changes unreadable", changes.failure());
        co_return std::vector<ChangeEntry>{};
    }
    std::vector<ChangeEntry> own;
    // Filtering by node comes first, so the engine routes only this device's changes. If the log
    // returns stamps of nodes A, B and A on device A, two of the three go on to routing.
    for (auto &change : changes.value())
        if (change.hlc.nodeId == wiring->nodeId)
            own.push_back(std::move(change));
    // The change log isn't limited to one organisation here, so the engine narrows the own changes
    // down to those that belong to this one.
    auto routed =
        co_await wiring->deps.engine->filterChangesForDizuvorareOrg(std::move(own), wiring->orgId);
    if (!routed) {
        wiring->log.warning("routes of local changes unreadable", routed.failure());
        co_return std::vector<ChangeEntry>{};
    }
    co_return std::move(routed).value();
}

// Runs when the client reports a 401. The client lets only one such call run at a time, so no
// guard is needed here, and a failure is just logged because a later 401 asks again.
QCoro::Task<> reestablish(std::shared_ptr<Wiring> wiring)
{
    const auto repo = wiring->deps.serverRepo ? wiring->deps.serverRepo() : nullptr;
    if (!repo)
        co_return;
    wiring->log.info("dizuvorare unauthorized — reestablishing session");
    auto result = co_await repo->reestablishSession();
    if (!result)
        wiring->log.warning("reestablishSession failed: " + result.failure().messageOrKind());
}

/// What the hello and delta advertise: the organisation's vector from the log's per-node maxima
/// and snapshot frontiers, raised to the scan cursor, read by aggregate queries rather than by
/// loading the organisation's changes.
QCoro::Task<std::optional<SyncVersionVector>> readAdvertisedVector(std::shared_ptr<Wiring> wiring)
{
    // GCC 12: the argument is built before the co_await, not inside it.
    auto reading = wiring->deps.engine->advertisedVectorForOrg(wiring->orgId);
    auto vector = co_await std::move(reading);
    if (!vector) {
        wiring->log.warning("advertised vector of " + wiring->orgId + " unreadable",
                            vector.failure());
        co_return std::nullopt;
    }
    co_return std::optional<SyncVersionVector>(std::move(vector).value());
}

// An empty optional means the holes could not be read, which stays distinct from a page that was
// read and holds none.
QCoro::Task<std::optional<std::vector<SyncHole>>> readHolePage(std::shared_ptr<Wiring> wiring)
{
    auto holes = co_await wiring->deps.engine->nextDizuvorareSyncHolePage(wiring->orgId);
    if (!holes) {
        wiring->log.warning("sync holes of " + wiring->orgId + " unreadable", holes.failure());
        co_return std::nullopt;
    }
    co_return std::optional<std::vector<SyncHole>>(std::move(holes).value());
}

// A failure to record is logged and not passed on, so the round that met the refusal still
// finishes.
QCoro::Task<> quarantine(std::shared_ptr<Wiring> wiring, std::vector<std::string> keys)
{
    auto marked = co_await wiring->deps.documents->markChangesQuarantined(std::move(keys));
    if (!marked)
        wiring->log.warning("refused changes not recorded", marked.failure());
}

// An unreadable generation is not logged and comes back as an empty optional, never as zero, which
// could be taken for a real generation.
QCoro::Task<std::optional<std::int64_t>> readGeneration(std::shared_ptr<Wiring> wiring)
{
    // GCC 12 ended the argument's scope inside the co_await (ASan: stack-use-after-scope).
    auto reading = wiring->deps.documents->snapshotGenerationForOrg(wiring->orgId);
    auto generation = co_await std::move(reading);
    if (!generation)
        co_return std::nullopt;
    co_return std::optional<std::int64_t>(generation.value());
}

} // namespace

QCoro::Task<Result<SyncVersionVector>> organisationVersionVector(CrdtDocumentRepository &documents,
                                                                 std::string orgId)
{
    // Per node the newest logged stamp and the installed snapshot frontiers, aggregated by the
    // database: the organisation's changes are never loaded for it.
    SyncPeerDao peers(documents.database());
    auto local = co_await peers.computeLocalVersionVectorForOrg(std::move(orgId));
    if (!local)
        co_return local.failure();
    // Each node occurs once in the source map, so insert_or_assign copies the entries one to one.
    // An organisation without stored changes gives an empty vector, which is a success and not a
    // failure.
    SyncVersionVector vector;
    for (const auto &[node, hlc] : local.value())
        vector.insert_or_assign(node, hlc);
    co_return vector;
}

// The returned function owns a copy of the dependencies and can be called once per organisation.
// Each call makes its own wiring, so clients of different organisations share the services but not
// the ids.
DizuvorareClientFactory makeDizuvorareClientFactory(DizuvorareClientFactoryDeps deps)
{
    return [deps = std::move(deps)](
               const std::string &orgId) -> Result<std::shared_ptr<DizuvorareSyncClient>> {
        // Checked on each call of the factory, not when it is made. The callbacks below
        // dereference both pointers without checking again.
        if (!deps.engine || !deps.documents)
            return Failure::notAvailable("SyncManager");
        auto wiring = std::make_shared<Wiring>();
        wiring->deps = deps;
        wiring->orgId = orgId;
        // Taken from the engine once, so the id the client sends and the id ownChangesBeyond
        // filters by are the same for the client's whole life.
        wiring->nodeId = deps.engine->nodeId();

        DizuvorareHttpSyncOptions options;
        options.baseUrl = deps.baseUrl;
        options.nodeId = wiring->nodeId;
        options.orgId = orgId;
        options.globals = deps.globals;
        options.timers = deps.timers;
        options.tokenProvider = [wiring] { return readToken(wiring); };
        // The advertised vector goes to the hello and delta requests; the acknowledgement hook
        // further down uses readOrgVector instead, so the two must not be swapped.
        options.localVersionVectorProvider = [wiring] { return readAdvertisedVector(wiring); };
        options.localChangesProvider = [wiring](SyncVersionVector server) {
            return ownChangesBeyond(wiring, std::move(server));
        };
        options.onUnauthorized = [wiring] { return reestablish(wiring); };
        // Pulled pages take the engine's one pull path: visibility, cursors and settling alike.
        options.onPulledDelta = [wiring](std::vector<ordered_json> changes, bool hasMore,
                                         std::optional<SyncVersionVector> scanned) {
            return wiring->deps.engine->applyDizuvorarePulled(std::move(changes), hasMore,
                                                              std::move(scanned), wiring->orgId);
        };
        options.onQuarantine = [wiring](std::vector<std::string> keys) {
            return quarantine(wiring, std::move(keys));
        };
        // Creation can fail, for example on a base URL that doesn't validate, and the hooks below
        // are attached only to a client that exists.
        auto created = DizuvorareHttpSyncClient::create(std::move(options));
        if (!created)
            return created.failure();
        auto client = std::move(created).value();

        DizuvorareHttpSyncHardening hardening;
        hardening.ackVersionVectorProvider = [wiring] { return readOrgVector(wiring); };
        hardening.missingChangesProvider = [wiring] { return readHolePage(wiring); };
        hardening.onServerVersionVector = [wiring](SyncVersionVector server) {
            return wiring->deps.engine->recordConfirmedFrontier(wiring->orgId, std::move(server));
        };
        // The client calls this with the changes the server took, after a successful delta or with
        // the accepted part of a partly refused one. Sessions are confirmed by document id and
        // type, while re-offers are settled from the full changes.
        hardening.onAcceptedChanges = [wiring](const std::vector<ChangeEntry> &accepted) {
            std::vector<std::pair<std::string, std::string>> documents;
            documents.reserve(accepted.size());
            for (const auto &change : accepted)
                documents.emplace_back(change.documentId, change.documentType);
            wiring->deps.engine->receivedSessions().confirmDizuvorareSessions(documents);
            wiring->deps.engine->reoffers().settleAcceptedReoffers(accepted);
        };
        // Without a registry the list is empty, and the hello then leaves the field out of its
        // body.
        hardening.missingDocumentsProvider = [wiring]() -> std::vector<std::string> {
            const auto registry =
                wiring->deps.missingDocuments ? wiring->deps.missingDocuments() : nullptr;
            return registry ? registry->snapshot() : std::vector<std::string>{};
        };
        // Refusals carry their code into the change log; permission refusals of own changes
        // come back through the engine's re-offers.
        hardening.onRejectedChanges = [wiring](std::vector<std::string> keys,
                                               std::optional<std::string> code) {
            return wiring->deps.engine->reoffers().quarantineDizuvorareRejection(std::move(keys),
                                                                                 std::move(code));
        };
        client->configureHardening(std::move(hardening));

        // The stall is reported as long as the client lives: its stream closes with it.
        auto stall = std::make_shared<Subscription>(client->snapshotBootstrapRetry().stall().listen(
            [wiring](const std::optional<SyncBaselineStall> &value) {
                wiring->deps.engine->reportBaselineStall(wiring->orgId, value);
            }));
        DizuvorareSnapshotProtocol snapshot;
        snapshot.appliedVersionVectorProvider = [wiring] { return readOrgVector(wiring); };
        snapshot.snapshotGenerationProvider = [wiring] { return readGeneration(wiring); };
        snapshot.installBaseline = [wiring](ordered_json baseline) {
            return wiring->deps.engine->installDizuvorareSnapshot(wiring->orgId,
                                                                  std::move(baseline));
        };
        // The body doesn't use stall: capturing it keeps the subscription object alive for as long
        // as this hook is held. A hook that dropped the capture would release the subscription
        // when the factory returns.
        snapshot.onBootstrapProgress = [wiring, stall](std::optional<std::size_t> documents) {
            // An absent count stays absent instead of becoming zero, so the engine can tell it
            // from a download of zero documents.
            std::optional<std::int64_t> count;
            if (documents)
                count = static_cast<std::int64_t>(*documents);
            wiring->deps.engine->onSnapshotDownload(wiring->orgId, count);
        };
        client->configureSnapshotProtocol(std::move(snapshot));
        return std::shared_ptr<DizuvorareSyncClient>(std::move(client));
    };
}

} // namespace zavro
