/*
 * Turns CRDT documents into rows of the documents table and back, and holds the reads, watches and
 * single-row writes of that table. On the way in, documentRow checks and projects a document into
 * a DocumentRowBundle, upsertDocument works out which watch keys the write touches, and
 * writeDocumentRow stores the bundle in one batch and then marks those keys. On the way out,
 * queries give DbDocument rows whose crdt_state is still text, and decodeDocument turns that text
 * into a document. Watches and writes meet only in the keys built by CrdtDocumentStatements, so a
 * query's key and the keys a write marks have to agree. Lookups by many ids run in chunks of
 * documentIdChunk. Those that take a DbConnection run synchronously on it, while those that take a
 * DbExecutor are awaited.
 */
#include "data/services/zavro_db/dao/crdt_document_row_dao.h"

#include "core/json/bounded_json.h"
#include "crdt/document/document_limits.h"
#include "crdt/document/document_text_reader.h"
#include "data/services/zavro_db/crdt_document_projection.h"
#include "data/services/zavro_db/dao/crdt_document_statements.h"
#include "data/services/zavro_db/dao/crdt_tables.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <algorithm>

namespace zavro {

namespace {

// Reads a full row, so it belongs with SELECT * queries; a query that names fewer columns needs a
// reader of its own, as readDocumentState is for documentStateColumns.
std::function<Result<DbDocument>(const SqlRow &)> readDocument()
{
    return [](const SqlRow &row) { return DbDocument::fromRow(row); };
}

/// The columns `getDocumentStatesByIds` reads; the others keep their defaults.
constexpr const char *documentStateColumns = "id, type, parent_id, entity_id, crdt_state";

// Has to stay in step with documentStateColumns: a column read here but missing from that list is
// not in the row, and one listed there but not read here is fetched for nothing.
std::function<Result<DbDocument>(const SqlRow &)> readDocumentState()
{
    return [](const SqlRow &row) -> Result<DbDocument> {
        DbDocument doc;
        // Each pair ties a column to the member it fills through a pointer to member. These three
        // are read as required text, so one that does not read fails the whole row instead of
        // leaving a half-filled document.
        for (const auto &[column, field] :
             {std::pair{"id", &DbDocument::id}, std::pair{"type", &DbDocument::type},
              std::pair{"crdt_state", &DbDocument::crdtState}}) {
            auto value = readTextColumn(row, column);
            if (!value)
                return value.failure();
            doc.*field = std::move(value).value();
        }
        // A document may have no parent or entity, so these two go through the optional reader,
        // whose empty result is stored as it is.
        for (const auto &[column, field] : {std::pair{"parent_id", &DbDocument::parentId},
                                            std::pair{"entity_id", &DbDocument::entityId}}) {
            auto value = readOptionalTextColumn(row, column);
            if (!value)
                return value.failure();
            doc.*field = std::move(value).value();
        }
        return doc;
    };
}

} // namespace

// Fails on the first of three checks: the document's limits, its projection, then the size of its
// encoded text. A caller that already holds the canonical state can pass it in, and it is handed
// on to the projection.
Result<DocumentRowBundle> CrdtDocumentRowDao::documentRow(const CrdtDocument &document,
                                                          const std::optional<std::string> &orgId,
                                                          std::optional<std::string> canonicalState)
{
    // Every document reaches the table through here, from a local write, the ingress or a
    // snapshot: one the reader would refuse is refused before it is written (and before anything
    // recursive encodes it), so that a stored row always reads back.
    auto withinLimits = checkDocumentLimits(document);
    if (!withinLimits)
        return withinLimits.failure();
    auto projected = CrdtDocumentProjection::fromDocument(document, std::move(canonicalState));
    if (!projected)
        return projected.failure();
    auto &p = projected.value();
    // The size can only be checked here, since the encoded text comes out of the projection. It
    // also has to come before the column list below, which moves that text away.
    auto withinSize = checkDocumentTextSize(document.id, p.canonicalState.size());
    if (!withinSize)
        return withinSize.failure();
    DocumentRowBundle bundle;
    bundle.id = document.id;
    bundle.document = ColumnValues{
        {"id", document.id},
        {"type", document.type},
        {"parent_id", optionalSqlText(p.parentId)},
        {"parent_map", optionalSqlText(p.parentMap)},
        {"entity_id", optionalSqlText(p.entityId)},
        {"owner_id", document.meta.ownerId},
        {"crdt_state", std::move(p.canonicalState)},
    };
    // Without an organisation the bundle carries no org_id column at all, which is different from
    // carrying one set to null.
    if (orgId)
        bundle.document.push_back({"org_id", *orgId});
    bundle.document.insert(bundle.document.end(),
                           {
                               {"created_hlc", document.meta.createdAt.toString()},
                               {"updated_hlc", document.meta.updatedAt.toString()},
                               {"is_deleted", toSqlValue(p.isDeleted)},
                               {"title", optionalSqlText(p.title)},
                               {"visibility", optionalSqlText(p.visibility)},
                               {"session_type", optionalSqlText(p.sessionType)},
                               {"timestamp_utc", optionalSqlText(p.timestampUtc)},
                               {"status", optionalSqlText(p.status)},
                           });
    // Roster slots and tags travel beside the column values because they are lists, not single
    // columns of the documents row.
    bundle.rosterSlotIds = std::move(p.rosterSlotIds);
    bundle.tags = std::move(p.tags);
    return bundle;
}

// Tries the direct reader first, then the general JSON parser, both under the same limits. Text
// that the first one declines is therefore not yet an error; the failure comes from the parser,
// the object check or fromJson.
Result<CrdtDocument> CrdtDocumentRowDao::decodeDocument(const DbDocument &row)
{
    // Every read of a stored document comes here; the states the store writes are read straight
    // into the document, and any other text takes the general reader, which names its fault.
    const auto limits = JsonLimits::documentState();
    if (auto direct = readDocumentText(row.crdtState, limits))
        return std::move(*direct);
    const auto json = BoundedJson::parse(row.crdtState, limits);
    if (!json)
        return Failure::decoding("Stored state of document " + row.id +
                                 " is not JSON: " + json.failure().message().value_or(""));
    // Valid JSON such as an array or a bare number gets this far, and fromJson is only to be given
    // an object.
    if (!json->is_object())
        return Failure::decoding("Stored state of document " + row.id + " is not a JSON object");
    return CrdtDocument::fromJson(*json);
}

// An id without a row is a success holding an empty optional; a failure means the query or the
// reading of the row failed. Deleted documents are returned too, as the query does not filter on
// is_deleted.
QCoro::Task<Result<std::optional<DbDocument>>> CrdtDocumentRowDao::getDocument(DbExecutor &ex,
                                                                               std::string id)
{
    std::string sql = "SELECT * FROM documents WHERE id = ?";
    SqlArgs args{id};
    auto read = readDocument();
    auto rows = co_await ex.select<DbDocument>(std::move(sql), std::move(args), read);
    if (!rows)
        co_return rows.failure();
    if (rows.value().empty())
        co_return std::optional<DbDocument>{};
    co_return std::optional<DbDocument>{std::move(rows.value().front())};
}

QCoro::Task<Result<std::vector<DbDocument>>>
CrdtDocumentRowDao::getDocumentsByIds(DbExecutor &ex, std::vector<std::string> ids)
{
    co_return co_await readDocumentsByIds(ex, std::move(ids), "*", readDocument());
}

// Rows from here are partial: only the five columns of documentStateColumns are filled, and any
// other field holds its default whatever the table says. They suit decoding a state, not judging
// the rest of the row.
QCoro::Task<Result<std::vector<DbDocument>>>
CrdtDocumentRowDao::getDocumentStatesByIds(DbExecutor &ex, std::vector<std::string> ids)
{
    co_return co_await readDocumentsByIds(ex, std::move(ids), documentStateColumns,
                                          readDocumentState());
}

// Ids without a row are simply missing from the result, and the order is the database's within
// each chunk, so callers match rows by id and not by position. An id repeated within one chunk
// gives one row, but repeated across two chunks it gives two. The first failing chunk ends the
// read and drops the rows gathered so far.
QCoro::Task<Result<std::vector<DbDocument>>>
CrdtDocumentRowDao::readDocumentsByIds(DbExecutor &ex, std::vector<std::string> ids,
                                       const char *columns,
                                       std::function<Result<DbDocument>(const SqlRow &)> read)
{
    std::vector<DbDocument> result;
    // With a chunk size of 100, for example, 250 ids would run as the ranges 0 to 100, 100 to 200
    // and 200 to 250, the end being exclusive. An empty id list runs no statement.
    for (std::size_t start = 0; start < ids.size(); start += documentIdChunk) {
        const std::size_t end = std::min(ids.size(), start + documentIdChunk);
        SqlArgs args;
        for (std::size_t i = start; i < end; ++i)
            args.emplace_back(ids[i]);
        // The placeholder list is made from args, so the text has to be built before args is moved
        // into the select below.
        const std::string sql = std::string("SELECT ") + columns + " FROM documents WHERE id IN (" +
                                padSqlList(args) + ")";
        // Counts statements, not documents: one for each chunk, raised before the statement runs,
        // so a failing one counts as well.
        ++m_documentReadStatements;
        auto rows = co_await ex.select<DbDocument>(sql, std::move(args), read);
        if (!rows)
            co_return rows.failure();
        for (auto &row : rows.value())
            result.push_back(std::move(row));
    }
    co_return result;
}

// Returns the raw rows and leaves their reading to documentStatesFrom, which needs no connection
// and so can run after the connection is given back.
std::vector<SqlRow> CrdtDocumentRowDao::documentStateRowsOf(DbConnection &connection,
                                                            const std::vector<std::string> &ids)
{
    std::vector<SqlRow> rows;
    rows.reserve(ids.size());
    for (auto &chunk : chunkSqlArgs(textSqlArgs(ids), 0, documentIdChunk)) {
        const std::string sql = "SELECT " + std::string(documentStateColumns) +
                                " FROM documents WHERE id IN (" + padSqlList(chunk) + ")";
        auto read = connection.select(sql, chunk);
        // Moves the rows out of the chunk's result, so that large state texts are not copied a
        // second time.
        rows.insert(rows.end(), std::make_move_iterator(read.begin()),
                    std::make_move_iterator(read.end()));
    }
    return rows;
}

Result<std::vector<DbDocument>>
CrdtDocumentRowDao::documentStatesFrom(const std::vector<SqlRow> &rows)
{
    return DbExecutor::readRows(rows, readDocumentState());
}

// Reads the whole table, deleted documents included, in no promised order.
QCoro::Task<Result<std::vector<DbDocument>>> CrdtDocumentRowDao::getAllDocuments(DbExecutor &ex)
{
    std::string sql = "SELECT * FROM documents";
    auto read = readDocument();
    co_return co_await ex.select<DbDocument>(std::move(sql), SqlArgs{}, read);
}

// The key names the part of the documents table the query depends on. It has to cover every row
// the query could return, or a write that marks only other keys would leave the stream stale.
Stream<std::vector<DbDocument>> CrdtDocumentRowDao::watchDocuments(std::string sql, SqlArgs args,
                                                                   std::string key)
{
    TableSet tables{"documents", std::move(key)};
    return m_db.watch<DbDocument>(std::move(sql), std::move(args), std::move(tables),
                                  readDocument());
}

Stream<std::vector<DbDocument>> CrdtDocumentRowDao::watchDocumentRows(std::string id)
{
    // Built first, because id is moved into the arguments in the next statement.
    std::string key = CrdtDocumentStatements::documentIdKey(id);
    return watchDocuments("SELECT * FROM documents WHERE id = ?", SqlArgs{std::move(id)},
                          std::move(key));
}

Stream<std::vector<DbDocument>>
CrdtDocumentRowDao::watchDocumentsByType(std::string type, std::optional<std::string> entityId,
                                         bool includeDeleted)
{
    // With an entity the watch uses the narrower key of type and entity; without one it uses the
    // key of the type as a whole. Both are built before the strings are moved into the arguments.
    std::string key = entityId ? CrdtDocumentStatements::documentTypeEntityKey(type, *entityId)
                               : CrdtDocumentStatements::documentTypeKey(type);
    std::string sql = "SELECT * FROM documents WHERE type = ?";
    SqlArgs args{std::move(type)};
    // The placeholder and its argument are added together to keep their order the same: a type of
    // "scene" with entity "e1" gives type = ? AND entity_id = ? with the arguments scene, e1.
    if (entityId) {
        sql += " AND entity_id = ?";
        args.emplace_back(std::move(*entityId));
    }
    if (!includeDeleted)
        sql += " AND is_deleted = 0";
    return watchDocuments(std::move(sql), std::move(args), std::move(key));
}

Stream<std::vector<DbDocument>>
CrdtDocumentRowDao::watchDocumentsByParent(std::string parentId,
                                           std::optional<std::string> parentMap)
{
    // The key holds only the parent, even when parentMap narrows the query, so a change in another
    // map of the same parent touches this watch as well.
    std::string key = CrdtDocumentStatements::documentParentKey(parentId);
    std::string sql = "SELECT * FROM documents WHERE parent_id = ?";
    SqlArgs args{std::move(parentId)};
    if (parentMap) {
        sql += " AND parent_map = ?";
        args.emplace_back(std::move(*parentMap));
    }
    // Unlike the watch by type, this one has no switch for deleted documents: they always drop out
    // of the list.
    sql += " AND is_deleted = 0";
    return watchDocuments(std::move(sql), std::move(args), std::move(key));
}

// For callers that do not hold the stored row: documentKeys looks up the row's present placement
// before the write replaces it. The other overload saves that query when the row is at hand.
QCoro::Task<Result<void>> CrdtDocumentRowDao::upsertDocument(DbExecutor &ex,
                                                             DocumentRowBundle bundle)
{
    // A copy, since documentKeys needs the bundle in a list while the original is still to be
    // moved into the write.
    std::vector<DocumentRowBundle> written{bundle};
    auto keys = co_await documentKeys(ex, written);
    if (!keys)
        co_return keys.failure();
    // The empty list claims no column as unchanged, as the stored row was not compared here.
    co_return co_await writeDocumentRow(ex, std::move(bundle), std::move(keys).value(), {});
}

// Not a coroutine itself: the keys and the unchanged columns are worked out before the task is
// returned, so stored is not read afterwards. It has to match the row as it stands when the write
// runs, since both are derived from it. Null means there is no stored row to compare with.
QCoro::Task<Result<void>> CrdtDocumentRowDao::upsertDocument(DbExecutor &ex,
                                                             DocumentRowBundle bundle,
                                                             const DbDocument *stored)
{
    TableSet keys = CrdtDocumentStatements::documentWriteKeys(bundle, stored);
    auto unchanged = stored ? CrdtDocumentStatements::unchangedIndexedColumns(bundle, *stored)
                            : std::vector<std::string_view>{};
    return writeDocumentRow(ex, std::move(bundle), std::move(keys), std::move(unchanged));
}

Result<std::optional<DbDocument>> CrdtDocumentRowDao::documentRowOf(DbConnection &connection,
                                                                    const std::string &id)
{
    const auto rows = connection.select("SELECT * FROM documents WHERE id = ?", SqlArgs{id});
    if (rows.empty())
        return std::optional<DbDocument>{};
    auto row = DbDocument::fromRow(rows.front());
    if (!row)
        return row.failure();
    return std::optional<DbDocument>{std::move(row).value()};
}

// A null organisation and a missing document stay distinct: a row without org_id maps to an empty
// optional, while an id without a row has no entry in the map.
Result<std::map<std::string, std::optional<std::string>>>
CrdtDocumentRowDao::orgIdsOf(DbConnection &connection, const std::vector<std::string> &documentIds)
{
    std::map<std::string, std::optional<std::string>> result;
    for (auto &chunk : chunkSqlArgs(textSqlArgs(documentIds), 0, documentIdChunk)) {
        const std::string sql =
            "SELECT id, org_id FROM documents WHERE id IN (" + padSqlList(chunk) + ")";
        for (const auto &row : connection.select(sql, chunk)) {
            auto id = readTextColumn(row, "id");
            auto org = readOptionalTextColumn(row, "org_id");
            if (!id)
                return id.failure();
            if (!org)
                return org.failure();
            result[id.value()] = org.value();
        }
    }
    return result;
}

// The last step of both upsertDocument overloads. The build function owns the bundle and the
// unchanged list, so they live as long as the batch may need them.
QCoro::Task<Result<void>>
CrdtDocumentRowDao::writeDocumentRow(DbExecutor &ex, DocumentRowBundle bundle, TableSet keys,
                                     std::vector<std::string_view> unchanged)
{
    // One batch is one savepoint: row, child deletes and child inserts land together or not at all.
    std::function<void(DbBatch &)> build = [bundle = std::move(bundle),
                                            unchanged = std::move(unchanged)](DbBatch &batch) {
        CrdtDocumentStatements::addDocumentRowKeeping(batch, bundle, unchanged);
    };
    auto done = co_await ex.batch(std::move(build));
    // Marked only once the batch has succeeded and after the rows are written, so a failed write
    // wakes no watch, and one that wakes finds the new row.
    if (done)
        ex.markTablesUpdated(keys);
    co_return done;
}

// The awaited counterpart of orgIdsOf, with the same meaning of an empty value and a missing
// entry.
QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
CrdtDocumentRowDao::getOrgIdsForDocuments(DbExecutor &ex, std::vector<std::string> documentIds)
{
    std::map<std::string, std::optional<std::string>> result;
    for (auto &chunk : chunkSqlArgs(textSqlArgs(documentIds), 0, documentIdChunk)) {
        std::string sql =
            "SELECT id, org_id FROM documents WHERE id IN (" + padSqlList(chunk) + ")";
        auto rows = co_await ex.customSelect(std::move(sql), chunk);
        if (!rows)
            co_return rows.failure();
        for (const auto &row : rows.value()) {
            auto id = readTextColumn(row, "id");
            auto org = readOptionalTextColumn(row, "org_id");
            if (!id)
                co_return id.failure();
            if (!org)
                co_return org.failure();
            result[id.value()] = org.value();
        }
    }
    co_return result;
}

// Gathers the keys a write of these rows must mark, including those of where each document is
// stored now. If a document moves from parent A to parent B, the watch on A has to hear of it too,
// or it would go on listing the child. It therefore has to run before the write. When placements
// is given, it is filled after the queries and must outlive the task.
QCoro::Task<Result<TableSet>>
CrdtDocumentRowDao::documentKeys(DbExecutor &ex, const std::vector<DocumentRowBundle> &rows,
                                 const KnownPlacements &known, KnownPlacements *placements)
{
    TableSet keys;
    std::vector<std::string> unknown;
    CrdtDocumentStatements::knownDocumentKeys(rows, known, keys, placements, &unknown);
    // Only documents whose placement is not in known are queried. An id that is not stored yet
    // returns no row and so adds no key here.
    for (auto &chunk : chunkSqlArgs(textSqlArgs(unknown), 0, documentIdChunk)) {
        std::string sql = "SELECT id, type, entity_id, parent_id FROM documents WHERE id IN (" +
                          padSqlList(chunk) + ")";
        auto stored = co_await ex.customSelect(std::move(sql), chunk);
        if (!stored)
            co_return stored.failure();
        for (const auto &row : stored.value()) {
            auto type = readOptionalTextColumn(row, "type");
            auto entity = readOptionalTextColumn(row, "entity_id");
            auto parent = readOptionalTextColumn(row, "parent_id");
            if (!type || !entity || !parent)
                co_return Failure::decoding("Stored document row is not readable");
            // Runs before the values are moved into placements below; the other way round the keys
            // would be built from emptied strings.
            CrdtDocumentStatements::addDocumentKeys(keys, std::nullopt, type.value(),
                                                    entity.value(), parent.value());
            if (placements) {
                auto id = readTextColumn(row, "id");
                if (!id)
                    co_return id.failure();
                // Replaces an earlier entry for the same id, so the map ends up with the placement
                // just read from the table.
                placements->insert_or_assign(std::move(id).value(),
                                             DocumentPlacement{std::move(type).value(),
                                                               std::move(entity).value(),
                                                               std::move(parent).value()});
            }
        }
    }
    co_return keys;
}

} // namespace zavro
