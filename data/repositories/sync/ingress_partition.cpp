/*
 * Marks every change of a delivery with whether it can be shown, must stay hidden or has to wait.
 * The partition step reads the touched scenes from the repository, replays the delivery over them,
 * classifies change by change, spreads waiting over clock groups and only then writes the
 * decisions into the changes. The map of deferred keys outlives a call: it remembers the roster
 * generation at which a change last waited, so a later call can tell whether newer slots have
 * come. That map is read and written only after the single database wait.
 */
#include "data/repositories/sync/ingress_partition.h"

#include "core/json/json_members.h"
#include "crdt/changes/change_entry.h"
#include "crdt/operations/apply_crdt_operation.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/ingress_pipeline.h"
#include "data/repositories/sync/sync_hole_book.h"
#include "domain/crdt/document_field_reader.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/features/permissions/permission_service.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

/// Absent and unknown texts read as entity: a scene never opens up by a missing field.
SceneVisibility visibilityOf(const std::optional<std::string> &text)
{
    // An empty optional compares unequal to any text, so a missing value falls through both tests.
    if (text == "public")
        return SceneVisibility::Public;
    if (text == "private" || text == "private_")
        return SceneVisibility::Private;
    return SceneVisibility::Entity;
}

bool isScene(const Json &change)
{
    return jsonText(change, "document_type") == SceneKeys::type;
}

bool hasExactHoles(const Json &change)
{
    // Only a JSON boolean true counts; a missing member or the text "true" puts the change with
    // the peers that re-send by clock. The type is tested first because get would throw on another
    // type.
    const auto it = change.find("_supports_exact_holes");
    return it != change.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

std::vector<Json> IngressPartition::visible() const
{
    const char *name = sceneFilterDecisionName(SceneFilterDecision::Visible);
    std::vector<Json> changes;
    for (const auto &change : annotated)
        if (jsonText(change, "_ingress_visibility") == name)
            changes.push_back(change);
    return changes;
}

const char *sceneFilterDecisionName(SceneFilterDecision decision)
{
    switch (decision) {
    case SceneFilterDecision::Visible: return "visible";
    case SceneFilterDecision::Hidden: return "hidden";
    case SceneFilterDecision::Deferred: return "deferred";
    }
    // Reached only by a value outside the enum, which then reads as waiting rather than as shown
    // or hidden.
    return "deferred";
}

// The permission service is held by reference and must outlive the filter; the context is the
// filter's own.
VisibilityFilter::VisibilityFilter(const PermissionService &permissions, PermissionContext context)
    : m_permissions(permissions), m_context(std::move(context))
{}

SceneFilterDecision VisibilityFilter::classify(const SceneScope &scope, bool final) const
{
    // A scene that is not private is settled by the permission alone and never waits, whatever
    // `final` says.
    if (scope.visibility != SceneVisibility::Private)
        return m_permissions.decide(m_context, Permission::ViewScene, scope).isAllowed()
                   ? SceneFilterDecision::Visible
                   : SceneFilterDecision::Hidden;
    // Without a user there is neither an owner nor a slot to match, so waiting for slots could
    // change nothing.
    if (!m_context.userId)
        return SceneFilterDecision::Hidden;
    if (*m_context.userId == scope.ownerId)
        return SceneFilterDecision::Visible;
    // Slots not known yet differ from an empty set: here the scene waits even when `final` is
    // true, while an empty set goes on to the last line and is hidden once final.
    if (!m_context.ownRosterSlotIds)
        return SceneFilterDecision::Deferred;
    for (const auto &slot : scope.rosterSlotIds)
        if (m_context.ownRosterSlotIds->contains(slot))
            return SceneFilterDecision::Visible;
    return final ? SceneFilterDecision::Hidden : SceneFilterDecision::Deferred;
}

bool IngressPartitioner::isFutureHlc(const Json &change, std::int64_t nowMs)
{
    const auto text = jsonText(change, "hlc");
    if (!text)
        return false;
    // The text must survive parsing and rendering unchanged; one that does not is never held back
    // as future here.
    const auto parsed = Hlc::parse(*text);
    if (!parsed || parsed.value().toString() != *text)
        return false;
    // The limit itself still passes: with nowMs 1,000,000, a clock of 1,060,000 is not future and
    // 1,060,001 is.
    return parsed.value().millis > nowMs + futureLimitMs;
}

std::optional<CrdtDocument>
IngressPartitioner::projectedScene(const std::string &documentId, const std::vector<Json> &delivery,
                                   const std::optional<CrdtDocument> &stored)
{
    std::vector<const Json *> changesOfIt;
    for (const auto &other : delivery)
        if (jsonText(other, "document_id") == documentId)
            changesOfIt.push_back(&other);
    return projectedScene(changesOfIt, stored);
}

// Replays the changes over a copy of the stored scene, so the caller's document stays as it was.
// The result is empty only when nothing was stored and no change could be decoded.
std::optional<CrdtDocument>
IngressPartitioner::projectedScene(const std::vector<const Json *> &changesOfIt,
                                   const std::optional<CrdtDocument> &stored)
{
    std::optional<CrdtDocument> projected = stored;
    for (const Json *change : changesOfIt) {
        const Json &other = *change;
        auto entry = ChangeEntry::fromWireJson(IngressPipeline::wirePayloadOf(other),
                                               IngressPipeline::isEnvelopeOnly(other));
        if (!entry)
            continue;
        // With nothing stored, the first change that decodes supplies the empty document the later
        // ones build on.
        if (!projected)
            projected = IngressPipeline::emptyDocumentOf(entry.value());
        // A change that does not apply says nothing about the scene; the ingress reports it.
        (void)applyCrdtOperationInPlace(*projected, entry.value());
    }
    return projected;
}

SceneScope IngressPartitioner::sceneScopeFrom(const Json &change,
                                              const std::optional<CrdtDocument> &projected)
{
    SceneScope scope;
    // The change's own entity and owner win; the projected document only fills in those that are
    // missing or empty.
    scope.entityId = jsonText(change, "entity_id").value_or("");
    scope.ownerId = jsonText(change, "owner_id").value_or("");
    scope.visibility = SceneVisibility::Entity;
    if (!projected)
        return scope;
    if (scope.entityId.empty())
        scope.entityId = projected->meta.entityId.value_or("");
    if (scope.ownerId.empty())
        scope.ownerId = projected->meta.ownerId;
    const auto visibility = DocumentFieldReader(*projected).strictText(SceneKeys::visibility);
    // A visibility that cannot be read as text is treated like an absent one and gives an entity
    // scene.
    scope.visibility = visibilityOf(visibility ? visibility.value() : std::nullopt);
    for (auto &slot : SceneDocument::rosterSlotIds(*projected))
        scope.rosterSlotIds.insert(std::move(slot));
    return scope;
}

SceneScope IngressPartitioner::sceneScopeOf(const Json &change, const std::vector<Json> &delivery,
                                            const std::optional<CrdtDocument> &stored)
{
    const auto documentId = jsonText(change, "document_id").value_or("");
    return sceneScopeFrom(change, projectedScene(documentId, delivery, stored));
}

QCoro::Task<Result<IngressPartition>>
IngressPartitioner::partition(std::vector<Json> changes, IngressPartitionInputs inputs,
                              std::function<void()> requestRosterRefresh)
{
    // The scenes the delivery touches, read in one query and each projected through all of its
    // changes in the delivery once: a page holds several changes of most scenes.
    std::vector<std::string> sceneIds;
    std::set<std::string> seenScenes;
    for (const auto &change : changes) {
        // Only scene changes name a scene to load, and the set keeps each id once in arrival
        // order.
        if (!isScene(change))
            continue;
        auto id = jsonText(change, "document_id").value_or("");
        if (!id.empty() && seenScenes.insert(id).second)
            sceneIds.push_back(std::move(id));
    }
    std::map<std::string, std::optional<CrdtDocument>> projectedScenes;
    if (!sceneIds.empty() && inputs.permissions) {
        // Each scene's changes (of any type that names it) gathered in one pass over the
        // delivery, so a page of scene changes is not walked once per scene.
        std::map<std::string, std::vector<const Json *>> changesOf;
        for (const auto &id : sceneIds)
            changesOf.emplace(id, std::vector<const Json *>{});
        // The pointers lead into `changes`, which therefore must not be resized or moved from
        // until the projections below are built, also across the database wait.
        for (const auto &change : changes) {
            const auto id = change.find("document_id");
            if (id == change.end() || !id->is_string())
                continue;
            if (const auto it = changesOf.find(id->get_ref<const std::string &>());
                it != changesOf.end())
                it->second.push_back(&change);
        }
        // A failed read returns before any deferral is recorded, so the same delivery can be
        // sorted again from unchanged state.
        auto stored = co_await m_documents.getDocuments(sceneIds);
        if (!stored)
            co_return stored.failure();
        for (const auto &id : sceneIds) {
            const auto it = stored.value().find(id);
            std::optional<CrdtDocument> before;
            if (it != stored.value().end())
                before = std::move(it->second);
            // All changes of a scene share this final state: if the third of three makes it
            // private, the first two are judged as private too.
            projectedScenes.emplace(id, projectedScene(changesOf.at(id), before));
        }
    }

    std::optional<VisibilityFilter> filter;
    if (inputs.permissions)
        filter.emplace(*inputs.permissions, inputs.context);
    const bool finalByDefault = !inputs.rosterGeneration.has_value();
    const std::int64_t generation = inputs.rosterGeneration.value_or(0);

    std::vector<SceneFilterDecision> decisions;
    // A change's key is built only when the map of deferred changes is asked about it: while
    // nothing is deferred, only for a change deferred now.
    std::vector<std::optional<std::string>> keys;
    // Returns a reference into `keys`, which is sized before the loop and never grows after.
    // Changes without a hole all share the empty key, which is removed before the end.
    const auto keyAt = [&](std::size_t i) -> const std::string & {
        if (!keys[i])
            keys[i] =
                SyncHoleBook::holeOf(changes[i]) ? canonicalIngressKey(changes[i]) : std::string{};
        return *keys[i];
    };
    bool refresh = false;
    decisions.reserve(changes.size());
    keys.resize(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Json &change = changes[i];
        // Taken before this change can add its own entry; an empty map needs neither a lookup nor
        // an erase, so no key is built.
        const bool noneDeferred = m_deferred.empty();
        const auto seen = noneDeferred ? m_deferred.end() : m_deferred.find(keyAt(i));
        // A change deferred at generation 3 still waits when it returns at 3; at 4 a private scene
        // without a matching slot is hidden.
        const bool final =
            finalByDefault || (seen != m_deferred.end() && seen->second < generation);
        SceneFilterDecision decision = SceneFilterDecision::Visible;
        bool future = false;
        // The clock test comes first and holds for every document type. Such a change waits for
        // time to pass, so it asks for no roster refresh.
        if (isFutureHlc(change, inputs.nowMs)) {
            decision = SceneFilterDecision::Deferred;
            future = true;
        } else if (isScene(change) && filter) {
            // Without a permission service nothing here decides who sees a scene: it is applied.
            const auto projected =
                projectedScenes.find(jsonText(change, "document_id").value_or(""));
            const auto scope = sceneScopeFrom(
                change, projected == projectedScenes.end() ? std::nullopt : projected->second);
            decision = filter->classify(scope, final);
        }
        if (decision == SceneFilterDecision::Deferred) {
            // Deferring again overwrites the generation, so the next final decision needs a set
            // newer than this one.
            m_deferred[keyAt(i)] = generation;
            if (!future && filter)
                refresh = true;
        } else if (!noneDeferred) {
            // A decided change leaves the map, or its old generation would make a later decision
            // final too early.
            m_deferred.erase(keyAt(i));
        }
        decisions.push_back(decision);
    }

    // A peer without exact holes re-sends by clock: a clock group with a deferred change of such
    // a peer waits as one. Without any deferred change no group changes.
    std::map<std::string, std::vector<std::size_t>> groups;
    if (std::find(decisions.begin(), decisions.end(), SceneFilterDecision::Deferred) !=
        decisions.end())
        for (std::size_t i = 0; i < changes.size(); ++i)
            groups[jsonText(changes[i], "hlc").value_or("")].push_back(i);
    for (const auto &[hlc, members] : groups) {
        bool clockPeer = false;
        bool deferred = false;
        // The two flags may come from different members: a visible change without exact holes and
        // a deferred one with them, under the same clock text, both end up deferred. Changes
        // without a clock form the group "".
        for (const auto i : members) {
            clockPeer = clockPeer || !hasExactHoles(changes[i]);
            deferred = deferred || decisions[i] == SceneFilterDecision::Deferred;
        }
        if (!clockPeer || !deferred)
            continue;
        for (const auto i : members) {
            decisions[i] = SceneFilterDecision::Deferred;
            // Members that were visible or hidden had no entry left after the first loop, so they
            // get one here.
            m_deferred[keyAt(i)] = generation;
        }
    }

    IngressPartition result;
    result.annotated.reserve(changes.size());
    // The delivery is ours: its maps are annotated in place, not copied.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Json &change = changes[i];
        // An ordered_json object keeps its members in a vector; room for one more spares moving
        // them all when the mark is added.
        reserveMembers(change, 1);
        change["_ingress_visibility"] = sceneFilterDecisionName(decisions[i]);
        if (decisions[i] == SceneFilterDecision::Deferred) {
            result.anyDeferred = true;
            if (!hasExactHoles(change))
                result.deferredWithoutExactHoles = true;
        }
        result.annotated.push_back(std::move(change));
    }
    // The map has no use for a change without a hole.
    m_deferred.erase(std::string{});
    // Runs once however many scenes wait, and after the map has settled, so the callback finds
    // this delivery's deferrals complete.
    if (refresh && requestRosterRefresh)
        requestRosterRefresh();
    co_return result;
}

} // namespace zavro
