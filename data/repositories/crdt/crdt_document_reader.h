#pragma once

#include "core/log/zavro_logger.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/crdt/ingress_write_buffer.h"
#include "data/repositories/crdt/shared_document_queries.h"
#include "data/repositories/crdt/store_lifetime.h"
#include "data/services/zavro_db/dao/crdt_dao.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The reads and live queries of the stored documents outside an ingress buffer. A read that
/// waited answers `StoreLifetime::closed()` when the store ended meanwhile. A state that does not
/// decode fails a read of one document unless the read recovers it (rebuilt from the readable
/// rows of its log, as a local write does, and logged); a list leaves such a document out and
/// logs it. The live queries share one run per query among their listeners. Main thread only.
class CrdtDocumentReader
{
public:
    CrdtDocumentReader(CrdtDao &dao, const StoreLifetime &lifetime)
        : m_dao(dao), m_lifetime(lifetime)
    {}

    /// The rows that decode, in their order; a row that does not is logged and left out.
    std::vector<CrdtDocument> decodeReadable(const std::vector<DbDocument> &rows) const;
    /// The stored document, none when absent. A state that does not decode fails the read, or
    /// with `recover` (for the ingress, which writes what it reads) is recovered.
    QCoro::Task<Result<std::optional<CrdtDocument>>> readStored(DbExecutor &executor,
                                                                std::string id, bool recover);
    /// The document an ingress write works from when its stored state failed to decode with
    /// `unreadable`: recovered on the executor as a local write recovers it (see
    /// `recoverUnreadableState`), which is logged; none when the write starts from nothing.
    QCoro::Task<Result<std::optional<CrdtDocument>>>
    recoverUnreadable(DbExecutor &executor, std::string id, Failure unreadable);
    /// How an ingress buffer loads the document: read, and recovered when it does not decode.
    IngressWriteBuffer::Loader loaderFor(DbExecutor &executor, std::string id);

    /// Runs the job on the database thread and logs what it noted, while the store lives.
    QCoro::Task<Result<void>> readDocuments(DocumentReadJob job);
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string id);
    /// Fails on the first stored state that does not decode.
    QCoro::Task<Result<std::map<std::string, CrdtDocument>>>
    getDocuments(std::vector<std::string> ids);

    Stream<std::optional<CrdtDocument>> watchDocument(std::string id);
    Stream<std::vector<CrdtDocument>> watchDocumentsByType(std::string type,
                                                           std::optional<std::string> entityId,
                                                           bool includeDeleted);
    Stream<std::vector<CrdtDocument>> watchDocumentsByParent(std::string parentId,
                                                             std::optional<std::string> parentMap);
    /// The shared runs behind the live queries.
    const SharedDocumentQueries &liveQueries() const { return m_liveQueries; }

private:
    CrdtDao &m_dao;
    const StoreLifetime &m_lifetime;
    SharedDocumentQueries m_liveQueries;
    ZavroLogger m_log{"CrdtDocumentRepository"};
};

} // namespace zavro
