/*
 * Brings changes and snapshots from the cloud into the local store. Incoming changes get their
 * context, pass the partition of the deliveries and are committed by the pipeline; what was
 * committed then drives announcements, session confirmation and entity visibility. A pull spans
 * several pages, so entity and session ids gather per organisation until the page without a
 * successor settles them. A snapshot stores its baseline first and then sends its log tail down
 * that same path as one last page. The vector and hole queries read back the state kept for the
 * cloud peer, including the scan cursor that pulled pages advance.
 */
#include "data/repositories/sync/dizuvorare_ingress.h"

#include "core/json/json_members.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/entity_reconciler.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/ingress_pipeline.h"
#include "data/repositories/sync/missing_document_registry.h"
#include "data/repositories/sync/received_sessions.h"
#include "data/repositories/sync/remote_deliveries.h"
#include "data/repositories/sync/sync_summary.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/documents/session/session_document.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using Vector = std::map<std::string, Hlc>;

// Names the cloud in the ingress context and keys its scan cursor and holes in the database.
// Writer and readers share it, so with another value the cursors stored so far would no longer be
// found.
constexpr const char *cloudPeer = "dizuvorare_server";

} // namespace

DizuvorareIngress::DizuvorareIngress(CrdtDocumentRepository &documents, const std::string &nodeId,
                                     IngressPipeline &pipeline, RemoteDeliveries &deliveries,
                                     ReceivedSessions &sessions, EntityReconciler &entities,
                                     MissingDocumentReporter &missingDocuments,
                                     SyncSummary &summary, std::shared_ptr<bool> alive)
    : m_documents(documents), m_nodeId(nodeId), m_pipeline(pipeline), m_deliveries(deliveries),
      m_sessions(sessions), m_entities(entities), m_missingDocuments(missingDocuments),
      m_summary(summary), m_alive(std::move(alive))
{}

// Forgets the ids gathered from unfinished pulls of every organisation. The documents are
// committed already and stay; only the reveal and session repair due at the last page are dropped
// for them.
void DizuvorareIngress::clear()
{
    m_pendingPulledEntities.clear();
    m_pendingPulledSessions.clear();
}

// Applies one self-contained batch: nothing is held back for a later page, and no scan cursor
// moves on this path. `channelEntityId` narrows which entities the batch may reveal, not which
// changes are applied.
QCoro::Task<Result<void>>
DizuvorareIngress::processRemoteChanges(std::vector<Json> changes,
                                        std::optional<std::string> channelEntityId,
                                        std::optional<std::string> orgId)
{
    // The weak pointer lives in the coroutine's own frame, so it can still be tested when the
    // object is gone. The flag's value is never read; only its existence counts.
    std::weak_ptr<bool> alive = m_alive;
    auto annotated =
        IngressPipeline::withIngressContext(std::move(changes), orgId.value_or(""), cloudPeer);
    auto parts = co_await m_deliveries.partition(std::move(annotated));
    if (!parts)
        co_return parts.failure();
    auto batch = co_await m_pipeline.applyBatchGrouped(std::move(parts).value().annotated, orgId);
    if (!alive.lock())
        co_return Result<void>{};
    if (!batch)
        co_return batch.failure();
    // From here on the work follows what was committed, not what arrived, so a change that the
    // partition or the pipeline held back is neither announced nor confirmed.
    const auto committed = batch.value().committed;
    m_deliveries.announce(committed);
    m_sessions.confirmCommittedDizuvorareSessions(committed);
    const auto entities = RemoteDeliveries::documentIdsOfType(committed, EntityKeys::type);
    if (!entities.empty()) {
        // A team's channel may only reveal that team; an organisation's, all it delivered.
        std::vector<std::string> marked;
        if (channelEntityId) {
            if (entities.contains(*channelEntityId))
                marked.push_back(*channelEntityId);
        } else if (orgId) {
            marked.assign(entities.begin(), entities.end());
        }
        // Stays empty when the channel's own entity was not committed, or when neither a channel
        // nor an organisation was given. A batch that commits T1 and T2 over the channel of T1
        // marks T1 alone.
        if (!marked.empty())
            co_await m_entities.autoMarkDizuvorareEntitiesVisible(std::move(marked), orgId);
        if (!alive.lock())
            co_return Result<void>{};
    }
    if (batch.value().quarantined) {
        co_await m_entities.repairAuthenticatedEntityProjection(true);
        if (!alive.lock())
            co_return Result<void>{};
    }
    co_await m_sessions.repairCommittedSessionStarts(committed);
    co_return Result<void>{};
}

// Applies one page of a pull. True means that the page may be acknowledged; false means that it
// was deferred by the clock, stopped, or that the engine has gone. False does not mean that
// nothing was stored: the committed part has been announced and gathered by then.
QCoro::Task<Result<bool>>
DizuvorareIngress::applyPulled(std::vector<Json> changes, bool hasMore,
                               std::optional<Vector> scanned, std::string orgId,
                               std::function<void(std::int64_t)> onProgress)
{
    std::weak_ptr<bool> alive = m_alive;
    auto annotated = IngressPipeline::withIngressContext(std::move(changes), orgId, cloudPeer);
    if (!orgId.empty() && !annotated.empty()) {
        auto ids = RemoteDeliveries::distinctDocumentIds(annotated);
        auto stored = co_await m_documents.getOrgIdsForDocuments(std::move(ids));
        if (!alive.lock())
            co_return false;
        if (!stored)
            co_return stored.failure();
        // Gives a change the organisation its document is already stored under. With D1 stored for
        // an organisation and D2 new, only D1's changes gain the member; a document stored without
        // an organisation looks the same as an unknown one.
        for (auto &change : annotated) {
            const auto it = stored.value().find(jsonText(change, "document_id").value_or(""));
            if (it != stored.value().end() && it->second && !it->second->empty())
                change["_existing_document_org_id"] = *it->second;
        }
    }
    auto parts = co_await m_deliveries.partition(std::move(annotated));
    if (!alive.lock())
        co_return false;
    if (!parts)
        co_return parts.failure();
    // Read before `parts` is moved into the pipeline call. It decides twice: whether the scan
    // cursor may move, and whether the page may be acknowledged.
    const bool deferredByClock = parts.value().deferredWithoutExactHoles;

    IngressBatchOptions options;
    options.onProgress = std::move(onProgress);
    // `advertisedVector` merges the cursor into what it reports, so moving it past a change that
    // was deferred without an exact hole would report that change as seen. Without an organisation
    // or a scanned vector there is nothing to move.
    if (!deferredByClock && !orgId.empty() && scanned && !scanned->empty())
        options.afterGroups = [orgId, cursor = versionVectorOf(*scanned)](IngressContext &ingress,
                                                                          bool stopped) {
            return advanceScanCursor(ingress, stopped, orgId, cursor);
        };
    // The pending maps and the context use an empty text for "no organisation", while the pipeline
    // expects an absent value.
    std::optional<std::string> routing;
    if (!orgId.empty())
        routing = orgId;
    auto batch = co_await m_pipeline.applyBatchGrouped(std::move(parts).value().annotated, routing,
                                                       std::move(options));
    if (!alive.lock())
        co_return false;
    if (!batch)
        co_return batch.failure();
    const auto &committed = batch.value().committed;
    m_deliveries.announce(committed);
    m_sessions.confirmCommittedDizuvorareSessions(committed);
    // The documents asked for by id have come: the next hello need not ask again.
    if (auto *registry = dynamic_cast<MissingDocumentRegistry *>(&m_missingDocuments))
        registry->forget(RemoteDeliveries::distinctDocumentIds(committed));

    // A set, so an entity that several pages touch is revealed once: pages that commit A and B,
    // then B and C, end with A, B and C marked together after the last page.
    auto &entities = m_pendingPulledEntities[orgId];
    const auto committedEntities = RemoteDeliveries::documentIdsOfType(committed, EntityKeys::type);
    entities.insert(committedEntities.begin(), committedEntities.end());
    if (hasMore && m_entities.holdsOwnEntity(committedEntities)) {
        // The account's own team shows as soon as its document is here, with what the first
        // pages brought; the organisation's other entities wait for the pull's last page.
        co_await m_entities.repairAuthenticatedEntityProjection(false);
        if (!alive.lock())
            co_return false;
    }
    if (!hasMore) {
        // Moved out before the erase, as `entities` refers into the map entry that the erase
        // destroys. Taking the ids before the wait also leaves the map free for the organisation's
        // next pull.
        const auto pending = std::move(entities);
        m_pendingPulledEntities.erase(orgId);
        if (!pending.empty()) {
            std::optional<std::string> org;
            if (!orgId.empty())
                org = orgId;
            std::vector<std::string> ids(pending.begin(), pending.end());
            co_await m_entities.autoMarkDizuvorareEntitiesVisible(std::move(ids), org);
            if (!alive.lock())
                co_return false;
        }
    }
    if (batch.value().quarantined) {
        co_await m_entities.repairAuthenticatedEntityProjection(true);
        if (!alive.lock())
            co_return false;
    }
    // May already hold the sessions of a baseline, which `installSnapshot` puts here before it
    // sends the log tail through this method.
    auto &sessions = m_pendingPulledSessions[orgId];
    const auto committedSessions =
        RemoteDeliveries::documentIdsOfType(committed, SessionKeys::type);
    sessions.insert(committedSessions.begin(), committedSessions.end());
    if (!hasMore) {
        // One repair after the pull's last page, over every session of its pages.
        const auto pending = std::move(sessions);
        m_pendingPulledSessions.erase(orgId);
        if (!pending.empty()) {
            co_await m_sessions.repairLegacyScheduledStarts(
                std::vector<std::string>(pending.begin(), pending.end()));
            if (!alive.lock())
                co_return false;
        }
    }
    // Both conditions count: a batch that ran to its end is still not acknowledged when the clock
    // deferred one of its changes without an exact hole.
    co_return !deferredByClock && !batch.value().stopped;
}

// Records how far the cloud's log has been scanned, through the batch's own executor instead of
// the engine's database. A stopped batch leaves the cursor where it was and is no error. The
// organisation and cursor come by value, so the coroutine owns them while it is suspended.
QCoro::Task<Result<void>> DizuvorareIngress::advanceScanCursor(IngressContext &ingress,
                                                               bool stopped, std::string orgId,
                                                               VersionVector cursor)
{
    if (stopped)
        co_return Result<void>{};
    SyncPeerDao peers(*ingress.executor);
    std::string peer = cloudPeer;
    co_return co_await peers.mergeScanCursor(std::move(peer), std::move(orgId), std::move(cursor));
}

// The local version vector of the organisation, raised to the scan cursor of the cloud peer. A
// closing engine gives a cancelled failure here, so a caller cannot mistake a half-read vector for
// a complete one.
QCoro::Task<Result<Vector>> DizuvorareIngress::advertisedVector(std::string orgId)
{
    // The DAO reads the engine's database: once the engine has gone during the first read, so
    // has the database the second would ask.
    std::weak_ptr<bool> alive = m_alive;
    SyncPeerDao peers(m_documents.database());
    auto local = co_await peers.computeLocalVersionVectorForOrg(orgId);
    if (!alive.lock())
        co_return Failure::cancelled("sync engine closed");
    if (!local)
        co_return local.failure();
    std::string peer = cloudPeer;
    auto cursor = co_await peers.getScanCursor(peer, orgId);
    if (!alive.lock())
        co_return Failure::cancelled("sync engine closed");
    if (!cursor)
        co_return cursor.failure();
    Vector result = clockMapOf(local.value());
    // Keeps the later clock for each node and adds nodes known only to the cursor. With plain
    // numbers for clocks, local n1=5, n2=9 and cursor n1=7, n3=2 give n1=7, n2=9, n3=2.
    for (const auto &[node, hlc] : cursor.value()) {
        const auto it = result.find(node);
        if (it == result.end() || it->second < hlc)
            result.insert_or_assign(node, hlc);
    }
    co_return result;
}

// Collects up to 400 distinct holes from the organisation's scope and the unscoped one, in at most
// three reads, ordered by clock text and then document id.
QCoro::Task<Result<std::vector<SyncHole>>> DizuvorareIngress::nextSyncHolePage(std::string orgId)
{
    constexpr std::size_t pageLimit = 200;
    constexpr std::size_t listLimit = 400;
    SyncHoleDao dao(m_documents.database());
    std::vector<SyncHole> merged;
    std::set<std::string> keys;
    // The NUL keeps the two parts of the key apart, so "1" with "23" differs from "12" with "3".
    // The first entry wins, and as the scoped page is added first, its hole is kept over an
    // unscoped duplicate.
    const auto add = [&](const std::vector<SyncHole> &page) {
        for (const auto &hole : page)
            if (keys.insert(hole.hlc + '\0' + hole.documentId).second)
                merged.push_back(hole);
    };
    const std::string peer = cloudPeer;
    const std::string unscopedScope;
    // The DAO reads the engine's database: once the engine has gone during a read, so has it.
    std::weak_ptr<bool> alive = m_alive;
    const auto gone = [] { return Failure::cancelled("sync engine closed"); };
    auto scoped = co_await dao.nextSyncHolePage(int(pageLimit), orgId, peer);
    if (!alive.lock())
        co_return gone();
    if (!scoped)
        co_return scoped.failure();
    auto unscoped = co_await dao.nextSyncHolePage(int(pageLimit), unscopedScope, peer);
    if (!alive.lock())
        co_return gone();
    if (!unscoped)
        co_return unscoped.failure();
    add(scoped.value());
    add(unscoped.value());
    // Skipped only when the two pages filled the list. For distinct holes, 200 scoped and 50
    // unscoped leave 150 to ask of the organisation; 120 scoped and 200 unscoped leave 80 to ask
    // of the unscoped scope. Holes that come again are dropped by `add`.
    if (merged.size() < listLimit) {
        // A full first page means the organisation may hold more; else the unscoped ones may.
        std::string nextScope;
        if (scoped.value().size() >= pageLimit)
            nextScope = orgId;
        const int rest = int(listLimit - merged.size());
        auto more = co_await dao.nextSyncHolePage(rest, nextScope, peer);
        if (!alive.lock())
            co_return gone();
        if (!more)
            co_return more.failure();
        add(more.value());
    }
    // The reads were appended one after another, so the scopes are still apart. Sorting before the
    // cut below makes the cut drop the last holes in order, not whichever were read last.
    std::sort(merged.begin(), merged.end(), [](const SyncHole &a, const SyncHole &b) {
        return std::tie(a.hlc, a.documentId) < std::tie(b.hlc, b.documentId);
    });
    if (merged.size() > listLimit)
        merged.resize(listLimit);
    co_return merged;
}

// Passes the download's progress to the summary; no count clears the entry. The applied and total
// figures stay 0 in this phase, as the log tail is counted only at installation.
void DizuvorareIngress::onSnapshotDownload(const std::string &orgId,
                                           std::optional<std::int64_t> documents)
{
    if (!documents) {
        m_summary.reportBootstrapProgress(orgId, std::nullopt);
        return;
    }
    m_summary.reportBootstrapProgress(
        orgId, SyncBootstrapProgress{orgId, SyncBootstrapPhase::Downloading, *documents, 0, 0});
}

// Stores the baseline, then applies the log tail on top of it. The frontier is checked in full
// before anything is stored, whereas a tail that fails is reported when the baseline is already in
// place.
QCoro::Task<Result<void>> DizuvorareIngress::installSnapshot(std::string orgId, Json answer)
{
    std::weak_ptr<bool> alive = m_alive;
    VersionVector frontier;
    // An absent frontier, or one that is no object, counts as empty, and `applyPulled` then leaves
    // the scan cursor alone. A single entry that is no text or no valid clock fails the whole
    // installation.
    const auto frontierAt = answer.find("snapshot_frontier");
    if (frontierAt != answer.end() && frontierAt->is_object())
        for (auto it = frontierAt->begin(); it != frontierAt->end(); ++it) {
            if (!it->is_string())
                co_return Failure::decoding("snapshot frontier of " + it.key() + " is no clock");
            auto hlc = Hlc::parse(it->get<std::string>());
            if (!hlc)
                co_return hlc.failure();
            frontier.set(it.key(), hlc.value());
        }
    Json documents = Json::array();
    if (const auto at = answer.find("documents"); at != answer.end() && at->is_array())
        documents = *at;
    // Entries that are no objects are left out here, so the total reported as progress counts only
    // changes that are really handed on.
    std::vector<Json> tail;
    if (const auto at = answer.find("changes"); at != answer.end() && at->is_array())
        for (const auto &change : *at)
            if (change.is_object())
                tail.push_back(change);
    const auto total = static_cast<std::int64_t>(tail.size());
    const auto count = static_cast<std::int64_t>(documents.size());
    m_summary.reportBootstrapProgress(
        orgId, SyncBootstrapProgress{orgId, SyncBootstrapPhase::Installing, count, 0, total});
    const auto hash = jsonText(answer, "snapshot_hash").value_or("");
    const auto generationAt = answer.find("snapshot_generation");
    const std::int64_t generation =
        generationAt != answer.end() && generationAt->is_number_integer()
            ? generationAt->get<std::int64_t>()
            : 0;
    // Copied first, because the next call moves the frontier away. The tail needs it as its
    // scanned vector.
    const Vector scanned = clockMapOf(frontier);
    auto kept = co_await m_documents.installSnapshotBaseline(hash, std::move(frontier), m_nodeId,
                                                             orgId, generation, documents);
    if (!alive.lock())
        co_return Result<void>{};
    if (!kept)
        co_return kept.failure();
    if (kept.value() > 0)
        m_log.info("snapshot baseline installed for org " + orgId + ": kept " +
                   std::to_string(kept.value()) + " own change(s) beyond the frontier");
    // The baseline's sessions are confirmed now and settled with the tail's, after its last page.
    std::vector<std::pair<std::string, std::string>> baselineSessions;
    for (const auto &document : documents)
        if (jsonText(document, "type") == SessionKeys::type)
            if (auto id = jsonText(document, "id").value_or(""); !id.empty()) {
                // The id is copied into the pending set before the next line moves it; the other
                // order would insert an emptied text.
                m_pendingPulledSessions[orgId].insert(id);
                baselineSessions.emplace_back(std::move(id), SessionKeys::type);
            }
    m_sessions.confirmDizuvorareSessions(baselineSessions);
    // A generation above 0 selects wire version 7. An absent or non-integer generation was read as
    // 0 above and selects 6.
    const int wire = generation > 0 ? 7 : 6;
    // A client that prepared its tail already leaves nothing to normalise.
    for (auto &change : tail)
        if (!change.contains("_wire_version"))
            change = normalizeIncomingChange(change, wire);
    // Handed to the pipeline, which may outlast the engine, so it tests the flag before it touches
    // the summary. Document count and total stay fixed while `applied` comes from the pipeline.
    std::function<void(std::int64_t)> progress = [this, alive, orgId, count,
                                                  total](std::int64_t applied) {
        if (alive.lock())
            m_summary.reportBootstrapProgress(
                orgId,
                SyncBootstrapProgress{orgId, SyncBootstrapPhase::Applying, count, applied, total});
    };
    // Sent as a last page, so that gathered sessions and entities are settled in this call. It
    // runs for an empty tail too, as the baseline's sessions wait in the pending set for it.
    auto applied =
        co_await applyPulled(std::move(tail), false, scanned, orgId, std::move(progress));
    if (!alive.lock())
        co_return Result<void>{};
    if (!applied)
        co_return applied.failure();
    // A page of a pull can simply stay unacknowledged, but a snapshot has no such answer, so a
    // deferred or stopped tail becomes a failure.
    if (!applied.value())
        co_return Failure::make(FailureKind::Unknown, "Snapshot log-tail could not be applied.");
    co_return Result<void>{};
}

} // namespace zavro
