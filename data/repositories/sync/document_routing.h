#pragma once

#include "core/result/result.h"
#include "crdt/changes/change_entry.h"
#include "domain/features/account/server_auth_session.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

struct CrdtDocument;
class DocumentReads;
class LocalWriteTransaction;

/// Where a document's changes belong: an organisation that follows from its scope entity
/// (`Derived`), a scope entity no organisation of the account is known for (`Foreign`), or no
/// scope entity at all, or signed out (`Unreferenced`).
enum class DocumentRouteKind { Derived, Foreign, Unreferenced };

struct DocumentRoute
{
    DocumentRouteKind kind = DocumentRouteKind::Unreferenced;
    /// Set only for `Derived`.
    std::optional<std::string> orgId;

    bool operator==(const DocumentRoute &) const = default;
};

/// Which cloud client may carry a document's changes.
struct OutboundRoute
{
    std::optional<std::string> orgId;
    bool routable = false;

    bool operator==(const OutboundRoute &) const = default;
};

/// The rules that decide a document's organisation from what is stored and who is signed in
/// (none: signed out). They run on the database thread through synchronous reads, so that a
/// local write's persist decides inside the write's one job and the outbound routes of a push
/// cost one job; they touch nothing but their arguments.
class DocumentRouting
{
public:
    static Result<DocumentRoute> route(DocumentReads &reads, const std::string &documentId,
                                       const std::string &documentType,
                                       const std::optional<std::string> &entityId,
                                       const std::optional<std::string> &parentId,
                                       const std::optional<ServerAuthSession> &session);
    /// Per document id: the organisation to send it to, and whether it may be sent at all. The
    /// first change of a document decides. A document whose route depends on a stored row that
    /// does not read (see `DocumentReads::document`) is not sent, which is noted on `reads`.
    static Result<std::map<std::string, OutboundRoute>>
    outboundRoutes(DocumentReads &reads, const std::vector<ChangeEntry> &changes,
                   const std::optional<ServerAuthSession> &session);
    /// The changes, in order, whose route is routable to exactly this organisation.
    static std::vector<ChangeEntry>
    changesRoutedTo(const std::vector<ChangeEntry> &changes,
                    const std::map<std::string, OutboundRoute> &routes, const std::string &orgId);
    /// The persist of a local write: stores its changes in the change log under the document's
    /// organisation, moving the document (and its earlier change-log rows) when it lies
    /// elsewhere. Fails, rolling the whole write back, when a signed-in account writes a document
    /// whose organisation cannot be decided. A list spanning several documents is stored per
    /// document, each decided by its first change.
    static Result<void> persist(LocalWriteTransaction &transaction,
                                const std::vector<ChangeEntry> &changes,
                                const std::optional<ServerAuthSession> &session);

    /// The organisation of an entity: its membership's, else its stored entity document's.
    static Result<std::optional<std::string>>
    resolveEntityOrg(DocumentReads &reads, const std::string &entityId,
                     const std::optional<ServerAuthSession> &session);
    /// The entity a document belongs to: its own entity id, an entity document's own id, a
    /// session's home team, else its away team; none for the rest.
    static std::optional<std::string> routingEntityId(const CrdtDocument &document);
    /// The entity whose rights govern a change of the document: its own entity, or its parent's.
    static Result<std::optional<std::string>>
    scopeEntityId(DocumentReads &reads, const std::string &documentId,
                  const std::string &documentType, const std::optional<std::string> &entityId,
                  const std::optional<std::string> &parentId);

private:
    static Result<void> persistDocument(LocalWriteTransaction &transaction,
                                        const std::vector<ChangeEntry> &changes,
                                        const std::optional<ServerAuthSession> &session);
};

} // namespace zavro
