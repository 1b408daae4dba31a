#pragma once

#include "crdt/document/crdt_document.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// What a write makes of the stored document (none when there is none): the document to merge in,
/// none to write nothing, or a failure that writes nothing.
using DocumentEdit =
    std::function<Result<std::optional<CrdtDocument>>(const std::optional<CrdtDocument> &stored)>;

/// The document store as the domain's use cases see it: local writes, reads and live queries of
/// shared documents. The data layer's `CrdtDocumentRepository` is the one implementation; the sync
/// engine's ingress paths stay behind that class. Main thread only.
class DocumentRepository
{
public:
    virtual ~DocumentRepository() = default;

    /// Merges the document into the stored state and records one change per changed value.
    virtual QCoro::Task<Result<void>> upsertDocument(CrdtDocument document) = 0;
    /// Reads the stored document `id`, hands it to `edit` and upserts what that makes of it. The
    /// store does all of it in one job on its database thread, reading the document once, so
    /// `edit` may run on that thread: it must use only what it captured by value and what is safe
    /// from any thread (the clock). This fallback, for stores without transactions, reads and
    /// then writes.
    virtual QCoro::Task<Result<void>> editDocument(std::string id, DocumentEdit edit);
    /// None when no document has that id (deleted documents are returned).
    virtual QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string id) = 0;
    /// The stored documents of these ids, by id; an id without a document is left out. The store
    /// reads them in one query; this fallback reads them one by one.
    virtual QCoro::Task<Result<std::map<std::string, CrdtDocument>>>
    getDocuments(std::vector<std::string> ids);
    /// The document, again after every committed write; none while it is missing.
    virtual Stream<std::optional<CrdtDocument>> watchDocument(std::string id) = 0;
    /// The documents of one type, of one entity when given; deleted ones only when asked for.
    virtual Stream<std::vector<CrdtDocument>>
    watchDocumentsByType(std::string type, std::optional<std::string> entityId = std::nullopt,
                         bool includeDeleted = false) = 0;
    /// The child documents of a parent, of one parent map when given.
    virtual Stream<std::vector<CrdtDocument>>
    watchDocumentsByParent(std::string parentId,
                           std::optional<std::string> parentMap = std::nullopt) = 0;
};

} // namespace zavro
