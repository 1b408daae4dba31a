/*
 * Follows up on committed sessions in two independent ways: it confirms them to a notifier, and it
 * rewrites zone-less start times as ordinary document edits. The entry points for committed
 * changes only pick ids and types out of the JSON and forward to the two general methods. The
 * repair loads all its candidates first, then filters and writes them one by one. Each await on
 * the repository is followed by an `alive` check before a member is used again.
 */
#include "data/repositories/sync/received_sessions.h"

#include "core/json/json_members.h"
#include "core/time/iso_time.h"
#include "crdt/clock/hlc_clock.h"
#include "data/repositories/sync/document_routing.h"
#include "data/repositories/sync/incoming_change.h"
#include "domain/documents/document_values.h"
#include "domain/documents/session/session_document.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sync/dizuvorare_session_confirmation_notifier.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

/// The distinct non-empty ids of the committed "session" changes, in commit order.
std::vector<std::string> committedSessionIds(const std::vector<Json> &committed)
{
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto &change : committed) {
        if (jsonText(change, "document_type") != SessionKeys::type)
            continue;
        auto id = jsonText(change, "document_id").value_or("");
        // The set only filters repeats while the vector keeps the order: commits of A, B, A give
        // A, B.
        if (!id.empty() && seen.insert(id).second)
            ids.push_back(std::move(id));
    }
    return ids;
}

/// The document with its zone-less start rewritten to UTC at fresh stamps of `clock`, or none
/// when it needs no rewrite.
std::optional<CrdtDocument> withUtcScheduledStart(CrdtDocument document, HlcClock &clock)
{
    const auto *start = document.fields.find(SessionKeys::scheduledStart);
    const auto instant = SessionDocument::scheduledStartOf(document);
    if (!start || !instant)
        return std::nullopt;
    const auto stored = start->value.get().get<std::string>();
    const auto utc = formatIsoTimeUtc(*instant);
    // The format marker is written even when the text already equals its UTC form; otherwise the
    // document would keep asking for the migration.
    Hlc last = clock.next();
    document.fields.set(
        std::string{SessionKeys::scheduledStartFormat},
        LwwRegister{JsonValue(Json(std::string{SessionKeys::scheduledStartUtc})), last});
    // The marker goes first: a reader that sees the new text also sees it marked as UTC.
    if (utc != stored) {
        // A second, later stamp for the text. A start of 10:00 meant at UTC+2 becomes 08:00 UTC,
        // with the marker stamped just before it.
        last = clock.next();
        document.fields.set(std::string{SessionKeys::scheduledStart},
                            LwwRegister{JsonValue(Json(utc)), last});
    }
    // `last` is the newest stamp used: that of the text if it was rewritten, else that of the
    // marker. The document's metadata therefore never lags behind its fields.
    document.meta = document.meta.touch(last);
    return document;
}

} // namespace

ReceivedSessions::ReceivedSessions(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                                   std::shared_ptr<bool> alive)
    : m_documents(documents), m_deps(deps), m_alive(std::move(alive))
{}

void ReceivedSessions::confirmDizuvorareSessions(
    const std::vector<std::pair<std::string, std::string>> &documents)
{
    const auto notifier = resolveDep(m_deps.sessionConfirmations);
    if (!notifier)
        return;
    std::vector<std::string> ids;
    for (const auto &[id, type] : documents)
        if (type == SessionKeys::type)
            ids.push_back(id);
    // The notifier is not called for a delivery without sessions.
    if (!ids.empty())
        notifier->confirm(ids);
}

void ReceivedSessions::confirmCommittedDizuvorareSessions(const std::vector<Json> &committed)
{
    std::vector<std::pair<std::string, std::string>> documents;
    documents.reserve(committed.size());
    for (const auto &change : committed)
        documents.emplace_back(jsonText(change, "document_id").value_or(""),
                               jsonText(change, "document_type").value_or(""));
    confirmDizuvorareSessions(documents);
}

QCoro::Task<> ReceivedSessions::repairCommittedSessionStarts(std::vector<Json> committed)
{
    auto ids = committedSessionIds(committed);
    if (!ids.empty())
        co_await repairLegacyScheduledStarts(std::move(ids));
}

// Without ids every stored session is examined; with ids only those documents are read. A given
// but empty list therefore does nothing, which is not the same as passing no list.
QCoro::Task<>
ReceivedSessions::repairLegacyScheduledStarts(std::optional<std::vector<std::string>> documentIds)
{
    const auto clock = resolveDep(m_deps.hlcClock);
    const auto session = signedInSessionOf(m_deps);
    const auto permissions = resolveDep(m_deps.permissionService);
    const auto context = permissionContextOf(m_deps);
    // All four are needed before anything is read: the clock stamps the rewrite and identifies
    // this device, and the permission check needs the service, the context and a signed-in
    // session.
    if (!clock || !session || !permissions || !context)
        co_return;
    std::weak_ptr<bool> alive = m_alive;

    std::vector<CrdtDocument> sessions;
    if (!documentIds) {
        auto all = co_await m_documents.getAllDocuments();
        if (!alive.lock())
            co_return;
        if (!all) {
            m_log.warning("legacy scheduled start repair load failed", all.failure());
            co_return;
        }
        for (auto &document : all.value())
            if (document.type == SessionKeys::type)
                sessions.push_back(std::move(document));
    } else {
        std::set<std::string> seen;
        for (const auto &id : *documentIds) {
            if (id.empty() || !seen.insert(id).second)
                continue;
            auto stored = co_await m_documents.getDocument(id);
            if (!alive.lock())
                co_return;
            if (!stored) {
                m_log.warning("legacy scheduled start repair load failed", stored.failure());
                // One failed read ends the whole repair. Writing has not begun at this point, so
                // no session has been changed.
                co_return;
            }
            // An id without a stored document is passed over without a log line.
            if (stored.value())
                sessions.push_back(std::move(*stored.value()));
        }
    }

    for (auto &document : sessions) {
        // The type is tested again because documents loaded by id were not filtered by type above.
        if (document.type != SessionKeys::type || isDocumentDeleted(document) ||
            !SessionDocument::scheduledStartNeedsUtcMigration(document))
            continue;
        // The edit permission is decided for the entity the session is routed to, so a session
        // without one cannot be judged and is left alone.
        const auto entity = DocumentRouting::routingEntityId(document);
        if (!entity)
            continue;
        if (!permissions->decide(*context, Permission::EditSession, SessionScope{*entity, {}})
                 .isAllowed())
            continue;
        // Only the device that wrote a local time knows which zone it meant.
        const auto *start = document.fields.find(SessionKeys::scheduledStart);
        if (!start || start->hlc.nodeId != clock->nodeId())
            continue;
        // Copied before the document is moved away, because the warning below still names it.
        const auto id = document.id;
        auto repaired = withUtcScheduledStart(std::move(document), *clock);
        if (!repaired)
            continue;
        // A local edit like the user's: the store counts it in the write gate, persists its
        // changes under their organisation and hands them to the transports.
        auto written = co_await m_documents.upsertDocument(std::move(*repaired));
        if (!alive.lock())
            co_return;
        // A failed write is logged and the loop goes on, so one session cannot hold up the repair
        // of the rest.
        if (!written)
            m_log.warning("legacy scheduled start repair failed (documentId=" + id + ")",
                          written.failure());
    }
}

} // namespace zavro
