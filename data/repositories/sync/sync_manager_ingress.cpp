/*
 * Takes changes delivered by the cloud peer or by a recorder box through the same stages: annotate
 * with origin and organisation, partition by permissions, apply through m_ingress in grouped
 * batches, then run the follow-up work on what was committed. Recorder deliveries pass an extra
 * stage that decides per change whether to apply it, skip it for good or park it until rights
 * widen, and records the outcome as sync holes plus a skipped frontier. Cloud pulls advance a scan
 * cursor instead and collect entities and sessions across pages until the last one. Both the
 * cursor and the frontier flow back into the version vectors advertised to the peers, so neither
 * may move past a change that is still owed. Coroutines that use members after suspending hold a
 * weak reference to m_alive and return once it has expired.
 */
#include "data/repositories/sync/sync_manager_impl.h"

#include "core/async/timer_source.h"
#include "core/json/json_members.h"
#include "data/repositories/crdt/ingress_write_buffer.h"
#include "data/repositories/crdt/local_write_transaction.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/missing_document_registry.h"
#include "data/repositories/sync/recorder_ingress.h"
#include "data/repositories/sync/recorder_sync_client.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/box/recorder_trust.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/roster/my_roster_slots_repository.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using Vector = std::map<std::string, Hlc>;

// Serves both as the ingress origin stamped on cloud changes and as the peer id under which cloud
// scan cursors and sync holes are stored, so a different text would no longer find the rows
// already written.
constexpr const char *cloudPeer = "dizuvorare_server";
// Stands in for a box without a usable id. Callers compare against it before persisting anything
// per box, so that unidentified boxes do not end up sharing one cursor or one set of parked holes.
constexpr const char *unknownRecorder = "recorder_unknown";

VersionVector toVersionVector(const Vector &vector)
{
    VersionVector out;
    for (const auto &[node, hlc] : vector)
        out.set(node, hlc);
    return out;
}

Vector toVector(const VersionVector &vector)
{
    Vector out;
    for (const auto &[node, hlc] : vector)
        out.insert_or_assign(node, hlc);
    return out;
}

// Collects the ids as a set, so a document with several changes in the batch counts once. Changes
// without a document id are ignored.
std::set<std::string> documentIdsOfType(const std::vector<Json> &changes, const char *type)
{
    std::set<std::string> ids;
    for (const auto &change : changes)
        if (jsonText(change, "document_type") == type) {
            const auto id = jsonText(change, "document_id").value_or("");
            if (!id.empty())
                ids.insert(id);
        }
    return ids;
}

// Keeps the order of first appearance, which a plain set would lose: ids b, a, b give b, a.
// Changes without an id are left out.
std::vector<std::string> distinctDocumentIds(const std::vector<Json> &changes)
{
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto &change : changes) {
        const auto id = jsonText(change, "document_id").value_or("");
        if (!id.empty() && seen.insert(id).second)
            ids.push_back(id);
    }
    return ids;
}

// Renders counts for the log in key order: session with 2 and tag with 1 become "{session: 2, tag:
// 1}", and an empty map becomes "{}".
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
    // Overwritten with the current relay scope before any change is judged.
    RecorderRelayScope scope = RecorderRelayScope::Community;
    /// Canonical keys of changes skipped for good, and of those parked for wider rights.
    std::set<std::string> poisonKeys;
    // Unlike poison, a parked change can still be recorded as a hole under the box and asked for
    // again later.
    std::set<std::string> parkKeys;
    /// Changes of documents the cloud created, per type: only the cloud hands those out.
    std::map<std::string, int> cloudOriginByType;
    /// Filled while the batch runs.
    std::set<std::string> poisonDropped;
    // Holds what the batch really dropped, which can be less than parkKeys when the batch does not
    // put a planned change to the predicate.
    std::set<std::string> parkedDropped;
};

// Identifies a change by clock and document. The zero character keeps the two parts apart, so "ab"
// with "c" and "a" with "bc" give different keys; it is added as a char because a string literal
// holding it would append nothing.
std::string entryKey(const ChangeEntry &entry)
{
    return entry.hlc.toString() + '\0' + entry.documentId;
}

/// Skips what the plan skips, noting it as dropped.
QCoro::Task<bool> dropByPlan(std::shared_ptr<RecorderDropPlan> plan, ChangeEntry entry)
{
    const auto key = entryKey(entry);
    // Poison is tested first, so a key that is in both sets is dropped for good and does not
    // appear among the parked ones.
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

// Backs off by attempt: 5 s after the first failure, 30 s after the second, 120 s from the third
// on. The timer is created once and started again with the new delay on later calls.
void SyncManagerImpl::scheduleStartRetry()
{
    using namespace std::chrono_literals;
    const auto attempt = ++m_startAttempts;
    const auto delay = attempt == 1 ? 5s : attempt == 2 ? 30s : std::chrono::seconds{120};
    m_log.warning("sync start: routing reconcile failed, retrying in " +
                  std::to_string(delay.count()) + " s (attempt " + std::to_string(attempt) + ")");
    if (!m_startRetryTimer) {
        auto timers = m_deps.timers ? m_deps.timers : qtTimerSource();
        std::weak_ptr<bool> alive = m_alive;
        m_startRetryTimer = timers->createTimer([this, alive] {
            // The timer callback can run after the manager has gone, so the liveness test has to
            // come before m_tasks or initialize() is touched.
            if (alive.lock())
                m_tasks.start(initialize());
        });
    }
    m_startRetryTimer->start(delay);
}

// Turns the stream of own roster slots into a generation number that partitionRemote hands to the
// partitioner. Without a roster source the generation is left as it was, which is a different
// state from generation 0, where a source exists but has delivered nothing yet.
void SyncManagerImpl::watchRosterSlots()
{
    const auto slots = resolveDep(m_deps.rosterSlots);
    if (!slots)
        return;
    m_rosterGeneration = 0;
    std::weak_ptr<bool> alive = m_alive;
    m_rosterSubscription = slots->watchMySlotIds().listen(
        [this, alive](const std::optional<std::set<std::string>> &ids) {
            // A null set means the slots are not known and does not count as news. Each known set
            // raises the generation, even when it equals the one before: two deliveries take it
            // from 0 to 2.
            if (alive.lock() && ids)
                m_rosterGeneration = m_rosterGeneration.value_or(0) + 1;
        });
}

std::optional<PermissionContext> SyncManagerImpl::permissionContext() const
{
    return permissionContextOf(m_deps);
}

// Gathers the rights, roster generation and wall clock at the moment of the call, so one batch is
// judged against one snapshot of them. A missing permission context becomes the empty context
// instead of an error.
QCoro::Task<Result<IngressPartition>> SyncManagerImpl::partitionRemote(std::vector<Json> changes)
{
    // Kept as a local for the whole coroutine because the inputs carry just the raw pointer, which
    // has to stay valid while the partitioner is suspended.
    const auto permissions = resolveDep(m_deps.permissionService);
    IngressPartitionInputs inputs;
    inputs.permissions = permissions.get();
    inputs.context = permissionContext().value_or(PermissionContext::empty());
    inputs.rosterGeneration = m_rosterGeneration;
    inputs.nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    std::function<void()> refresh = m_deps.refreshRosterSlots;
    auto parts = co_await m_partitioner.partition(std::move(changes), std::move(inputs), refresh);
    co_return parts;
}

// Tells listeners which sessions and scenes have arrived, each document once per batch even if
// several of its changes were committed. Nothing is emitted when no such document is present or
// the stream is already closed.
void SyncManagerImpl::announceReceived(const std::vector<Json> &committed)
{
    std::vector<ReceivedDocument> received;
    std::set<std::string> seen;
    for (const auto &change : committed) {
        const auto type = jsonText(change, "document_type").value_or("");
        const auto id = jsonText(change, "document_id").value_or("");
        // The type test comes before the insertion into seen, so a change of another type does not
        // use up the id.
        if ((type != "session" && type != "scene") || id.empty() || !seen.insert(id).second)
            continue;
        received.push_back({id, type});
    }
    if (!received.empty() && !m_documentsReceived.isClosed())
        m_documentsReceived.add(std::move(received));
}

QCoro::Task<Result<void>>
SyncManagerImpl::processRemoteChanges(std::vector<Json> changes,
                                      std::optional<std::string> channelEntityId,
                                      std::optional<std::string> orgId)
{
    std::weak_ptr<bool> alive = m_alive;
    auto annotated =
        IngressPipeline::withIngressContext(std::move(changes), orgId.value_or(""), cloudPeer);
    auto parts = co_await partitionRemote(std::move(annotated));
    if (!parts)
        co_return parts.failure();
    // Hidden and visible changes go in together, since the partition has marked them in their
    // annotations. From here on the follow-up works from the committed list and not from what was
    // delivered.
    auto batch = co_await m_ingress.applyBatchGrouped(std::move(parts).value().annotated, orgId);
    if (!alive.lock())
        co_return Result<void>{};
    if (!batch)
        co_return batch.failure();
    const auto committed = batch.value().committed;
    announceReceived(committed);
    m_sessions.confirmCommittedDizuvorareSessions(committed);
    const auto entities = documentIdsOfType(committed, "entity");
    if (!entities.empty()) {
        // A team's channel may only reveal that team; an organisation's, all it delivered.
        std::vector<std::string> marked;
        // With committed entities A and B, a channel for A marks A, a channel for C marks nothing,
        // and an organisation channel without an entity marks both. With neither an entity nor an
        // organisation the list stays empty and no call is made.
        if (channelEntityId) {
            if (entities.contains(*channelEntityId))
                marked.push_back(*channelEntityId);
        } else if (orgId) {
            marked.assign(entities.begin(), entities.end());
        }
        if (!marked.empty())
            co_await m_entities.autoMarkDizuvorareEntitiesVisible(std::move(marked), orgId);
        if (!alive.lock())
            co_return Result<void>{};
    }
    // Quarantined changes can leave the entity projection out of step with the documents, so it is
    // repaired before the session starts are looked at.
    if (batch.value().quarantined) {
        co_await m_entities.repairAuthenticatedEntityProjection(true);
        if (!alive.lock())
            co_return Result<void>{};
    }
    co_await m_sessions.repairCommittedSessionStarts(committed);
    co_return Result<void>{};
}

// Checks the reported id for validity before using it, because it becomes part of stored peer ids.
// Missing health and an invalid id both give the unknown marker.
std::string SyncManagerImpl::recorderPeerId() const
{
    if (!m_recorderHealth)
        return unknownRecorder;
    if (!isValidRecorderId(m_recorderHealth->recorderId))
        return unknownRecorder;
    return m_recorderHealth->recorderId;
}

// Condenses relay scope, permission context, session and trust in the box into one text. Parked
// holes are filed under it, so a changed fingerprint is how releaseParkedRecorderChanges notices
// that rights are no longer those under which a change was parked.
std::string SyncManagerImpl::recorderRightsFingerprint() const
{
    const auto context = permissionContext();
    const auto session = signedInSession();
    const auto trust = resolveDep(m_deps.recorderTrust);
    const auto id = recorderPeerId();
    const bool trusted = trust && id != unknownRecorder && trust->confirmsRecorder(id);
    return RecorderIngress::rightsFingerprint(relayScope(), context ? &*context : nullptr,
                                              session ? &*session : nullptr, trusted);
}

QCoro::Task<Result<void>> SyncManagerImpl::handleRecorderMessage(Json message)
{
    // Other message types are not an error: they are ignored and reported as success.
    if (!message.is_object() || jsonText(message, "type") != "sync:delta")
        co_return Result<void>{};
    std::weak_ptr<bool> alive = m_alive;
    const auto boxId = recorderPeerId();
    const auto payloadAt = message.find("payload");
    const Json payload =
        payloadAt != message.end() && payloadAt->is_object() ? *payloadAt : Json::object();
    const auto orgScope = jsonText(payload, "org_scope").value_or("");
    const auto wireAt = payload.find("wire_version");
    // The integer test guards the conversion, which throws on a value such as a string. A missing
    // or unusable version becomes 0, and 0 switches off the normalisation below.
    const int wire =
        wireAt != payload.end() && wireAt->is_number_integer() ? wireAt->get<int>() : 0;
    auto raw = IngressPipeline::rawChangesOf(message);
    // A client that did not prepare its changes leaves it to the one normalisation here.
    for (auto &change : raw)
        if (!change.contains("_wire_version") && wire > 0)
            change = normalizeIncomingChange(change, wire);
    auto annotated = IngressPipeline::withIngressContext(std::move(raw), orgScope, boxId);
    auto parts = co_await partitionRemote(std::move(annotated));
    if (!alive.lock())
        co_return Result<void>{};
    if (!parts)
        co_return parts.failure();
    const auto reoffers = payload.find("reoffers_missing_changes");
    const bool reoffersMissing =
        reoffers != payload.end() && reoffers->is_boolean() && reoffers->get<bool>();
    // Read now because the partition result is moved from in the branch below.
    const bool anyDeferred = parts.value().anyDeferred;
    // When the partition leaves nothing to apply, the message can still carry deferred changes, so
    // the repull logic after this block runs either way.
    if (!parts.value().annotated.empty()) {
        auto applied = co_await applyVisibleRecorderChanges(std::move(parts).value().annotated,
                                                            reoffersMissing);
        if (!alive.lock())
            co_return Result<void>{};
        if (!applied)
            co_return applied.failure();
    }
    if (anyDeferred) {
        // Bounds the requests for deferred changes: five deferring messages in a row each schedule
        // a repull, the sixth does not. A message without deferrals sets the count back to 0, so a
        // later deferral gets the full five again.
        if (m_recorderRepulls < 5) {
            ++m_recorderRepulls;
            scheduleRecorderDeferredRepull();
        }
    } else {
        m_recorderRepulls = 0;
    }
    co_return Result<void>{};
}

// Asks the box again half a second after a deferral, by sending a new hello. The connection is
// tested when the timer fires and not when it is set, because the box can disconnect in between.
void SyncManagerImpl::scheduleRecorderDeferredRepull()
{
    using namespace std::chrono_literals;
    if (!m_repullTimer) {
        auto timers = m_deps.timers ? m_deps.timers : qtTimerSource();
        std::weak_ptr<bool> alive = m_alive;
        m_repullTimer = timers->createTimer([this, alive] {
            if (alive.lock() && m_recorder && recorderConnected())
                m_tasks.start(helloOnPullHint(m_recorder));
        });
    }
    m_repullTimer->start(500ms);
}

// Decides the organisation under which one recorder change is stored, trusting the document's own
// entity more than the scope claimed by the box. A result without a value means the change is kept
// local and not routed to an organisation; a failure means the route could not be read.
QCoro::Task<Result<std::optional<std::string>>>
SyncManagerImpl::adoptRecorderOrg(Json change, std::string orgScope)
{
    using Adopted = std::optional<std::string>;
    const auto documentId = jsonText(change, "document_id").value_or("");
    // Arguments as named locals: GCC 12 mishandles temporaries inside a co_await expression.
    auto type = jsonText(change, "document_type").value_or("");
    auto entity = jsonText(change, "entity_id");
    auto parent = jsonText(change, "parent_document_id");
    auto route =
        co_await documentRoute(documentId, std::move(type), std::move(entity), std::move(parent));
    if (!route)
        co_return route.failure();
    switch (route.value().kind) {
    case DocumentRouteKind::Derived: {
        // If the box says org1 while the entity belongs to org2, the change is stored under org2
        // and the mismatch is logged. The delivery is not rejected for it.
        const auto org = route.value().orgId.value_or("");
        if (org != orgScope)
            m_log.warning("recorder scoped " + documentId + " to " + orgScope +
                          ", its entity belongs to " + org + " — storing it under the entity org");
        co_return Adopted(org);
    }
    case DocumentRouteKind::Foreign:
        m_log.info("recorder relayed " + documentId +
                   " of an entity outside the session — kept local, not routed to " + orgScope);
        co_return Adopted{};
    case DocumentRouteKind::Unreferenced: break;
    }
    // With no entity to contradict it, the scope given by the box is accepted.
    co_return Adopted(orgScope);
}

// Works in four steps: settle the organisation of each change, judge each change into a drop plan,
// run the batch with that plan, then persist what was skipped and release parked changes of
// documents that have now been applied. The reads needed for judging happen before the batch, and
// a failed read ends the call before anything is applied.
QCoro::Task<Result<void>> SyncManagerImpl::applyVisibleRecorderChanges(std::vector<Json> changes,
                                                                       bool reoffersMissing)
{
    std::weak_ptr<bool> alive = m_alive;
    const auto boxId = recorderPeerId();
    const auto session = signedInSession();
    const auto trust = resolveDep(m_deps.recorderTrust);
    const bool trusted = trust && boxId != unknownRecorder && trust->confirmsRecorder(boxId);
    std::optional<std::string> orgScope;
    if (!changes.empty()) {
        // The first change speaks for the whole delivery, because handleRecorderMessage annotates
        // all of them with one scope. An empty scope leaves orgScope unset, and then neither the
        // adoption below nor orgIdFor takes part.
        auto first = jsonText(changes.front(), "_org_scope").value_or("");
        if (!first.empty())
            orgScope = std::move(first);
    }

    // The organisation each change is stored under, when the box scoped its delivery.
    auto adopted = std::make_shared<std::map<std::string, std::optional<std::string>>>();
    if (orgScope)
        for (const auto &change : changes) {
            auto org = co_await adoptRecorderOrg(change, *orgScope);
            if (!alive.lock())
                co_return Result<void>{};
            if (!org)
                co_return org.failure();
            // A change of a foreign entity gets an entry without a value. That differs from having
            // no entry: the admin check further down takes it as settled and does not look the
            // route up again.
            adopted->insert_or_assign(ingressOrgKey(change), std::move(org).value());
        }

    auto plan = std::make_shared<RecorderDropPlan>();
    plan->scope = relayScope();
    // Stays empty when nobody is signed in, which turns off the admin check below.
    std::set<std::string> accountOrgs;
    if (session)
        for (const auto &org : session->allOrgIds())
            accountOrgs.insert(org);

    // Decoded once, to judge each change before the batch.
    std::vector<ChangeEntry> entries;
    std::vector<std::string> ownKeys;
    for (const auto &change : changes) {
        // Done before decoding, so a hidden change is planned for parking even if it cannot be
        // decoded.
        if (jsonText(change, "_ingress_visibility") == "hidden")
            plan->parkKeys.insert(canonicalIngressKey(change));
        auto entry = ChangeEntry::fromWireJson(IngressPipeline::wirePayloadOf(change),
                                               IngressPipeline::isEnvelopeOnly(change));
        // A change that cannot be decoded is not judged here. It remains in the list given to the
        // batch, which deals with it.
        if (!entry)
            continue;
        // Changes bearing this device's own node id are collected first and then looked up with
        // one query, to find out which of them this device really stored.
        if (entry.value().hlc.nodeId == m_nodeId)
            ownKeys.push_back(entryKey(entry.value()));
        entries.push_back(std::move(entry).value());
    }
    std::set<std::string> storedOwn;
    if (!ownKeys.empty()) {
        auto stored = co_await m_documents.getChangesByKeys(ownKeys);
        if (!alive.lock())
            co_return Result<void>{};
        if (!stored)
            co_return stored.failure();
        for (const auto &entry : stored.value())
            storedOwn.insert(entryKey(entry));
    }

    // Remembers the creating node per document, so a document with ten changes in the delivery is
    // read once.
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
        // The stored document decides who created it; the creator named in the change counts just
        // when the document is not stored yet. A relayed change can therefore not disguise the
        // origin of a document already held here.
        const auto creator = creators[entry.documentId].value_or(entry.createdAt.nodeId);
        // Tests for a prefix: "dizuvorare_server" matches, while an id that merely contains the
        // word further on does not.
        const bool cloudOrigin = creator.rfind("dizuvorare", 0) == 0;
        if (entry.hlc.nodeId == m_nodeId && !storedOwn.contains(key)) {
            // This device never wrote it: a box replaying or inventing changes under our name.
            m_log.warning("dropping a recorder change under this device's node id that it never "
                          "wrote (docId=" +
                          entry.documentId + ")");
            plan->poisonKeys.insert(key);
            continue;
        }
        // Poisoned instead of parked, because wider rights would not make these changes acceptable
        // from a box. They join the skipped frontier, so the box need not offer them again.
        if (cloudOrigin || RecorderIngress::isNeverRelayedType(entry.documentType)) {
            plan->poisonKeys.insert(key);
            if (cloudOrigin)
                ++plan->cloudOriginByType[entry.documentType];
            continue;
        }
        // Depends on the relay scope, which can widen later, so the change is parked and not
        // poisoned.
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
            // Uses the organisation settled above when there is one and falls back to the
            // document's route otherwise, as for deliveries without a scope.
            const auto at = adopted->find(entry.hlc.toString() + '\0' + entry.documentId);
            if (at != adopted->end()) {
                org = at->second;
            } else {
                auto route = co_await documentRoute(entry.documentId, entry.documentType,
                                                    entry.entityId, entry.parentDocumentId);
                if (!alive.lock())
                    co_return Result<void>{};
                if (!route)
                    co_return route.failure();
                org = route.value().orgId;
            }
            // For an account in org1, an unconfirmed box's admin change for org1 is parked, while
            // one for org7 or for no organisation passes this check.
            if (org && accountOrgs.contains(*org))
                plan->parkKeys.insert(key);
        }
    }

    IngressBatchOptions options;
    // The lambda is no coroutine itself: it passes the plan by value to dropByPlan, whose frame
    // then keeps it alive while suspended. The local plan shares the same object and reads the
    // dropped keys from it afterwards.
    options.drop = [plan](const ChangeEntry &entry) { return dropByPlan(plan, entry); };
    if (orgScope)
        options.orgIdFor = [adopted](const Json &change) -> std::optional<std::string> {
            const auto it = adopted->find(ingressOrgKey(change));
            // Gives no organisation both for an unknown key and for a change adopted as local.
            return it == adopted->end() ? std::nullopt : it->second;
        };
    // The changes are passed as a copy, since the hidden ones and the skipped frontier are worked
    // out from the same list after the batch.
    auto batch = co_await m_ingress.applyBatchGrouped(changes, orgScope, std::move(options));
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
    announceReceived(committed);
    std::set<std::string> parked;
    // Parking makes sense just with a box that offers missing changes again. For other boxes the
    // set stays empty, so no holes are recorded and the poison keys alone can move the frontier.
    if (reoffersMissing) {
        parked = plan->parkedDropped;
        for (const auto &change : changes)
            if (jsonText(change, "_ingress_visibility") == "hidden")
                parked.insert(canonicalIngressKey(change));
    }
    auto scopeText = orgScope.value_or("");
    auto committedIds = distinctDocumentIds(committed);
    auto skipped = co_await recordSkippedRecorderChanges(changes, committed, scopeText,
                                                         std::move(parked), plan->poisonDropped);
    if (!alive.lock())
        co_return Result<void>{};
    // The batch is already committed at this point, so a failure here is logged and the remaining
    // steps still run. The frontier then stays where it was.
    if (!skipped)
        m_log.failure("persisting the skipped recorder frontier failed", false, skipped.failure());
    // The failure paths in the callee write their own log entries, which is why the result is
    // discarded below.
    auto released = co_await releaseParkedRecorderChanges(boxId, std::move(committedIds));
    if (!alive.lock())
        co_return Result<void>{};
    (void)released;
    co_await m_sessions.repairCommittedSessionStarts(committed);
    co_return Result<void>{};
}

// Stores how far the delivery was skipped, so the box need not send those changes again, together
// with a hole for each parked change that the frontier covers. Without a known box there is no
// peer id to file them under and nothing is written.
QCoro::Task<Result<void>> SyncManagerImpl::recordSkippedRecorderChanges(
    std::vector<Json> changes, std::vector<Json> committed, std::string orgScope,
    std::set<std::string> parked, std::set<std::string> poison)
{
    if ((parked.empty() && poison.empty()) || !m_recorderHealth)
        co_return Result<void>{};
    const auto boxId = recorderPeerId();
    if (boxId == unknownRecorder)
        co_return Result<void>{};
    std::set<std::string> committedKeys;
    for (const auto &change : committed)
        committedKeys.insert(canonicalIngressKey(change));
    std::set<std::string> skipped = poison;
    skipped.insert(parked.begin(), parked.end());
    // Committed and skipped keys are both handed in, so the frontier is worked out from changes
    // that are accounted for one way or the other.
    const auto frontier = RecorderIngress::skippedFrontier(changes, committedKeys, skipped);
    if (frontier.empty())
        co_return Result<void>{};
    std::vector<SyncHole> holes;
    // A parked change outside the frontier needs no hole: the advertised vector does not claim it,
    // so it is still open to being offered.
    for (const auto &key : parked)
        if (auto hole = RecorderIngress::parkedHoleCoveredBy(key, frontier))
            holes.push_back(std::move(*hole));
    // The fingerprint is part of the peer id, so parked holes are grouped by the rights that kept
    // them out, while the cursor uses one id per box whatever the rights.
    const auto parkedPeer = RecorderIngress::parkedPrefix(boxId) + recorderRightsFingerprint();
    const auto cursorPeer = RecorderIngress::skippedPeerId(boxId);
    // Taken before the holes are moved into the lambda, because the log line after the transaction
    // needs the number.
    const auto count = holes.size();
    // Holes and cursor are written in one transaction. A cursor stored without its holes would
    // advertise parked changes as received and leave no record from which to ask for them.
    IngressBody body =
        [this, holes = std::move(holes), orgScope, parkedPeer, cursorPeer,
         cursor = toVersionVector(frontier)](IngressContext &ingress) -> QCoro::Task<Result<void>> {
        return writeSkipped(ingress, holes, orgScope, parkedPeer, cursorPeer, cursor);
    };
    auto written = co_await m_documents.runInTransaction(nullptr, std::move(body));
    if (!written)
        co_return written.failure();
    if (count > 0)
        m_log.debug("parked " + std::to_string(count) +
                    " recorder change(s) outside the current rights (" +
                    recorderRelayScopeText(relayScope()) + " relay scope)");
    co_return Result<void>{};
}

QCoro::Task<Result<void>>
SyncManagerImpl::writeSkipped(IngressContext &ingress, std::vector<SyncHole> holes,
                              std::string orgScope, std::string parkedPeer, std::string cursorPeer,
                              VersionVector cursor)
{
    // The holes go first, and a failure returns before the cursor is touched.
    if (!holes.empty()) {
        auto recorded =
            co_await m_documents.recordSyncHoles(ingress, std::move(holes), orgScope, parkedPeer);
        if (!recorded)
            co_return recorded.failure();
    }
    // Built on the transaction's executor and not on the database, so the cursor belongs to the
    // same transaction as the holes.
    SyncPeerDao peers(*ingress.executor);
    co_return co_await peers.mergeScanCursor(std::move(cursorPeer), std::move(orgScope),
                                             std::move(cursor));
}

// Moves parked holes from their fingerprint groups to the box's plain peer id. Given document ids,
// it moves the holes of those documents whatever the rights; without ids, it acts when the rights
// fingerprint has changed since the last release.
QCoro::Task<Result<void>>
SyncManagerImpl::releaseParkedRecorderChanges(std::string recorderId,
                                              std::optional<std::vector<std::string>> documentIds)
{
    if (recorderId.empty() || recorderId == unknownRecorder || !isValidRecorderId(recorderId) ||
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
    const auto context = permissionContext();
    // While the account's own roster slots are still unknown the fingerprint is not settled.
    // Releasing now would act on rights that change again as soon as the slots arrive.
    if (context && !context->ownRosterSlotIds)
        co_return Result<void>{};
    const auto fingerprint = recorderRightsFingerprint();
    const auto last = m_releasedFingerprints.find(recorderId);
    // The release already succeeded for these rights during this manager's life, so the database
    // is not asked again.
    if (last != m_releasedFingerprints.end() && last->second == fingerprint)
        co_return Result<void>{};
    const auto current = prefix + fingerprint;
    auto peers = co_await holes.syncHolePeerIdsWithPrefix(prefix);
    if (!peers) {
        m_log.failure("releasing parked recorder changes failed", false, peers.failure());
        co_return peers.failure();
    }
    bool other = false;
    // Looks for holes parked under other rights. With holes under prefix+F1 and a present
    // fingerprint F2, the group differs from the current one and gets released; holes already
    // under prefix+F2 are no reason to move anything.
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
    // Reached just when nothing failed, so a failed read or move is tried again on the next call.
    m_releasedFingerprints.insert_or_assign(recorderId, fingerprint);
    co_return Result<void>{};
}

// Adds the skipped frontier of the box to the local vector, so that changes skipped on purpose are
// not requested over and over. If the box is unknown or the frontier cannot be read, the plain
// local vector is advertised, which claims less and at worst has changes sent again.
QCoro::Task<Vector> SyncManagerImpl::recorderAdvertisedVector(Vector local,
                                                              std::optional<std::string> orgId)
{
    const auto boxId = recorderPeerId();
    if (boxId == unknownRecorder)
        co_return local;
    SyncPeerDao peers(m_documents.database());
    auto peer = RecorderIngress::skippedPeerId(boxId);
    auto scope = orgId.value_or("");
    auto frontier = co_await peers.getScanCursor(std::move(peer), std::move(scope));
    if (!frontier) {
        m_log.warning("reading the skipped frontier failed, advertising the local vector");
        co_return local;
    }
    co_return RecorderIngress::withSkippedFrontier(std::move(local), toVector(frontier.value()));
}

// Applies one page of a cloud pull. The result is true just when nothing was deferred without an
// exact hole and the batch ran to its end; false also comes back when the engine has closed
// meanwhile. Entities and sessions are gathered per organisation until hasMore is false.
QCoro::Task<Result<bool>>
SyncManagerImpl::applyDizuvorarePulled(std::vector<Json> changes, bool hasMore,
                                       std::optional<Vector> scanned, std::string orgId,
                                       std::function<void(std::int64_t)> onProgress)
{
    std::weak_ptr<bool> alive = m_alive;
    auto annotated = IngressPipeline::withIngressContext(std::move(changes), orgId, cloudPeer);
    if (!orgId.empty() && !annotated.empty()) {
        auto ids = distinctDocumentIds(annotated);
        auto stored = co_await m_documents.getOrgIdsForDocuments(std::move(ids));
        if (!alive.lock())
            co_return false;
        if (!stored)
            co_return stored.failure();
        // Notes on each change the organisation its document is already stored under, for the
        // partition that follows. Documents that are unknown or have no organisation get no note.
        for (auto &change : annotated) {
            const auto it = stored.value().find(jsonText(change, "document_id").value_or(""));
            if (it != stored.value().end() && it->second && !it->second->empty())
                change["_existing_document_org_id"] = *it->second;
        }
    }
    auto parts = co_await partitionRemote(std::move(annotated));
    if (!alive.lock())
        co_return false;
    if (!parts)
        co_return parts.failure();
    // Read before the annotated changes are moved out of the result. Such deferred changes have no
    // hole to bring them back, so the scan cursor must not pass them.
    const bool deferredByClock = parts.value().deferredWithoutExactHoles;

    IngressBatchOptions options;
    options.onProgress = std::move(onProgress);
    // The cursor moves just for an organisation's pull that reports a scanned vector and has no
    // such deferral. Running it as part of the batch ties the cursor to the changes it vouches
    // for.
    if (!deferredByClock && !orgId.empty() && scanned && !scanned->empty())
        options.afterGroups = [orgId, cursor = toVersionVector(*scanned)](IngressContext &ingress,
                                                                          bool stopped) {
            return advanceScanCursor(ingress, stopped, orgId, cursor);
        };
    std::optional<std::string> routing;
    if (!orgId.empty())
        routing = orgId;
    auto batch = co_await m_ingress.applyBatchGrouped(std::move(parts).value().annotated, routing,
                                                      std::move(options));
    if (!alive.lock())
        co_return false;
    if (!batch)
        co_return batch.failure();
    const auto &committed = batch.value().committed;
    announceReceived(committed);
    m_sessions.confirmCommittedDizuvorareSessions(committed);
    // The documents asked for by id have come: the next hello need not ask again.
    if (auto *registry = dynamic_cast<MissingDocumentRegistry *>(&m_missingDocuments))
        registry->forget(distinctDocumentIds(committed));

    // Collects entities over the pages of one organisation: A on the first page and B on the last
    // are marked visible together once the last page is in.
    auto &entities = m_pendingPulledEntities[orgId];
    const auto committedEntities = documentIdsOfType(committed, "entity");
    entities.insert(committedEntities.begin(), committedEntities.end());
    if (hasMore && m_entities.holdsOwnEntity(committedEntities)) {
        // The account's own team shows as soon as its document is here, with what the first
        // pages brought; the organisation's other entities wait for the pull's last page.
        co_await m_entities.repairAuthenticatedEntityProjection(false);
        if (!alive.lock())
            co_return false;
    }
    if (!hasMore) {
        // Moved out before the erase, which destroys the set the reference points to. The erase
        // comes before the await, so a pull that starts meanwhile begins with an empty set.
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
    // Gathers sessions the same way, and may already hold those that installDizuvorareSnapshot put
    // there from the baseline.
    auto &sessions = m_pendingPulledSessions[orgId];
    const auto committedSessions = documentIdsOfType(committed, "session");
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
    // A caller must not take false as harmless: installDizuvorareSnapshot turns it into a failure.
    co_return !deferredByClock && !batch.value().stopped;
}

// Raises the cloud cursor to the scanned vector inside the batch's transaction context. A stopped
// batch left changes unapplied, so the cursor stays put and the next pull covers them again.
QCoro::Task<Result<void>> SyncManagerImpl::advanceScanCursor(IngressContext &ingress, bool stopped,
                                                             std::string orgId,
                                                             VersionVector cursor)
{
    if (stopped)
        co_return Result<void>{};
    SyncPeerDao peers(*ingress.executor);
    std::string peer = cloudPeer;
    co_return co_await peers.mergeScanCursor(std::move(peer), std::move(orgId), std::move(cursor));
}

// Combines what the organisation's stored changes prove with what was scanned from the cloud,
// taking the later clock per node. Local {a: 10, b: 5} and cursor {b: 7, c: 3} give {a: 10, b: 7,
// c: 3}. Unlike the recorder's vector, a failed read is returned as a failure.
QCoro::Task<Result<Vector>> SyncManagerImpl::advertisedVectorForOrg(std::string orgId)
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
    Vector result = toVector(local.value());
    for (const auto &[node, hlc] : cursor.value()) {
        const auto it = result.find(node);
        if (it == result.end() || it->second < hlc)
            result.insert_or_assign(node, hlc);
    }
    co_return result;
}

// Builds the next list of missing cloud changes to ask for, at most 400. It reads up to 200 holes
// of the organisation and up to 200 unscoped ones, then uses any room left for one more read.
QCoro::Task<Result<std::vector<SyncHole>>>
SyncManagerImpl::nextDizuvorareSyncHolePage(std::string orgId)
{
    constexpr std::size_t pageLimit = 200;
    constexpr std::size_t listLimit = 400;
    SyncHoleDao dao(m_documents.database());
    std::vector<SyncHole> merged;
    std::set<std::string> keys;
    // Drops repeats by clock and document, since the reads can overlap, for instance when the
    // organisation's scope is itself the unscoped one.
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
    if (merged.size() < listLimit) {
        // A full first page means the organisation may hold more; else the unscoped ones may.
        std::string nextScope;
        // With 200 scoped and 50 unscoped holes, 150 places are left and go to the organisation.
        // With 30 scoped and 200 unscoped, the remaining 170 go to the unscoped holes.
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
    // Sorting comes before the cut, so the holes with the lowest clocks are the ones kept; the
    // document id settles equal clocks and makes the order repeatable.
    std::sort(merged.begin(), merged.end(), [](const SyncHole &a, const SyncHole &b) {
        return std::tie(a.hlc, a.documentId) < std::tie(b.hlc, b.documentId);
    });
    if (merged.size() > listLimit)
        merged.resize(listLimit);
    co_return merged;
}

// Reports the number of documents downloaded so far. A missing number clears the progress shown
// for the organisation.
void SyncManagerImpl::onSnapshotDownload(const std::string &orgId,
                                         std::optional<std::int64_t> documents)
{
    if (!documents) {
        reportBootstrapProgress(orgId, std::nullopt);
        return;
    }
    reportBootstrapProgress(
        orgId, SyncBootstrapProgress{orgId, SyncBootstrapPhase::Downloading, *documents, 0, 0});
}

// Replaces the pull from the beginning with a stored baseline plus the log tail behind it. The
// answer is parsed first, then the baseline is installed, and the tail goes through
// applyDizuvorarePulled as a single last page.
QCoro::Task<Result<void>> SyncManagerImpl::installDizuvorareSnapshot(std::string orgId, Json answer)
{
    std::weak_ptr<bool> alive = m_alive;
    VersionVector frontier;
    const auto frontierAt = answer.find("snapshot_frontier");
    if (frontierAt != answer.end() && frontierAt->is_object())
        for (auto it = frontierAt->begin(); it != frontierAt->end(); ++it) {
            // A broken clock fails the whole install while nothing has been written yet. Skipping
            // the node would instead leave a frontier that understates what the baseline contains.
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
    std::vector<Json> tail;
    if (const auto at = answer.find("changes"); at != answer.end() && at->is_array())
        for (const auto &change : *at)
            if (change.is_object())
                tail.push_back(change);
    // Both totals are taken now because the tail is moved away before its progress callbacks
    // report them.
    const auto total = static_cast<std::int64_t>(tail.size());
    const auto count = static_cast<std::int64_t>(documents.size());
    reportBootstrapProgress(
        orgId, SyncBootstrapProgress{orgId, SyncBootstrapPhase::Installing, count, 0, total});
    const auto hash = jsonText(answer, "snapshot_hash").value_or("");
    const auto generationAt = answer.find("snapshot_generation");
    const std::int64_t generation =
        generationAt != answer.end() && generationAt->is_number_integer()
            ? generationAt->get<std::int64_t>()
            : 0;
    // Copied before the frontier is moved into the install call. It later serves as the scanned
    // vector of the tail; if the answer held no frontier it is empty and the cursor is not
    // advanced.
    const Vector scanned = toVector(frontier);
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
        if (jsonText(document, "type") == "session")
            if (auto id = jsonText(document, "id").value_or(""); !id.empty()) {
                // The id is copied into the pending set first, since the next line moves it away.
                m_pendingPulledSessions[orgId].insert(id);
                baselineSessions.emplace_back(std::move(id), "session");
            }
    m_sessions.confirmDizuvorareSessions(baselineSessions);
    // A snapshot without a generation, or with one that is no integer, counts as generation 0 and
    // so gets 6; generation 3 gets 7. The value applies just to tail changes that carry no version
    // of their own.
    const int wire = generation > 0 ? 7 : 6;
    // A client that prepared its tail already leaves nothing to normalise.
    for (auto &change : tail)
        if (!change.contains("_wire_version"))
            change = normalizeIncomingChange(change, wire);
    // Holds the weak reference by value, because the callback is kept by the batch and can be
    // called after the engine has closed.
    std::function<void(std::int64_t)> progress = [this, alive, orgId, count,
                                                  total](std::int64_t applied) {
        if (alive.lock())
            reportBootstrapProgress(
                orgId,
                SyncBootstrapProgress{orgId, SyncBootstrapPhase::Applying, count, applied, total});
    };
    // Passing false for hasMore makes this the last page, so the sessions collected from the
    // baseline are settled here even when the tail is empty.
    auto applied =
        co_await applyDizuvorarePulled(std::move(tail), false, scanned, orgId, std::move(progress));
    if (!alive.lock())
        co_return Result<void>{};
    if (!applied)
        co_return applied.failure();
    // The closed engine has been handled above, so false now means the tail was deferred or
    // stopped. That is reported as a failure, although the baseline stays installed.
    if (!applied.value())
        co_return Failure::make(FailureKind::Unknown, "Snapshot log-tail could not be applied.");
    co_return Result<void>{};
}

} // namespace zavro
