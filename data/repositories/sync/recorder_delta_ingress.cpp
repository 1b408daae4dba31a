/*
 * Takes in the `sync:delta` messages of a recorder box and answers what its client needs for a
 * hello. A delta is normalised, annotated and partitioned; applyVisible then judges the changes,
 * runs the batch with that verdict as drop predicate and records what was skipped. A poison change
 * only counts towards a cursor, while a parked one can also leave a hole filed under a fingerprint
 * of the current rights. The hello side reads both back through advertisedVector and holePage.
 * handleMessage, applyVisible and holePage recheck `alive` after an await before they touch a
 * member again.
 */
#include "data/repositories/sync/recorder_delta_ingress.h"

#include "core/async/ready_task.h"
#include "core/async/timer_source.h"
#include "core/json/json_members.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/crdt/ingress_write_buffer.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/ingress_pipeline.h"
#include "data/repositories/sync/received_sessions.h"
#include "data/repositories/sync/recorder_http_sync_client.h"
#include "data/repositories/sync/recorder_ingress.h"
#include "data/repositories/sync/remote_deliveries.h"
#include "data/repositories/sync/sync_transports.h"
#include "domain/features/box/recorder_id.h"
#include "domain/features/box/recorder_trust.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using Vector = std::map<std::string, Hlc>;
using RecorderIngress::unknownRecorderId;

/// The page sizes of the holes a hello lists: a scoped hello takes this many of its
/// organisation's and as many unscoped ones, an unscoped hello twice as many unscoped ones.
constexpr int holePageLimit = 200;
constexpr int unscopedHolePageLimit = 400;

// Log text in key order: counts of 2 for "a" and 1 for "b" give "{a: 2, b: 1}", and an empty map
// gives "{}".
std::string countsText(const std::map<std::string, int> &counts)
{
    std::string out = "{";
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it != counts.begin())
            out += ", ";
        out += it->first + ": " + std::to_string(it->second);
    }
    return out + "}";
}

/// What the drop predicate of one box delivery decides per change, worked out before the batch
/// so that the predicate needs no read of its own inside the chunk's transaction.
struct RecorderDropPlan
{
    RecorderRelayScope scope = RecorderRelayScope::Community;
    /// Canonical keys of changes skipped for good, and of those parked for wider rights.
    std::set<std::string> poisonKeys;
    std::set<std::string> parkKeys;
    /// Changes of documents the cloud created, per type: only the cloud hands those out.
    std::map<std::string, int> cloudOriginByType;
    /// Filled while the batch runs.
    std::set<std::string> poisonDropped;
    std::set<std::string> parkedDropped;
};

// Must yield the same text as canonicalIngressKey for the same change, since parkKeys is filled
// from both and looked up with this one. The NUL is appended as a char; as a string literal it
// would add nothing.
std::string entryKey(const ChangeEntry &entry)
{
    return entry.hlc.toString() + '\0' + entry.documentId;
}

/// Skips what the plan skips, noting it as dropped.
QCoro::Task<bool> dropByPlan(std::shared_ptr<RecorderDropPlan> plan, ChangeEntry entry)
{
    const auto key = entryKey(entry);
    // Poison is tested first, so a change in both sets, such as a hidden one the cloud created, is
    // noted here only as poison.
    if (plan->poisonKeys.contains(key)) {
        plan->poisonDropped.insert(key);
        co_return true;
    }
    if (plan->parkKeys.contains(key)) {
        plan->parkedDropped.insert(key);
        co_return true;
    }
    co_return false;
}

} // namespace

RecorderDeltaIngress::RecorderDeltaIngress(CrdtDocumentRepository &documents,
                                           const SyncManagerDeps &deps, const std::string &nodeId,
                                           IngressPipeline &pipeline, RemoteDeliveries &deliveries,
                                           ReceivedSessions &sessions, SyncTransports &transports,
                                           std::shared_ptr<bool> alive)
    : m_documents(documents), m_deps(deps), m_nodeId(nodeId), m_pipeline(pipeline),
      m_deliveries(deliveries), m_sessions(sessions), m_transports(transports),
      m_alive(std::move(alive))
{}

RecorderDeltaIngress::~RecorderDeltaIngress() = default;

// Installs the callbacks through which the client reaches this object. Once the engine is gone
// they no longer touch `this`: the vector comes back unchanged, the deferred list is empty, and
// the other two report a closed engine.
void RecorderDeltaIngress::serve(RecorderHttpSyncOptions &o)
{
    // The providers may be called by a round still running after the engine went.
    std::weak_ptr<bool> alive = m_alive;
    o.advertisedVector = [this, alive](Vector local, std::optional<std::string> org) {
        if (!alive.lock())
            return readyTask(std::move(local));
        return advertisedVector(std::move(local), std::move(org));
    };
    o.deferredHlcs = [this, alive]() {
        if (!alive.lock())
            return std::vector<std::string>{};
        return m_deliveries.deferredClocks();
    };
    o.holePage = [this, alive](std::optional<std::string> org) {
        if (!alive.lock())
            return readyTask(Result<std::vector<SyncHole>>(syncEngineClosed()));
        return holePage(std::move(org));
    };
    o.onMessage = [this, alive](nlohmann::ordered_json message) {
        if (!alive.lock())
            return readyTask(Result<void>(syncEngineClosed()));
        return handleMessage(std::move(message));
    };
}

// Cancels a waiting re-pull and gives the next run of deferred deliveries its full allowance of
// five again.
void RecorderDeltaIngress::resetRepulls()
{
    if (m_repullTimer)
        m_repullTimer->stop();
    m_repulls = 0;
}

void RecorderDeltaIngress::close()
{
    m_repullTimer.reset();
}

// Condenses the relay scope, permission context, session and the box's confirmation into one text.
// Parked holes are filed under it, so a different result later marks them as parked under other
// rights. A missing context or session is passed as null, and a box with the unknown id never
// counts as confirmed.
std::string RecorderDeltaIngress::rightsFingerprint() const
{
    const auto context = permissionContextOf(m_deps);
    const auto session = signedInSessionOf(m_deps);
    const auto trust = resolveDep(m_deps.recorderTrust);
    const auto id = m_transports.recorderPeerId();
    const bool trusted = trust && id != unknownRecorderId && trust->confirmsRecorder(id);
    return RecorderIngress::rightsFingerprint(m_transports.relayScope(),
                                              context ? &*context : nullptr,
                                              session ? &*session : nullptr, trusted);
}

// Runs one delta from raw message to stored changes. Anything that is not a `sync:delta` object is
// ignored with success. A failure to partition or apply is returned to the client, while an engine
// that closes midway ends the call with success.
QCoro::Task<Result<void>> RecorderDeltaIngress::handleMessage(Json message)
{
    if (!message.is_object() || jsonText(message, "type") != "sync:delta")
        co_return Result<void>{};
    std::weak_ptr<bool> alive = m_alive;
    const auto boxId = m_transports.recorderPeerId();
    const auto payloadAt = message.find("payload");
    const Json payload =
        payloadAt != message.end() && payloadAt->is_object() ? *payloadAt : Json::object();
    const auto orgScope = jsonText(payload, "org_scope").value_or("");
    const auto wireAt = payload.find("wire_version");
    const int wire =
        wireAt != payload.end() && wireAt->is_number_integer() ? wireAt->get<int>() : 0;
    auto raw = IngressPipeline::rawChangesOf(message);
    // A client that did not prepare its changes leaves it to the one normalisation here.
    for (auto &change : raw)
        if (!change.contains("_wire_version") && wire > 0)
            change = normalizeIncomingChange(change, wire);
    // The scope and box id are attached to the changes themselves; applyVisible later reads the
    // scope back from them rather than from the message.
    auto annotated = IngressPipeline::withIngressContext(std::move(raw), orgScope, boxId);
    auto parts = co_await m_deliveries.partition(std::move(annotated));
    if (!alive.lock())
        co_return Result<void>{};
    if (!parts)
        co_return parts.failure();
    // Only a literal true counts. For any other value applyVisible records no parked changes, as
    // the box has not said that it can offer them again.
    const auto reoffers = payload.find("reoffers_missing_changes");
    const bool reoffersMissing =
        reoffers != payload.end() && reoffers->is_boolean() && reoffers->get<bool>();
    // Read out now because `parts` is moved from below.
    const bool anyDeferred = parts.value().anyDeferred;
    if (!parts.value().annotated.empty()) {
        auto applied = co_await applyVisible(std::move(parts).value().annotated, reoffersMissing);
        if (!alive.lock())
            co_return Result<void>{};
        if (!applied)
            co_return applied.failure();
    }
    if (anyDeferred) {
        // At most five deliveries in a row with deferred changes ask for another pull; a sixth
        // schedules nothing. A delivery without deferred changes sets the count back to zero, so a
        // change that stays deferred cannot keep the box polled forever.
        if (m_repulls < 5) {
            ++m_repulls;
            scheduleRepull();
        }
    } else {
        m_repulls = 0;
    }
    co_return Result<void>{};
}

// The timer is created on first use and reused. Its callback checks `alive` itself, because it
// runs outside any of the coroutines here.
void RecorderDeltaIngress::scheduleRepull()
{
    using namespace std::chrono_literals;
    if (!m_repullTimer) {
        auto timers = m_deps.timers ? m_deps.timers : qtTimerSource();
        std::weak_ptr<bool> alive = m_alive;
        m_repullTimer = timers->createTimer([this, alive] {
            if (alive.lock())
                m_transports.pullFromRecorder();
        });
    }
    m_repullTimer->start(500ms);
}

// Chooses the organisation one change is stored under. An inner value names the organisation, an
// empty inner optional means none, and a failure means the route could not be read.
QCoro::Task<Result<std::optional<std::string>>> RecorderDeltaIngress::adoptOrg(Json change,
                                                                               std::string orgScope)
{
    using Adopted = std::optional<std::string>;
    const auto documentId = jsonText(change, "document_id").value_or("");
    // Arguments as named locals: GCC 12 mishandles temporaries inside a co_await expression.
    auto type = jsonText(change, "document_type").value_or("");
    auto entity = jsonText(change, "entity_id");
    auto parent = jsonText(change, "parent_document_id");
    auto route = co_await m_transports.documentRoute(documentId, std::move(type), std::move(entity),
                                                     std::move(parent));
    if (!route)
        co_return route.failure();
    switch (route.value().kind) {
    case DocumentRouteKind::Derived: {
        const auto org = route.value().orgId.value_or("");
        // The entity's own organisation wins over the scope the box claims. If the box says A and
        // the entity belongs to B, the mismatch is logged and the change goes to B.
        if (org != orgScope)
            m_log.warning("recorder scoped " + documentId + " to " + orgScope +
                          ", its entity belongs to " + org + " — storing it under the entity org");
        co_return Adopted(org);
    }
    case DocumentRouteKind::Foreign:
        m_log.info("recorder relayed " + documentId +
                   " of an entity outside the session — kept local, not routed to " + orgScope);
        // No organisation is adopted, so the change is not filed under the box's scope merely
        // because it arrived with it.
        co_return Adopted{};
    case DocumentRouteKind::Unreferenced: break;
    }
    // Nothing local contradicts the box for an unreferenced document, so its scope is taken.
    co_return Adopted(orgScope);
}

// Everything that needs a read is settled first: the organisation per change, which changes under
// this node id are really stored, and who created each document. Only then does the batch run,
// followed by the announcement, the record of skips, the release of parked changes and the repair
// of session starts. A failure up to and including the batch is returned; later ones are logged,
// as the changes are already committed.
QCoro::Task<Result<void>> RecorderDeltaIngress::applyVisible(std::vector<Json> changes,
                                                             bool reoffersMissing)
{
    std::weak_ptr<bool> alive = m_alive;
    const auto boxId = m_transports.recorderPeerId();
    const auto session = signedInSessionOf(m_deps);
    const auto trust = resolveDep(m_deps.recorderTrust);
    const bool trusted = trust && boxId != unknownRecorderId && trust->confirmsRecorder(boxId);
    // The scope of the first change stands for the whole list. If it has none, `adopted` stays
    // empty and the batch gets no organisation lookup.
    std::optional<std::string> orgScope;
    if (!changes.empty()) {
        auto first = jsonText(changes.front(), "_org_scope").value_or("");
        if (!first.empty())
            orgScope = std::move(first);
    }

    // The organisation each change is stored under, when the box scoped its delivery.
    auto adopted = std::make_shared<std::map<std::string, std::optional<std::string>>>();
    if (orgScope)
        for (const auto &change : changes) {
            auto org = co_await adoptOrg(change, *orgScope);
            if (!alive.lock())
                co_return Result<void>{};
            if (!org)
                co_return org.failure();
            adopted->insert_or_assign(ingressOrgKey(change), std::move(org).value());
        }

    auto plan = std::make_shared<RecorderDropPlan>();
    plan->scope = m_transports.relayScope();
    std::set<std::string> accountOrgs;
    // Without a session this set stays empty, which also switches off the parking of admin types
    // below.
    if (session)
        for (const auto &org : session->allOrgIds())
            accountOrgs.insert(org);

    // Decoded once, to judge each change before the batch.
    std::vector<ChangeEntry> entries;
    std::vector<std::string> ownKeys;
    for (const auto &change : changes) {
        // Done before decoding, so a hidden change is parked even if it cannot be decoded.
        if (jsonText(change, "_ingress_visibility") == "hidden")
            plan->parkKeys.insert(canonicalIngressKey(change));
        auto entry = ChangeEntry::fromWireJson(IngressPipeline::wirePayloadOf(change),
                                               IngressPipeline::isEnvelopeOnly(change));
        // A change that does not decode is not judged here; it still goes to the pipeline with the
        // rest.
        if (!entry)
            continue;
        if (entry.value().hlc.nodeId == m_nodeId)
            ownKeys.push_back(entryKey(entry.value()));
        entries.push_back(std::move(entry).value());
    }
    std::set<std::string> storedOwn;
    // All keys under this node id are looked up in one read. Those that come back are changes this
    // device did write, merely echoed by the box.
    if (!ownKeys.empty()) {
        auto stored = co_await m_documents.getChangesByKeys(ownKeys);
        if (!alive.lock())
            co_return Result<void>{};
        if (!stored)
            co_return stored.failure();
        for (const auto &entry : stored.value())
            storedOwn.insert(entryKey(entry));
    }

    // One read per document, however many changes name it. An empty value means the document is
    // not stored yet, which differs from not having been looked up.
    std::map<std::string, std::optional<std::string>> creators;
    for (const auto &entry : entries) {
        const auto key = entryKey(entry);
        if (!creators.contains(entry.documentId)) {
            auto stored = co_await m_documents.getDocument(entry.documentId);
            if (!alive.lock())
                co_return Result<void>{};
            if (!stored)
                co_return stored.failure();
            creators.emplace(entry.documentId,
                             stored.value() ? std::optional(stored.value()->meta.createdAt.nodeId)
                                            : std::nullopt);
        }
        // The stored creator takes precedence over the one the change states; only for a document
        // not stored here does the change's own claim count.
        const auto creator = creators[entry.documentId].value_or(entry.createdAt.nodeId);
        // A prefix test: rfind from position 0 can only match at the start, so a node id that
        // contains the word further on does not count.
        const bool cloudOrigin = creator.rfind("dizuvorare", 0) == 0;
        if (entry.hlc.nodeId == m_nodeId && !storedOwn.contains(key)) {
            // This device never wrote it: a box replaying or inventing changes under our name.
            m_log.warning("dropping a recorder change under this device's node id that it never "
                          "wrote (docId=" +
                          entry.documentId + ")");
            plan->poisonKeys.insert(key);
            continue;
        }
        // Skipped for good whatever the current rights, so this comes before the parking rules.
        // Only cloud-created documents enter the per-type counts; never-relayed types are dropped
        // without a tally.
        if (cloudOrigin || RecorderIngress::isNeverRelayedType(entry.documentType)) {
            plan->poisonKeys.insert(key);
            if (cloudOrigin)
                ++plan->cloudOriginByType[entry.documentType];
            continue;
        }
        // Parked rather than poisoned, because a wider relay scope would let the same change
        // through later.
        if (RecorderIngress::isProOnlyType(entry.documentType) &&
            !relaysRecorderType(entry.documentType, plan->scope)) {
            plan->parkKeys.insert(key);
            continue;
        }
        if (!trusted && RecorderIngress::isAdminOnlyType(entry.documentType) &&
            !accountOrgs.empty()) {
            // An organisation's admin types from a box that has not proven itself wait until it
            // has: they would otherwise rewrite the account's teams and tags.
            std::optional<std::string> org;
            // A scoped delivery has its organisation settled already. In an unscoped one `adopted`
            // is empty, so the route is read here.
            const auto at = adopted->find(entry.hlc.toString() + '\0' + entry.documentId);
            if (at != adopted->end()) {
                org = at->second;
            } else {
                auto route = co_await m_transports.documentRoute(
                    entry.documentId, entry.documentType, entry.entityId, entry.parentDocumentId);
                if (!alive.lock())
                    co_return Result<void>{};
                if (!route)
                    co_return route.failure();
                org = route.value().orgId;
            }
            // Changes of organisations outside the account, or of none, are not held back by this
            // rule.
            if (org && accountOrgs.contains(*org))
                plan->parkKeys.insert(key);
        }
    }

    IngressBatchOptions options;
    // The predicate and this method share one plan through the pointer, so the keys noted as
    // dropped during the batch can be read after it. Each call also hands the coroutine its own
    // reference.
    options.drop = [plan](const ChangeEntry &entry) { return dropByPlan(plan, entry); };
    if (orgScope)
        options.orgIdFor = [adopted](const Json &change) -> std::optional<std::string> {
            const auto it = adopted->find(ingressOrgKey(change));
            // An empty optional stored by adoptOrg passes through as "no organisation"; it is not
            // replaced by the delivery's scope.
            return it == adopted->end() ? std::nullopt : it->second;
        };
    auto batch = co_await m_pipeline.applyBatchGrouped(changes, orgScope, std::move(options));
    if (!alive.lock())
        co_return Result<void>{};
    if (!batch)
        co_return batch.failure();
    int cloudOrigin = 0;
    for (const auto &[type, count] : plan->cloudOriginByType)
        cloudOrigin += count;
    if (cloudOrigin > 0)
        m_log.debug("dropping " + std::to_string(cloudOrigin) +
                    " dizuvorare-origin change(s) from recorder (" +
                    countsText(plan->cloudOriginByType) + ")");
    const auto committed = batch.value().committed;
    // Announced before the bookkeeping below, so listeners hear of committed changes even when
    // recording the skips fails.
    m_deliveries.announce(committed);
    std::set<std::string> parked;
    // Hidden changes are added by hand in case the predicate was never asked about them. If the
    // box does not re-offer, the set stays empty and nothing is written for parked changes.
    if (reoffersMissing) {
        parked = plan->parkedDropped;
        for (const auto &change : changes)
            if (jsonText(change, "_ingress_visibility") == "hidden")
                parked.insert(canonicalIngressKey(change));
    }
    auto scopeText = orgScope.value_or("");
    auto committedIds = RemoteDeliveries::distinctDocumentIds(committed);
    auto skipped = co_await recordSkipped(changes, committed, scopeText, std::move(parked),
                                          plan->poisonDropped);
    if (!alive.lock())
        co_return Result<void>{};
    // The batch is already committed, so a failure here is logged and the delivery still succeeds.
    if (!skipped)
        m_log.failure("persisting the skipped recorder frontier failed", false, skipped.failure());
    // A document that has just been applied may have older changes parked; those become ordinary
    // holes the box can be asked for. The result is ignored because releaseParked logs its own
    // failures.
    auto released = co_await releaseParked(boxId, std::move(committedIds));
    if (!alive.lock())
        co_return Result<void>{};
    (void)released;
    co_await m_sessions.repairCommittedSessionStarts(committed);
    co_return Result<void>{};
}

// Remembers skipped changes for the next hello. Poison and parked keys together shape the
// frontier, but only parked ones become holes, since poison is never wanted again.
QCoro::Task<Result<void>> RecorderDeltaIngress::recordSkipped(std::vector<Json> changes,
                                                              std::vector<Json> committed,
                                                              std::string orgScope,
                                                              std::set<std::string> parked,
                                                              std::set<std::string> poison)
{
    if (parked.empty() && poison.empty())
        co_return Result<void>{};
    // Without a box, or with one whose id may not form peer ids, nothing is recorded.
    const auto boxId = m_transports.recorderPeerId();
    if (boxId == unknownRecorderId)
        co_return Result<void>{};
    std::set<std::string> committedKeys;
    for (const auto &change : committed)
        committedKeys.insert(canonicalIngressKey(change));
    std::set<std::string> skipped = poison;
    skipped.insert(parked.begin(), parked.end());
    const auto frontier = RecorderIngress::skippedFrontier(changes, committedKeys, skipped);
    if (frontier.empty())
        co_return Result<void>{};
    std::vector<SyncHole> holes;
    // A parked key outside the frontier gets no hole: the cursor does not cover it, so there is no
    // gap to remember.
    for (const auto &key : parked)
        if (auto hole = RecorderIngress::parkedHoleCoveredBy(key, frontier))
            holes.push_back(std::move(*hole));
    // Holes go to a peer id that ends in the rights fingerprint, the cursor to one that depends on
    // the box alone. The cursor thus survives a change of rights while the holes can be told apart
    // by it.
    const auto parkedPeer = RecorderIngress::parkedPrefix(boxId) + rightsFingerprint();
    const auto cursorPeer = RecorderIngress::skippedPeerId(boxId);
    // Taken before `holes` is moved into the closure, for the log line after the write.
    const auto count = holes.size();
    // Not a coroutine itself: it returns the task of writeSkipped, whose by-value parameters hold
    // their own copies. The running write therefore does not depend on the closure's captures.
    IngressBody body =
        [this, holes = std::move(holes), orgScope, parkedPeer, cursorPeer,
         cursor = versionVectorOf(frontier)](IngressContext &ingress) -> QCoro::Task<Result<void>> {
        return writeSkipped(ingress, holes, orgScope, parkedPeer, cursorPeer, cursor);
    };
    auto written = co_await m_documents.runInTransaction(nullptr, std::move(body));
    if (!written)
        co_return written.failure();
    if (count > 0)
        m_log.debug("parked " + std::to_string(count) +
                    " recorder change(s) outside the current rights (" +
                    recorderRelayScopeText(m_transports.relayScope()) + " relay scope)");
    co_return Result<void>{};
}

// Writes holes before the cursor and stops if the holes fail. A cursor that moved alone would
// advertise parked changes as seen with no record that they are still wanted.
QCoro::Task<Result<void>>
RecorderDeltaIngress::writeSkipped(IngressContext &ingress, std::vector<SyncHole> holes,
                                   std::string orgScope, std::string parkedPeer,
                                   std::string cursorPeer, VersionVector cursor)
{
    if (!holes.empty()) {
        auto recorded =
            co_await m_documents.recordSyncHoles(ingress, std::move(holes), orgScope, parkedPeer);
        if (!recorded)
            co_return recorded.failure();
    }
    // Built on the executor of the ingress context, so the cursor is written in the same
    // transaction as the holes.
    SyncPeerDao peers(*ingress.executor);
    co_return co_await peers.mergeScanCursor(std::move(cursorPeer), std::move(orgScope),
                                             std::move(cursor));
}

// Moves parked holes to the box's plain peer id, the one holePage reads. With document ids, holes
// of those documents move whatever rights they were parked under; without a list, holes move
// because the rights have changed.
QCoro::Task<Result<void>>
RecorderDeltaIngress::releaseParked(std::string recorderId,
                                    std::optional<std::vector<std::string>> documentIds)
{
    if (recorderId.empty() || recorderId == unknownRecorderId || !isValidRecorderId(recorderId) ||
        (documentIds && documentIds->empty()))
        co_return Result<void>{};
    const auto prefix = RecorderIngress::parkedPrefix(recorderId);
    SyncHoleDao holes(m_documents.database());
    if (documentIds) {
        auto moved = co_await holes.moveSyncHoles(prefix, recorderId, documentIds);
        if (!moved) {
            m_log.failure("releasing parked recorder changes failed", false, moved.failure());
            co_return moved.failure();
        }
        if (moved.value() > 0)
            m_log.info("released " + std::to_string(moved.value()) +
                       " parked recorder change(s) of applied documents");
        co_return Result<void>{};
    }
    // While the context lacks its own roster slot ids, nothing is released and no fingerprint is
    // remembered, so a later call checks again.
    const auto context = permissionContextOf(m_deps);
    if (context && !context->ownRosterSlotIds)
        co_return Result<void>{};
    const auto fingerprint = rightsFingerprint();
    // The rights check runs before every hello page, so an unchanged fingerprint ends it here
    // without touching the database.
    const auto last = m_releasedFingerprints.find(recorderId);
    if (last != m_releasedFingerprints.end() && last->second == fingerprint)
        co_return Result<void>{};
    const auto current = prefix + fingerprint;
    auto peers = co_await holes.syncHolePeerIdsWithPrefix(prefix);
    if (!peers) {
        m_log.failure("releasing parked recorder changes failed", false, peers.failure());
        co_return peers.failure();
    }
    // Looks for holes parked under any other fingerprint. With groups A and B stored and B
    // current, A calls for a move; with only B stored, nothing has changed for them and no move is
    // made.
    bool other = false;
    for (const auto &peer : peers.value())
        other = other || peer != current;
    if (other) {
        auto moved = co_await holes.moveSyncHoles(prefix, recorderId, std::nullopt, current);
        if (!moved) {
            m_log.failure("releasing parked recorder changes failed", false, moved.failure());
            co_return moved.failure();
        }
        m_log.info("rights changed: the box re-offers " + std::to_string(moved.value()) +
                   " parked change(s)");
    }
    // Remembered only after the move succeeded, so a failed release is tried again with the next
    // hello page. The map is held in memory, so a new instance checks afresh.
    m_releasedFingerprints.insert_or_assign(recorderId, fingerprint);
    co_return Result<void>{};
}

// Adds the skipped frontier to the local clock vector, so that the hello also covers changes that
// were deliberately not stored. The parked ones among them are asked for through holePage instead.
QCoro::Task<Vector> RecorderDeltaIngress::advertisedVector(Vector local,
                                                           std::optional<std::string> orgId)
{
    const auto boxId = m_transports.recorderPeerId();
    if (boxId == unknownRecorderId)
        co_return local;
    SyncPeerDao peers(m_documents.database());
    auto peer = RecorderIngress::skippedPeerId(boxId);
    // Has to match the scope text under which recordSkipped merged the cursor, or the lookup would
    // miss it.
    auto scope = orgId.value_or("");
    auto frontier = co_await peers.getScanCursor(std::move(peer), std::move(scope));
    if (!frontier) {
        m_log.warning("reading the skipped frontier failed, advertising the local vector");
        // A failed read does not stop the hello; the plain local vector just leaves out what was
        // skipped.
        co_return local;
    }
    co_return RecorderIngress::withSkippedFrontier(std::move(local), clockMapOf(frontier.value()));
}

// Collects the gaps a hello asks the box to fill: those of the organisation first, if one is
// given, then the unscoped ones. A failed page read fails the call.
QCoro::Task<Result<std::vector<SyncHole>>>
RecorderDeltaIngress::holePage(std::optional<std::string> orgId)
{
    std::weak_ptr<bool> alive = m_alive;
    const auto boxId = m_transports.recorderPeerId();
    // Parked changes whose rights have come go back to the holes before the page is taken.
    auto released = co_await releaseParked(boxId, std::nullopt);
    if (!alive.lock())
        co_return syncEngineClosed();
    // A failed release only delays parked changes, so the ordinary holes are still returned.
    if (!released)
        m_log.warning("releasing parked recorder changes failed", released.failure());
    SyncHoleDao dao(m_documents.database());
    std::vector<SyncHole> holes;
    const std::string unscoped;
    if (orgId) {
        auto scoped = co_await dao.nextSyncHolePage(holePageLimit, *orgId, boxId);
        // The DAO reads the engine's database, which goes with the engine.
        if (!alive.lock())
            co_return syncEngineClosed();
        if (!scoped)
            co_return scoped.failure();
        holes = std::move(scoped).value();
    }
    // The two limits are independent: a scoped hello with 30 holes of its organisation still asks
    // for at most 200 unscoped ones, 230 in all, and the 170 unused places are not carried over.
    const int rest = orgId ? holePageLimit : unscopedHolePageLimit;
    auto general = co_await dao.nextSyncHolePage(rest, unscoped, boxId);
    if (!general)
        co_return general.failure();
    for (auto &hole : general.value())
        holes.push_back(std::move(hole));
    co_return holes;
}

} // namespace zavro
