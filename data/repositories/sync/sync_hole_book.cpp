/*
 * Reads peer, scope and hole out of a change's JSON and passes them to the document repository,
 * which keeps the holes and their retry counts. record() logs an error when a returned state is
 * too old or retried too often, and resolve() closes the hole again. Both share the in-memory set
 * of reported keys: record() adds to it so that an alert is not repeated, and resolve() erases
 * from it so that a reopened hole can alert again.
 */
#include "data/repositories/sync/sync_hole_book.h"

#include "core/json/json_members.h"

#include "data/repositories/crdt/crdt_document_repository.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {} // namespace

SyncHoleBook::SyncHoleBook(CrdtDocumentRepository &documents, Now now)
    : m_documents(documents), m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return std::chrono::system_clock::now(); };
}

std::optional<SyncHole> SyncHoleBook::holeOf(const nlohmann::ordered_json &change)
{
    if (!change.is_object())
        return std::nullopt;
    auto hlc = jsonText(change, "hlc");
    auto documentId = jsonText(change, "document_id");
    if (!hlc || hlc->empty() || !documentId || documentId->empty())
        return std::nullopt;
    return SyncHole{std::move(*hlc), std::move(*documentId)};
}

std::string SyncHoleBook::alertKey(const std::string &peer, const std::string &scope,
                                   const SyncHole &hole)
{
    // The NUL separators keep the parts apart: peer "ab" with scope "c" and peer "a" with scope
    // "bc" give different keys.
    std::string key = peer;
    key += '\0';
    key += scope;
    key += '\0';
    key += hole.hlc;
    key += '\0';
    key += hole.documentId;
    return key;
}

std::optional<SyncHoleBook::Place> SyncHoleBook::placeOf(const nlohmann::ordered_json &change)
{
    auto hole = holeOf(change);
    if (!hole)
        return std::nullopt;
    auto peer = jsonText(change, "_remote_peer_id");
    auto scope = jsonText(change, "_org_scope");
    // An empty scope passes, since it stands for unscoped; a missing or non-text one does not.
    if (!peer || !scope)
        return std::nullopt;
    return Place{std::move(*hole), std::move(*peer), std::move(*scope)};
}

QCoro::Task<Result<void>> SyncHoleBook::record(IngressContext &ingress,
                                               const nlohmann::ordered_json &change)
{
    auto place = placeOf(change);
    if (!place)
        co_return Result<void>{};
    std::vector<SyncHole> holes{place->hole};
    // Held in the coroutine's own frame, so it can still be tested after the book is gone; test it
    // after each co_await before touching a member.
    const std::weak_ptr<const bool> alive = m_alive;
    auto states =
        co_await m_documents.recordSyncHoles(ingress, std::move(holes), place->scope, place->peer);
    if (alive.expired())
        co_return Failure::cancelled("The sync engine stopped during the ingress.");
    if (!states)
        co_return states.failure();
    const auto now = m_now();
    for (const auto &state : states.value()) {
        // The limit is inclusive: with 99 retries, a hole first seen exactly 30 days ago is
        // reported, one a second younger is not.
        const bool old = state.firstSeenAt.instant <= now - alertAge;
        if (state.retryCount < alertRetries && !old)
            continue;
        // The insert fails for a key already reported, which keeps later recordings of the same
        // hole out of the log.
        if (!m_reported.insert(alertKey(place->peer, place->scope, state.hole)).second)
            continue;
        auto firstSeen = formatDbDateTime(DbDateTime::utc(state.firstSeenAt.instant));
        m_log.error("sync hole requires attention (peer=" + place->peer +
                    ", scope=" + place->scope + ", hlc=" + state.hole.hlc + ", document=" +
                    state.hole.documentId + ", retries=" + std::to_string(state.retryCount) +
                    ", first_seen=" + firstSeen.valueOrNull().value_or("?") + ")");
    }
    co_return Result<void>{};
}

QCoro::Task<Result<void>> SyncHoleBook::resolve(IngressContext &ingress,
                                                const nlohmann::ordered_json &change)
{
    const std::weak_ptr<const bool> alive = m_alive;
    // Most changes come from a peer without holes: nothing to build or queue for them.
    if (m_reported.empty()) {
        // A change that is not an object gives end() too, so one test covers it and a missing
        // peer.
        const auto peer = change.is_object() ? change.find("_remote_peer_id") : change.end();
        if (peer == change.end() || !peer->is_string())
            co_return Result<void>{};
        auto open = co_await m_documents.mayHaveSyncHoles(ingress, peer->get<std::string>());
        if (alive.expired())
            co_return Failure::cancelled("The sync engine stopped during the ingress.");
        if (!open)
            co_return open.failure();
        if (!open.value())
            co_return Result<void>{};
    }
    auto place = placeOf(change);
    if (!place)
        co_return Result<void>{};
    std::vector<std::string> scopes{place->scope};
    // Scope "a" gives {"a", ""}; an unscoped change gives {""} alone, so nothing is resolved
    // twice.
    if (!place->scope.empty())
        scopes.emplace_back();
    for (const auto &scope : scopes) {
        std::vector<SyncHole> holes{place->hole};
        auto resolved =
            co_await m_documents.resolveSyncHoles(ingress, std::move(holes), scope, place->peer);
        if (alive.expired())
            co_return Failure::cancelled("The sync engine stopped during the ingress.");
        // A failure in the first scope leaves the unscoped one untried and its reported key in
        // place.
        if (!resolved)
            co_return resolved;
        // Reported holes are rare: most resolutions need no key to look for.
        if (!m_reported.empty())
            m_reported.erase(alertKey(place->peer, scope, place->hole));
    }
    co_return Result<void>{};
}

} // namespace zavro
