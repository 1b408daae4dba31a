#pragma once

#include "core/result/result.h"
#include "crdt/document/crdt_document.h"
#include "domain/features/permissions/permission_context.h"
#include "domain/features/permissions/permission_scope.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class DocumentRepository;
class PermissionService;

/// Whether this user may see a remote change now, never, or cannot be told yet.
enum class SceneFilterDecision { Visible, Hidden, Deferred };

/// "visible", "hidden", "deferred": the text stored in "_ingress_visibility".
const char *sceneFilterDecisionName(SceneFilterDecision decision);

/// Decides a scene by its scope: a scene that is not private goes by the permission to view it,
/// a private one is visible to its owner and to the holders of one of its roster slots.
class VisibilityFilter
{
public:
    VisibilityFilter(const PermissionService &permissions, PermissionContext context);

    /// `final`: a private scene of nobody's slot is hidden instead of waiting for newer slots.
    SceneFilterDecision classify(const SceneScope &scope, bool final) const;

private:
    const PermissionService &m_permissions;
    PermissionContext m_context;
};

/// The outcome of sorting one delivery.
struct IngressPartition
{
    bool anyDeferred = false;
    /// A deferred change comes from a peer that re-sends by clock, not by hole.
    bool deferredWithoutExactHoles = false;
    /// Copies of every change with "_ingress_visibility" set, in input order.
    std::vector<nlohmann::ordered_json> annotated;
    /// Copies of the visible ones among `annotated`, as it holds them now: made only when asked,
    /// since the ingress takes `annotated` whole.
    std::vector<nlohmann::ordered_json> visible() const;
};

/// What one partition runs with.
struct IngressPartitionInputs
{
    /// None: no scene can be decided and every scene waits; other types are visible.
    const PermissionService *permissions = nullptr;
    PermissionContext context;
    /// Counts the published sets of the user's roster slots; none when nothing publishes them,
    /// and then every decision is final.
    std::optional<std::int64_t> rosterGeneration;
    std::int64_t nowMs = 0;
};

/// Sorts remote changes into visible, hidden and deferred before the ingress applies them. A
/// scene's visibility and roster slots are those of the document as the delivery leaves it: the
/// stored document with the delivery's changes of it applied in order; without any, it counts as
/// an entity scene. A private scene deferred for the user's slots is decided for good once a
/// newer set of slots has been published. Main thread; owned by the sync engine.
class IngressPartitioner
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr std::int64_t futureLimitMs = 60'000;

    explicit IngressPartitioner(DocumentRepository &documents) : m_documents(documents) {}

    /// True when the clock text parses, renders back to itself and lies more than a minute ahead.
    static bool isFutureHlc(const Json &change, std::int64_t nowMs);
    /// The scene scope of a scene change, as the delivery and the stored document give it.
    static SceneScope sceneScopeOf(const Json &change, const std::vector<Json> &delivery,
                                   const std::optional<CrdtDocument> &stored);
    /// The scene `documentId` after every change of it in the delivery, from its stored state.
    static std::optional<CrdtDocument> projectedScene(const std::string &documentId,
                                                      const std::vector<Json> &delivery,
                                                      const std::optional<CrdtDocument> &stored);
    /// The same from the delivery's changes of that scene alone, in delivery order.
    static std::optional<CrdtDocument> projectedScene(const std::vector<const Json *> &changesOfIt,
                                                      const std::optional<CrdtDocument> &stored);
    /// The scope of a scene change over the scene as the delivery leaves it.
    static SceneScope sceneScopeFrom(const Json &change,
                                     const std::optional<CrdtDocument> &projected);

    /// Sorts the annotated changes. `requestRosterRefresh` (may be empty) is called once when a
    /// change waits for the user's roster slots.
    QCoro::Task<Result<IngressPartition>> partition(std::vector<Json> changes,
                                                    IngressPartitionInputs inputs,
                                                    std::function<void()> requestRosterRefresh);

    /// Forgets which changes were deferred (a wipe).
    void clear() { m_deferred.clear(); }
    std::size_t deferredCount() const { return m_deferred.size(); }
    /// The canonical keys of the changes deferred so far, in key order.
    std::vector<std::string> deferredKeys() const
    {
        std::vector<std::string> keys;
        keys.reserve(m_deferred.size());
        for (const auto &[key, generation] : m_deferred)
            keys.push_back(key);
        return keys;
    }

private:
    DocumentRepository &m_documents;
    /// Canonical hole key → roster generation when the change was last deferred.
    std::map<std::string, std::int64_t> m_deferred;
};

} // namespace zavro
