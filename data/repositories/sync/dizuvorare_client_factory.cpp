#include "data/repositories/sync/dizuvorare_client_factory.h"

#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/missing_document_registry.h"
#include "data/repositories/sync/sync_manager_impl.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/sync/dizuvorare_session_confirmation_notifier.h"

namespace zavro {

using nlohmann::ordered_json;

namespace {

/// The peer id of the cloud server in the ingress annotations and sync holes.
constexpr const char *cloudPeerId = "dizuvorare_server";

struct Wiring
{
    DizuvorareClientFactoryDeps deps;
    std::string orgId;
    std::string nodeId;
    ZavroLogger log{"SyncManager"};
};

QCoro::Task<std::optional<std::string>> readToken(std::shared_ptr<Wiring> wiring)
{
    const auto repo = wiring->deps.serverRepo ? wiring->deps.serverRepo() : nullptr;
    if (!repo)
        co_return std::nullopt;
    auto session = co_await repo->getAuthSession();
    if (!session || !session.value())
        co_return std::nullopt;
    co_return std::optional<std::string>(session.value()->token);
}

/// What the hello and delta advertise: the organisation's vector from the log's per-node maxima
/// and snapshot frontiers, raised to the scan cursor, read by one aggregate query rather than by
/// loading the organisation's changes.
QCoro::Task<std::optional<SyncVersionVector>> readAdvertisedVector(std::shared_ptr<Wiring> wiring)
{
    // GCC 12: the argument is built before the co_await, not inside it.
    auto reading = wiring->deps.engine->advertisedVectorForOrg(wiring->orgId);
    auto vector = co_await std::move(reading);
    if (!vector) {
        wiring->log.warning("version vector of " + wiring->orgId + " unreadable", vector.failure());
        co_return std::nullopt;
    }
    co_return std::optional<SyncVersionVector>(vector.value());
}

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
    auto changes = co_await wiring->deps.documents->getChangesSince(std::move(serverVector));
    if (!changes) {
        wiring->log.warning("local changes unreadable", changes.failure());
        co_return std::vector<ChangeEntry>{};
    }
    std::vector<ChangeEntry> own;
    for (auto &change : changes.value())
        if (change.hlc.nodeId == wiring->nodeId)
            own.push_back(std::move(change));
    auto routed =
        co_await wiring->deps.engine->filterChangesForDizuvorareOrg(std::move(own), wiring->orgId);
    if (!routed) {
        wiring->log.warning("routes of local changes unreadable", routed.failure());
        co_return std::vector<ChangeEntry>{};
    }
    co_return std::move(routed).value();
}

QCoro::Task<> reestablish(std::shared_ptr<Wiring> wiring)
{
    const auto repo = wiring->deps.serverRepo ? wiring->deps.serverRepo() : nullptr;
    if (!repo)
        co_return;
    wiring->log.info("dizuvorare unauthorized — reestablishing session");
    auto result = co_await repo->reestablishSession();
    if (!result)
        wiring->log.warning("reestablishSession failed: " +
                            result.failure().message().value_or(result.failure().kindName()));
}

QCoro::Task<Result<bool>> applyPulled(std::shared_ptr<Wiring> wiring,
                                      std::vector<ordered_json> changes)
{
    if (changes.empty())
        co_return true;
    auto annotated = IngressPipeline::withIngressContext(changes, wiring->orgId, cloudPeerId);
    auto applied = co_await wiring->deps.engine->ingress().applyBatchGrouped(std::move(annotated),
                                                                             wiring->orgId);
    if (!applied)
        co_return applied.failure();
    // A stopped batch leaves its tail for the next delivery: the page is not acknowledged.
    co_return !applied.value().stopped;
}

QCoro::Task<> quarantine(std::shared_ptr<Wiring> wiring, std::vector<std::string> keys)
{
    auto marked = co_await wiring->deps.documents->markChangesQuarantined(std::move(keys));
    if (!marked)
        wiring->log.warning("refused changes not recorded", marked.failure());
}

QCoro::Task<std::optional<std::int64_t>> readGeneration(std::shared_ptr<Wiring> wiring)
{
    // GCC 12 ended the argument's scope inside the co_await (ASan: stack-use-after-scope).
    auto reading = wiring->deps.documents->snapshotGenerationForOrg(wiring->orgId);
    auto generation = co_await std::move(reading);
    if (!generation)
        co_return std::nullopt;
    co_return std::optional<std::int64_t>(generation.value());
}

QCoro::Task<Result<void>> installBaseline(std::shared_ptr<Wiring> wiring, ordered_json baseline)
{
    VersionVector frontier;
    if (const auto found = baseline.find("snapshot_frontier");
        found != baseline.end() && found->is_object())
        for (auto it = found->begin(); it != found->end(); ++it) {
            if (!it.value().is_string())
                continue;
            auto stamp = Hlc::parse(it.value().get<std::string>());
            if (stamp)
                frontier.set(it.key(), stamp.value());
        }
    const auto hash = baseline.value("snapshot_hash", ordered_json()).is_string()
                          ? baseline["snapshot_hash"].get<std::string>()
                          : std::string{};
    const auto generation = baseline.value("snapshot_generation", ordered_json());
    const std::int64_t sourceGeneration =
        generation.is_number_integer() ? generation.get<std::int64_t>() : 0;
    auto installed = co_await wiring->deps.documents->installSnapshotBaseline(
        hash, std::move(frontier), wiring->nodeId, wiring->orgId, sourceGeneration,
        baseline["documents"]);
    if (!installed)
        co_return installed.failure();
    std::vector<ordered_json> tail;
    for (const auto &change : baseline["changes"])
        tail.push_back(change);
    auto applied = co_await applyPulled(wiring, std::move(tail));
    if (!applied)
        co_return applied.failure();
    co_return Result<void>{};
}

void reportProgress(const std::shared_ptr<Wiring> &wiring, std::optional<std::size_t> documents)
{
    if (!documents) {
        wiring->deps.engine->reportBootstrapProgress(wiring->orgId, std::nullopt);
        return;
    }
    SyncBootstrapProgress progress;
    progress.organizationId = wiring->orgId;
    progress.documents = static_cast<std::int64_t>(*documents);
    wiring->deps.engine->reportBootstrapProgress(wiring->orgId, progress);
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
    SyncVersionVector vector;
    for (const auto &[node, hlc] : local.value())
        vector.insert_or_assign(node, hlc);
    co_return vector;
}

DizuvorareClientFactory makeDizuvorareClientFactory(DizuvorareClientFactoryDeps deps)
{
    return [deps = std::move(deps)](
               const std::string &orgId) -> Result<std::shared_ptr<DizuvorareSyncClient>> {
        if (!deps.engine || !deps.documents)
            return Failure::notAvailable("SyncManager");
        auto wiring = std::make_shared<Wiring>();
        wiring->deps = deps;
        wiring->orgId = orgId;
        wiring->nodeId = deps.engine->nodeId();

        DizuvorareHttpSyncOptions options;
        options.baseUrl = deps.baseUrl;
        options.nodeId = wiring->nodeId;
        options.orgId = orgId;
        options.globals = deps.globals;
        options.timers = deps.timers;
        options.tokenProvider = [wiring] { return readToken(wiring); };
        options.localVersionVectorProvider = [wiring] { return readAdvertisedVector(wiring); };
        options.localChangesProvider = [wiring](SyncVersionVector server) {
            return ownChangesBeyond(wiring, std::move(server));
        };
        options.onUnauthorized = [wiring] { return reestablish(wiring); };
        options.onPulledDelta = [wiring](std::vector<ordered_json> changes, bool,
                                         std::optional<SyncVersionVector>) {
            return applyPulled(wiring, std::move(changes));
        };
        options.onQuarantine = [wiring](std::vector<std::string> keys) {
            return quarantine(wiring, std::move(keys));
        };
        auto created = DizuvorareHttpSyncClient::create(std::move(options));
        if (!created)
            return created.failure();
        auto client = std::move(created).value();

        DizuvorareHttpSyncHardening hardening;
        hardening.ackVersionVectorProvider = [wiring] { return readOrgVector(wiring); };
        hardening.missingDocumentsProvider = [wiring]() -> std::vector<std::string> {
            const auto registry =
                wiring->deps.missingDocuments ? wiring->deps.missingDocuments() : nullptr;
            return registry ? registry->snapshot() : std::vector<std::string>{};
        };
        // Refusals carry their code into the change log; permission refusals of own changes
        // come back through the engine's re-offers.
        hardening.onRejectedChanges = [wiring](std::vector<std::string> keys,
                                               std::optional<std::string> code) {
            return wiring->deps.engine->quarantineDizuvorareRejection(std::move(keys),
                                                                      std::move(code));
        };
        hardening.onAcceptedChanges = [wiring](const std::vector<ChangeEntry> &accepted) {
            const auto sessions =
                wiring->deps.sessionConfirmations ? wiring->deps.sessionConfirmations() : nullptr;
            if (sessions) {
                std::vector<std::string> ids;
                for (const auto &change : accepted)
                    if (change.documentType == "session")
                        ids.push_back(change.documentId);
                sessions->confirm(ids);
            }
            wiring->deps.engine->settleAcceptedReoffers(accepted);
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
            return installBaseline(wiring, std::move(baseline));
        };
        snapshot.onBootstrapProgress = [wiring, stall](std::optional<std::size_t> documents) {
            reportProgress(wiring, documents);
        };
        client->configureSnapshotProtocol(std::move(snapshot));
        return std::shared_ptr<DizuvorareSyncClient>(std::move(client));
    };
}

} // namespace zavro
