#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "crdt/document/crdt_document.h"
#include "data/services/zavro_db/dao/crdt_records.h"
#include "data/services/zavro_db/zavro_db.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class DbConnection;

/// The rows of `documents` with their "tags" and "roster_slot_ids" child rows: encoding, reading,
/// watching and writing them. Every operation runs on the executor it is given, so it joins the
/// caller's transaction; a write notes only the live-query keys of the rows it touches, and only
/// once it succeeded. Reads by id bind at most 500 ids per statement. Main thread only, but for
/// the `DbConnection` reads, which run on the database thread.
class CrdtDocumentRowDao
{
public:
    explicit CrdtDocumentRowDao(ZavroDb &db) : m_db(db) {}

    /// The row bundle of a document, built from its projection. A document past the limits the
    /// store's reader applies (`JsonLimits::documentState()`) is refused, so nothing is written
    /// that could not be read back.
    static Result<DocumentRowBundle>
    documentRow(const CrdtDocument &document,
                const std::optional<std::string> &orgId = std::nullopt,
                std::optional<std::string> canonicalState = std::nullopt);
    /// Decodes the stored state of a row.
    static Result<CrdtDocument> decodeDocument(const DbDocument &row);

    static Result<std::optional<DbDocument>> documentRowOf(DbConnection &connection,
                                                           const std::string &id);
    static Result<std::map<std::string, std::optional<std::string>>>
    orgIdsOf(DbConnection &connection, const std::vector<std::string> &documentIds);
    /// The rows `getDocumentStatesByIds` reads, read on the database thread, and read into
    /// records afterwards (on the main thread, which is idle while the database commits).
    static std::vector<SqlRow> documentStateRowsOf(DbConnection &connection,
                                                   const std::vector<std::string> &ids);
    static Result<std::vector<DbDocument>> documentStatesFrom(const std::vector<SqlRow> &rows);

    QCoro::Task<Result<std::optional<DbDocument>>> getDocument(DbExecutor &ex, std::string id);
    /// None for an empty list.
    QCoro::Task<Result<std::vector<DbDocument>>> getDocumentsByIds(DbExecutor &ex,
                                                                   std::vector<std::string> ids);
    /// The same, reading only what decoding and placing a document take: its id, type, parent id,
    /// entity id and state; the other members keep their defaults.
    QCoro::Task<Result<std::vector<DbDocument>>>
    getDocumentStatesByIds(DbExecutor &ex, std::vector<std::string> ids);
    QCoro::Task<Result<std::vector<DbDocument>>> getAllDocuments(DbExecutor &ex);
    QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
    getOrgIdsForDocuments(DbExecutor &ex, std::vector<std::string> documentIds);

    /// The live row queries, the rows as stored, undecoded.
    Stream<std::vector<DbDocument>> watchDocumentRows(std::string id);
    Stream<std::vector<DbDocument>> watchDocumentsByType(std::string type,
                                                         std::optional<std::string> entityId,
                                                         bool includeDeleted);
    Stream<std::vector<DbDocument>> watchDocumentsByParent(std::string parentId,
                                                           std::optional<std::string> parentMap);

    /// Writes the row (insert, or update of the columns it holds) and replaces its child rows, in
    /// one (nested) transaction.
    QCoro::Task<Result<void>> upsertDocument(DbExecutor &ex, DocumentRowBundle bundle);
    /// The same for a caller that read the stored row (`stored`, null for a new document) in the
    /// same transaction: the queries its old placement concerns are taken from that row, so the
    /// write reads nothing. `stored` is read before this returns.
    QCoro::Task<Result<void>> upsertDocument(DbExecutor &ex, DocumentRowBundle bundle,
                                             const DbDocument *stored);

    /// The watch keys of these documents as stored now and as `rows` will store them. The stored
    /// placements come from `known` where it has them, the others are read; all of them by id
    /// into `placements` when given.
    static QCoro::Task<Result<TableSet>> documentKeys(DbExecutor &ex,
                                                      const std::vector<DocumentRowBundle> &rows,
                                                      const KnownPlacements &known = {},
                                                      KnownPlacements *placements = nullptr);

    /// Statements run by `getDocumentsByIds` and `getDocumentStatesByIds`.
    std::int64_t documentReadStatements() const { return m_documentReadStatements; }

private:
    QCoro::Task<Result<std::vector<DbDocument>>>
    readDocumentsByIds(DbExecutor &ex, std::vector<std::string> ids, const char *columns,
                       std::function<Result<DbDocument>(const SqlRow &)> read);
    Stream<std::vector<DbDocument>> watchDocuments(std::string sql, SqlArgs args, std::string key);
    static QCoro::Task<Result<void>> writeDocumentRow(DbExecutor &ex, DocumentRowBundle bundle,
                                                      TableSet keys,
                                                      std::vector<std::string_view> unchanged);

    ZavroDb &m_db;
    std::int64_t m_documentReadStatements = 0;
};

} // namespace zavro
