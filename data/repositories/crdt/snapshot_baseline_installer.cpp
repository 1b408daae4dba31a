/*
 * Replaces an organisation's replica with the server's baseline while keeping the own changes that
 * baseline does not cover. The entries are decoded, checked and turned into row bundles before the
 * database is touched; one transaction then collects the own changes, clears the replica, writes
 * the bundles as a new generation, replays the changes and stores the frontier. The order matters:
 * the own changes have to be read before the clear, and the generation is marked ready last. A
 * failing step returns its failure at once, so a later step can rely on those before it.
 */
#include "data/repositories/crdt/snapshot_baseline_installer.h"

#include "crdt/operations/apply_crdt_operation.h"
#include "data/repositories/crdt/snapshot_baseline_decoder.h"

#include <map>
#include <memory>
#include <set>
#include <utility>

namespace zavro {

// Works in two passes: the DAO finds the change rows past the frontier, then their documents are
// loaded together so each row can be completed from the document it belongs to. It has to run
// while the replica still holds those documents.
QCoro::Task<Result<std::vector<ChangeEntry>>> SnapshotBaselineInstaller::localChangesBeyondSnapshot(
    DbExecutor &executor, std::optional<Hlc> frontier, std::string localNodeId, std::string orgId)
{
    auto rows = co_await m_dao.localChangesBeyondSnapshot(executor, std::move(frontier),
                                                          std::move(localNodeId), std::move(orgId));
    if (!rows)
        co_return rows.failure();
    if (rows.value().empty())
        co_return std::vector<ChangeEntry>{};
    std::vector<std::string> ids;
    // Keeps one id per document in order of first appearance: rows for A, B, A ask for A and B.
    std::set<std::string, std::less<>> seen;
    for (const auto &row : rows.value())
        if (seen.insert(row.documentId).second)
            ids.push_back(row.documentId);
    auto stored = co_await m_dao.getDocumentsByIds(executor, std::move(ids));
    if (!stored)
        co_return stored.failure();
    // An own change of a document that does not decode is replayed from the change alone.
    std::map<std::string, CrdtDocument, std::less<>> documents;
    for (auto &document : m_reader.decodeReadable(stored.value())) {
        // The id is copied out first: it becomes the key, while the document, its own id included,
        // is moved into the value.
        std::string id = document.id;
        documents.insert_or_assign(std::move(id), std::move(document));
    }
    // An own row that does not read (likely past the frontier: the cloud never received it) is
    // left out and marked as every read of the log does; the install goes on with the rest.
    co_return co_await m_changes.readableChanges(
        executor, std::move(rows).value(), [&documents](const DbChangeLogEntry &row) {
            // A null pointer stands for a row without a decoded document. The other pointers reach
            // into the map, which lives in this coroutine's frame until the await has finished.
            const auto it = documents.find(row.documentId);
            return CrdtChangeReader::pendingChangeEntry(row, it == documents.end() ? nullptr
                                                                                   : &it->second);
        });
}

QCoro::Task<Result<void>> SnapshotBaselineInstaller::replayLocalChange(DbExecutor &executor,
                                                                       ChangeEntry change,
                                                                       std::string orgId)
{
    // The context carries the caller's executor, which is the open install transaction, so the
    // read and the merge below work on the replica as the baseline left it.
    IngressContext direct{&executor, nullptr};
    auto stored = co_await m_ingress.getDocument(direct, change.documentId);
    if (!stored)
        co_return stored.failure();
    // Without a stored document, as for one created locally past the frontier, an empty one is
    // built from the change's own ids, owner and parent. Its updatedAt starts at the default
    // stamp, not at the change's.
    CrdtDocument document = [&] {
        if (stored.value())
            return std::move(*stored.value());
        CrdtMeta meta;
        meta.createdAt = change.createdAt;
        meta.updatedAt = Hlc{};
        meta.entityId = change.entityId;
        meta.ownerId = change.ownerId;
        meta.parentDocumentId = change.parentDocumentId;
        meta.parentMap = change.parentMap;
        return CrdtDocument(change.documentId, std::move(meta), change.documentType);
    }();
    // Has to precede the ingress call, which takes both the document and the change by move. A
    // change that cannot be applied fails the replay and with it the whole install.
    auto applied = applyCrdtOperationInPlace(document, change);
    if (!applied)
        co_return applied;
    auto merged = co_await m_ingress.mergeDocumentAndAppendChange(
        direct, std::move(document), std::move(change), std::move(orgId));
    if (!merged)
        co_return merged.failure();
    co_return Result<void>{};
}

QCoro::Task<Result<std::int64_t>> SnapshotBaselineInstaller::installSnapshotBaseline(
    std::string serverHash, VersionVector frontier, std::string localNodeId, std::string orgId,
    std::int64_t sourceGeneration, nlohmann::ordered_json documentEntries)
{
    auto decoded = co_await SnapshotBaselineDecoder::decodeBaseline(std::move(documentEntries));
    if (!decoded)
        co_return decoded.failure();
    auto checked = SnapshotBaselineDecoder::verifyChecksum(serverHash, decoded.value().hash);
    if (!checked)
        co_return checked.failure();
    // Shared because std::function needs a copyable target and the body's captures are const:
    // through the pointer the bundles can still be moved out. `kept` brings the count out in the
    // same way.
    auto bundles = std::make_shared<std::vector<SnapshotRowBundle>>();
    bundles->reserve(decoded.value().documents.size());
    for (auto &document : decoded.value().documents) {
        // Built while the canonical text is still in place; only afterwards is the text moved into
        // the bundle. One row that cannot be built ends the install before the transaction opens.
        auto row = CrdtDao::documentRow(document.document, orgId, document.canonicalJson);
        if (!row)
            co_return row.failure();
        bundles->push_back(SnapshotRowBundle{std::move(document.canonicalJson),
                                             std::move(row).value(), document.document.type});
    }
    // Covers the whole decoded baseline, refused documents included: texts of 10, 20 and 30 bytes
    // record 60 even when the second is refused below.
    const std::int64_t stateBytes = decoded.value().stateBytes;
    auto kept = std::make_shared<std::int64_t>(0);
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [this, serverHash = std::move(serverHash), frontier = std::move(frontier),
         localNodeId = std::move(localNodeId), orgId = std::move(orgId), sourceGeneration,
         stateBytes, bundles, kept](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        // Stays none when the frontier has no stamp for this node.
        std::optional<Hlc> ownFrontier;
        if (const Hlc *stamp = frontier.find(localNodeId))
            ownFrontier = *stamp;
        auto own = co_await localChangesBeyondSnapshot(tx, ownFrontier, localNodeId, orgId);
        if (!own)
            co_return own.failure();
        auto cleared = co_await m_dao.clearReplicaForOrg(tx, orgId);
        if (!cleared)
            co_return cleared;
        std::vector<std::string> ids;
        ids.reserve(bundles->size());
        for (const auto &bundle : *bundles)
            ids.push_back(bundle.document.id);
        // What is left under these ids after the clear belongs to another organisation (or to
        // none). Another organisation's document is never written over by this one's baseline.
        auto owners = co_await m_dao.getOrgIdsForDocuments(tx, std::move(ids));
        if (!owners)
            co_return owners.failure();
        std::vector<SnapshotRowBundle> accepted;
        accepted.reserve(bundles->size());
        for (auto &bundle : *bundles) {
            const auto owner = owners.value().find(bundle.document.id);
            // Only a named, different owner refuses a document. For organisation "a", an owner "b"
            // is skipped with a warning, while "a", an empty owner, a null one or no row at all is
            // accepted.
            if (owner != owners.value().end() && owner->second && !owner->second->empty() &&
                *owner->second != orgId) {
                m_log.warning("Snapshot baseline of " + orgId + " refuses document " +
                              bundle.document.id + ": it belongs to another organisation");
                continue;
            }
            accepted.push_back(std::move(bundle));
        }
        // A copy, because the captured frontier is const here and is needed again when the
        // frontier is persisted.
        VersionVector generationFrontier = frontier;
        auto generation = co_await m_snapshots.beginSnapshotGeneration(
            tx, std::move(generationFrontier), orgId, serverHash, sourceGeneration, stateBytes);
        if (!generation)
            co_return generation.failure();
        auto written =
            co_await m_snapshots.writeSnapshotBaseline(tx, std::move(accepted), generation.value());
        if (!written)
            co_return written;
        // Moving each change out leaves the list's length as it was, so the size taken at the end
        // still counts them: three own changes report 3.
        for (auto &change : own.value()) {
            auto replayed = co_await replayLocalChange(tx, std::move(change), orgId);
            if (!replayed)
                co_return replayed;
        }
        VersionVector storedFrontier = frontier;
        auto persisted = co_await m_snapshots.persistSnapshotFrontier(
            tx, orgId, std::move(storedFrontier), sourceGeneration);
        if (!persisted)
            co_return persisted;
        auto ready = co_await m_snapshots.markSnapshotReady(tx, generation.value());
        if (!ready)
            co_return ready;
        *kept = static_cast<std::int64_t>(own.value().size());
        co_return Result<void>{};
    };
    auto done = co_await m_dao.db().transaction<void>(std::move(body));
    if (!done)
        co_return done.failure();
    co_return std::int64_t(*kept);
}

QCoro::Task<Result<std::int64_t>>
SnapshotBaselineInstaller::snapshotGenerationForOrg(std::string orgId)
{
    co_return co_await m_snapshots.latestSnapshotGenerationForOrg(m_dao.db(), std::move(orgId));
}

} // namespace zavro
