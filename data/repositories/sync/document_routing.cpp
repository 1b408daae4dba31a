/*
 * Decides which organisation a document's changes belong to, for a local write (`persist`) as well
 * as for a push (`outboundRoutes`, then `changesRoutedTo`). Both rely on `route`, which finds the
 * scope entity with `scopeEntityId` and then that entity's organisation with `resolveEntityOrg`.
 * They differ in what they do with the result: a write fills gaps from the parent, the stored row
 * or the session and may move the document, while a push changes no stored row. No state is kept
 * between calls, so the outcome follows from the arguments and the rows read.
 */
#include "data/repositories/sync/document_routing.h"

#include "data/repositories/crdt/local_write_transaction.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/documents/session/session_document.h"

#include <algorithm>

namespace zavro {

namespace {

// Makes an empty text count as none, so that the fallbacks below go on to their next source
// instead of stopping at an id that names nothing.
std::optional<std::string> nonEmpty(const std::optional<std::string> &text)
{
    if (text && !text->empty())
        return text;
    return std::nullopt;
}

// None for an id that is not in the map, for one without an organisation and for one whose
// organisation is empty; callers need not tell these apart.
std::optional<std::string>
storedOrgOf(const std::map<std::string, std::optional<std::string>> &orgs, const std::string &id)
{
    const auto it = orgs.find(id);
    return it == orgs.end() ? std::nullopt : nonEmpty(it->second);
}

Failure tenantFailure(const std::string &documentType, const std::string &documentId)
{
    return Failure::make(FailureKind::Unknown,
                         "Cannot resolve tenant org for " + documentType + " " + documentId);
}

} // namespace

Result<DocumentRoute> DocumentRouting::route(DocumentReads &reads, const std::string &documentId,
                                             const std::string &documentType,
                                             const std::optional<std::string> &entityId,
                                             const std::optional<std::string> &parentId,
                                             const std::optional<ServerAuthSession> &session)
{
    // Signed out, no row is read at all, and the callers fall back on the organisations already
    // stored.
    if (!session)
        return DocumentRoute{};
    auto scope = scopeEntityId(reads, documentId, documentType, entityId, parentId);
    if (!scope)
        return scope.failure();
    if (!scope.value())
        return DocumentRoute{};
    auto org = resolveEntityOrg(reads, *scope.value(), session);
    if (!org)
        return org.failure();
    // Must stay distinct from `Unreferenced`, for which a push may fall back to the session's
    // organisation; the changes of an entity outside the account would then be sent there.
    if (!org.value())
        return DocumentRoute{DocumentRouteKind::Foreign, std::nullopt};
    return DocumentRoute{DocumentRouteKind::Derived, org.value()};
}

Result<std::map<std::string, OutboundRoute>>
DocumentRouting::outboundRoutes(DocumentReads &reads, const std::vector<ChangeEntry> &changes,
                                const std::optional<ServerAuthSession> &session)
{
    // Lists each document once, so that a single `orgIds` call covers the whole push.
    std::vector<std::string> ids;
    for (const auto &change : changes)
        if (std::find(ids.begin(), ids.end(), change.documentId) == ids.end())
            ids.push_back(change.documentId);
    std::map<std::string, OutboundRoute> routes;
    if (ids.empty())
        return routes;
    auto stored = reads.orgIds(ids);
    if (!stored)
        return stored.failure();
    const auto primary = session ? nonEmpty(session->orgId) : std::nullopt;
    for (const auto &change : changes) {
        // For changes A1, B1, A2 the route of A comes from A1, and A2 is skipped here.
        if (routes.contains(change.documentId))
            continue;
        auto found = route(reads, change.documentId, change.documentType, change.entityId,
                           change.parentDocumentId, session);
        if (!found && found.failure().kind() == FailureKind::Decoding) {
            // A stored row the route depends on does not read, and nothing rebuilds it: the
            // document's changes stay in the log for a later push, and the rest goes now.
            reads.noteWarning("Changes of " + change.documentType + " " + change.documentId +
                              " stay behind in this push: its route cannot be decided (" +
                              found.failure().messageOrKind() + ")");
            routes.emplace(change.documentId, OutboundRoute{std::nullopt, false});
            continue;
        }
        // Any other failure ends the whole call without routes, as it does not concern this one
        // document alone.
        if (!found)
            return found.failure();
        OutboundRoute outbound;
        switch (found.value().kind) {
        case DocumentRouteKind::Derived: outbound = OutboundRoute{found.value().orgId, true}; break;
        case DocumentRouteKind::Foreign: outbound = OutboundRoute{std::nullopt, false}; break;
        // The stored organisation wins over the session's. With neither, the document is routable
        // but has no organisation, and `changesRoutedTo` then leaves its changes out.
        case DocumentRouteKind::Unreferenced: {
            auto org = storedOrgOf(stored.value(), change.documentId);
            outbound = OutboundRoute{org ? org : primary, true};
            break;
        }
        }
        routes.emplace(change.documentId, std::move(outbound));
    }
    return routes;
}

Result<void> DocumentRouting::persist(LocalWriteTransaction &transaction,
                                      const std::vector<ChangeEntry> &changes,
                                      const std::optional<ServerAuthSession> &session)
{
    if (changes.empty())
        return Result<void>{};
    // A local write touches one document; a list spanning several is stored per document, each
    // decided by its first change.
    const bool oneDocument =
        std::all_of(changes.begin(), changes.end(), [&](const ChangeEntry &change) {
            return change.documentId == changes.front().documentId;
        });
    // The usual case goes on without copying the changes into groups.
    if (oneDocument)
        return persistDocument(transaction, changes, session);
    // Groups keep the order of first appearance, and changes keep their order inside a group: A1,
    // B1, A2 become [A1, A2] and [B1].
    std::vector<std::vector<ChangeEntry>> groups;
    for (const auto &change : changes) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &group) {
            return group.front().documentId == change.documentId;
        });
        if (it == groups.end())
            groups.push_back({change});
        else
            it->push_back(change);
    }
    for (const auto &group : groups) {
        auto stored = persistDocument(transaction, group, session);
        // Earlier groups are already written in this transaction, so the failure has to reach its
        // owner for them to be undone with the rest.
        if (!stored)
            return stored;
    }
    return Result<void>{};
}

Result<void> DocumentRouting::persistDocument(LocalWriteTransaction &transaction,
                                              const std::vector<ChangeEntry> &changes,
                                              const std::optional<ServerAuthSession> &session)
{
    // Needs a list that is not empty and names one document; `persist` sees to both.
    const ChangeEntry &first = changes.front();
    const std::string &documentId = first.documentId;
    const std::string &documentType = first.documentType;
    const auto entityId = nonEmpty(first.entityId);
    const auto parentId = nonEmpty(first.parentDocumentId);
    const bool signedIn = session.has_value();

    // The parent's organisation is read along with the document's own, because an `Unreferenced`
    // document may inherit it below.
    std::vector<std::string> ids{documentId};
    if (parentId && *parentId != documentId)
        ids.push_back(*parentId);
    auto orgs = transaction.orgIds(ids);
    if (!orgs)
        return orgs.failure();
    // Read before any move, so it is the old organisation that the notes below name.
    const auto storedOrg = storedOrgOf(orgs.value(), documentId);

    auto found = route(transaction, documentId, documentType, entityId, parentId, session);
    if (!found)
        return found.failure();

    std::optional<std::string> orgId;
    if (found.value().kind == DocumentRouteKind::Foreign) {
        // Only an entity id on the change itself makes this a failure. When the foreign entity was
        // found through the stored document or the parent, the write goes on, and `orgId` stays
        // none for the append.
        if (signedIn && entityId)
            return tenantFailure(documentType, documentId);
        if (storedOrg) {
            auto moved = transaction.reassignDocumentOrg(documentId, std::nullopt);
            if (!moved)
                return moved.failure();
            transaction.noteWarning(
                documentType + " " + documentId +
                " belongs to an entity outside the account — cleared organisation " + *storedOrg +
                " from the document and " + std::to_string(moved.value()) +
                " earlier change-log row(s)");
        }
    } else {
        // `Unreferenced` takes the parent's stored organisation. If a document names itself as
        // parent, this is its own organisation, and nothing moves.
        orgId = found.value().kind == DocumentRouteKind::Derived
                    ? found.value().orgId
                    : (parentId ? storedOrgOf(orgs.value(), *parentId) : std::nullopt);
        // A move needs both sides: without a stored organisation there is nothing to move from,
        // and without a decided one the stored one may still be kept below.
        if (orgId && storedOrg && *orgId != *storedOrg) {
            auto moved = transaction.reassignDocumentOrg(documentId, orgId);
            if (!moved)
                return moved.failure();
            transaction.noteInfo("moved " + documentType + " " + documentId +
                                 " from organisation " + *storedOrg + " to " + *orgId + " with " +
                                 std::to_string(moved.value()) + " earlier change-log row(s)");
        }
        // Has to come before the fallbacks, which would hide the gap. Signed in, a document whose
        // parent has no stored organisation and leads to no entity fails here instead of landing
        // in the session's organisation; signed out, the same write goes on.
        if (signedIn && (entityId || parentId) && !orgId)
            return tenantFailure(documentType, documentId);
        // Stored before session: a document that already has an organisation keeps it even when
        // the session's is another.
        if (!orgId)
            orgId = storedOrg;
        if (!orgId && session)
            orgId = nonEmpty(session->orgId);
    }
    // Comes after any move, so the new rows and the earlier ones end up under the same
    // organisation.
    return transaction.appendLocalChanges(changes, orgId);
}

Result<std::optional<std::string>> DocumentRouting::scopeEntityId(
    DocumentReads &reads, const std::string &documentId, const std::string &documentType,
    const std::optional<std::string> &entityId, const std::optional<std::string> &parentId)
{
    using Answer = std::optional<std::string>;
    // An entity document is its own scope, even when the change carries another entity id.
    if (documentType == EntityKeys::type)
        return Answer{documentId};
    // The change's own entity id saves reading the stored document.
    if (nonEmpty(entityId))
        return Answer{entityId};
    std::optional<CrdtDocument> stored;
    if (!documentId.empty()) {
        auto read = reads.document(documentId);
        if (!read)
            return read.failure();
        stored = std::move(read).value();
        if (stored) {
            if (auto entity = routingEntityId(*stored))
                return entity;
        }
    }
    // The parent named by the change goes before the stored one, which counts only when the change
    // names none.
    auto parent = nonEmpty(parentId);
    if (!parent && stored)
        parent = nonEmpty(stored->meta.parentDocumentId);
    if (!parent)
        return Answer{};
    auto parentDocument = reads.document(*parent);
    if (!parentDocument)
        return parentDocument.failure();
    // A parent that is not stored is no failure; the document just has no scope entity.
    if (!parentDocument.value())
        return Answer{};
    // Looks one level up only: a parent that names no entity itself, but has a parent of its own,
    // gives none.
    return routingEntityId(*parentDocument.value());
}

std::optional<std::string> DocumentRouting::routingEntityId(const CrdtDocument &document)
{
    // An explicit entity id goes before anything derived from the type, so a session that carries
    // one is not routed by its teams.
    if (auto entity = nonEmpty(document.meta.entityId))
        return entity;
    if (document.type == EntityKeys::type)
        return document.id;
    if (document.type == SessionKeys::type) {
        // An unreadable team field counts as none: the route then falls to the other team.
        auto home = SessionDocument::homeEntityIdOf(document);
        if (home && nonEmpty(home.value()))
            return home.value();
        // Also reached when the home team is empty: home "" and away "t2" give "t2".
        auto away = SessionDocument::awayEntityIdOf(document);
        if (away && nonEmpty(away.value()))
            return away.value();
    }
    return std::nullopt;
}

Result<std::optional<std::string>>
DocumentRouting::resolveEntityOrg(DocumentReads &reads, const std::string &entityId,
                                  const std::optional<ServerAuthSession> &session)
{
    using Answer = std::optional<std::string>;
    // A matching membership answers without a read. One with an empty organisation does not end
    // the search, and the stored entity document is asked next.
    if (session) {
        for (const auto &membership : session->entityMemberships)
            if (membership.entityId == entityId && nonEmpty(membership.orgId))
                return Answer{membership.orgId};
    }
    auto document = reads.document(entityId);
    if (!document)
        return document.failure();
    // The id may name a document of another type, whose organisation must not stand for an
    // entity's.
    if (!document.value() || document.value()->type != EntityKeys::type)
        return Answer{};
    std::vector<std::string> ids{entityId};
    auto orgs = reads.orgIds(ids);
    if (!orgs)
        return orgs.failure();
    return storedOrgOf(orgs.value(), entityId);
}

std::vector<ChangeEntry>
DocumentRouting::changesRoutedTo(const std::vector<ChangeEntry> &changes,
                                 const std::map<std::string, OutboundRoute> &routes,
                                 const std::string &orgId)
{
    std::vector<ChangeEntry> kept;
    for (const auto &change : changes) {
        const auto it = routes.find(change.documentId);
        // A change whose document has no entry in `routes` is dropped silently, so the routes
        // should be made from the same list of changes.
        if (it != routes.end() && it->second.routable && it->second.orgId &&
            *it->second.orgId == orgId)
            kept.push_back(change);
    }
    return kept;
}

} // namespace zavro
