#include "data/services/zavro_db/dao/crdt_dao.h"

#include "core/json/bounded_json.h"
#include "crdt/document/document_limits.h"
#include "crdt/document/document_text_reader.h"
#include "data/services/zavro_db/crdt_document_projection.h"
#include "data/services/zavro_db/dao/crdt_quarantine_dao.h"
#include "data/services/zavro_db/dao/crdt_snapshot_dao.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/tables/document_tables.h"
#include "data/services/zavro_db/tables/sync_tables.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace zavro {

namespace {

/// The typed layer's view of a declared table.
class DescribedTable
{
public:
    DescribedTable(const TableDefinition &definition, std::string_view companionName)
    {
        for (const auto &column : definition.columns)
            m_columns.push_back(ColumnDescription{.name = column.name,
                                                  .nullable = column.nullable,
                                                  .required = isRequired(column),
                                                  .secret = column.secret});
        m_table = TableDescription{definition.name, companionName, m_columns};
    }
    const TableDescription &table() const { return m_table; }

private:
    std::vector<ColumnDescription> m_columns;
    TableDescription m_table;
};

SqlValue optionalText(const std::optional<std::string> &value)
{
    return value ? SqlValue{*value} : SqlValue{SqlNull{}};
}

Result<std::string> text(const SqlRow &row, std::string_view column)
{
    return readColumn<std::string>(row, column, readSqlText);
}

Result<std::optional<std::string>> optionalTextOf(const SqlRow &row, std::string_view column)
{
    return readOptionalColumn<std::string>(row, column, readSqlText);
}

SqlArgs textArgs(const std::vector<std::string> &values)
{
    SqlArgs args;
    args.reserve(values.size());
    for (const auto &value : values)
        args.emplace_back(value);
    return args;
}

std::vector<std::string> distinctInOrder(const std::vector<std::string> &values)
{
    std::set<std::string, std::less<>> seen;
    std::vector<std::string> out;
    for (const auto &value : values)
        if (seen.insert(value).second)
            out.push_back(value);
    return out;
}

SqlArgs valuesOf(const ColumnValues &values)
{
    SqlArgs args;
    args.reserve(values.size());
    for (const auto &value : values)
        args.push_back(value.value);
    return args;
}

std::optional<std::string> textValueOf(const ColumnValues &values, std::string_view column)
{
    for (const auto &value : values)
        if (value.column == column)
            if (const auto *text = std::get_if<std::string>(&value.value))
                return *text;
    return std::nullopt;
}

QCoro::Task<Result<SqlArgs>> selectIds(DbExecutor &ex, const char *sql, SqlArgs args)
{
    auto rows = co_await ex.customSelect(std::string{sql}, std::move(args));
    if (!rows)
        co_return rows.failure();
    SqlArgs ids;
    ids.reserve(rows.value().size());
    for (const auto &row : rows.value())
        ids.push_back(row.values().front());
    co_return ids;
}

/// Deletes the rows whose `column` is one of `ids`, a chunk per statement, so that an
/// organisation of any size stays below SQLite's limit of bound variables.
QCoro::Task<Result<void>> deleteByIds(DbExecutor &ex, const TableDescription &table,
                                      const char *column, SqlArgs ids)
{
    for (auto &chunk : chunkSqlArgs(ids, 0, documentIdChunk)) {
        std::string where = std::string{column} + " IN (" + padSqlList(chunk) + ")";
        auto deleted = co_await ex.deleteWhere(table, std::move(where), chunk);
        if (!deleted)
            co_return deleted.failure();
    }
    co_return Result<void>{};
}

QCoro::Task<Result<void>> deleteWhereOrg(DbExecutor &ex, const TableDescription &table,
                                         const char *column, std::string orgId)
{
    SqlArgs args{std::move(orgId)};
    auto deleted = co_await ex.deleteWhere(table, std::string{column} + " = ?", std::move(args));
    if (!deleted)
        co_return deleted.failure();
    co_return Result<void>{};
}

/// Holes bound per delete; a delete binds its peer, its scope and two values per hole.
constexpr std::size_t holesPerDelete = 256;

/// The smallest power of two at or above `count`: lists padded to it keep the statement shapes
/// few, so their prepared statements stay cached.
std::size_t paddedListSize(std::size_t count)
{
    std::size_t size = 1;
    while (size < count)
        size *= 2;
    return size;
}

/// One delete per peer and scope for the holes an ingress chunk filled, instead of one per hole.
/// A list padded with its last hole deletes the same rows.
void addResolvedHoleDeletes(DbBatch &batch, const std::vector<ResolvedSyncHole> &holes)
{
    std::vector<std::pair<std::pair<std::string, std::string>, std::vector<const SyncHole *>>>
        groups;
    for (const auto &resolved : holes) {
        auto key = std::make_pair(resolved.remotePeerId, resolved.orgScope);
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto &group) { return group.first == key; });
        if (it == groups.end()) {
            groups.emplace_back(std::move(key), std::vector<const SyncHole *>{});
            it = std::prev(groups.end());
        }
        it->second.push_back(&resolved.hole);
    }
    for (const auto &[key, members] : groups)
        for (std::size_t start = 0; start < members.size(); start += holesPerDelete) {
            const std::size_t count = std::min(holesPerDelete, members.size() - start);
            const std::size_t padded = paddedListSize(count);
            SqlArgs args{key.first, key.second};
            args.reserve(2 + 2 * padded);
            std::string rows;
            for (std::size_t i = 0; i < padded; ++i) {
                const SyncHole &hole = *members[start + std::min(i, count - 1)];
                args.emplace_back(hole.hlc);
                args.emplace_back(hole.documentId);
                rows += i == 0 ? "(?, ?)" : ", (?, ?)";
            }
            batch.deleteWhere(CrdtDao::syncHoleDescription(),
                              "remote_peer_id = ? AND org_scope = ? AND (hlc, document_id) IN "
                              "(VALUES " +
                                  rows + ")",
                              std::move(args));
        }
}

/// Rows per change-log insert: 128 rows of the at most six columns of a change bind 768 variables.
constexpr std::size_t changeLogRowsPerInsert = 128;

bool sameColumns(const ColumnValues &a, const ColumnValues &b)
{
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const ColumnValue &x, const ColumnValue &y) { return x.column == y.column; });
}

/// The change-log rows in as few statements as they fit: consecutive rows that name the same
/// columns (with an organisation or without) share one INSERT OR IGNORE, which skips a stored
/// change row by row as single inserts do. Statements take 128, 64, ... rows, so their texts stay
/// few and cached. The rows keep their order, and with it their log ids. The statements are raw:
/// the caller notes the change log for the live queries.
void addChangeLogRows(DbBatch &batch, std::vector<ColumnValues> rows)
{
    const auto &table = CrdtDao::changeLogDescription();
    for (std::size_t start = 0; start < rows.size();) {
        std::size_t end = start + 1;
        while (end < rows.size() && sameColumns(rows[start], rows[end]))
            ++end;
        const std::string row = ", (" + sqlPlaceholders(rows[start].size()) + ")";
        while (start < end) {
            std::size_t count = changeLogRowsPerInsert;
            while (count > end - start)
                count /= 2;
            std::string sql = insertSql(table, rows[start], InsertMode::InsertOrIgnore);
            SqlArgs args;
            args.reserve(count * rows[start].size());
            for (std::size_t i = 0; i < count; ++i) {
                if (i > 0)
                    sql += row;
                for (auto &value : rows[start + i])
                    args.push_back(std::move(value.value));
            }
            batch.customStatement(std::move(sql), std::move(args));
            start += count;
        }
    }
}

std::function<Result<DbDocument>(const SqlRow &)> readDocument()
{
    return [](const SqlRow &row) { return DbDocument::fromRow(row); };
}

/// The columns `getDocumentStatesByIds` reads; the others keep their defaults.
constexpr const char *documentStateColumns = "id, type, parent_id, entity_id, crdt_state";

std::function<Result<DbDocument>(const SqlRow &)> readDocumentState()
{
    return [](const SqlRow &row) -> Result<DbDocument> {
        DbDocument doc;
        for (const auto &[column, field] :
             {std::pair{"id", &DbDocument::id}, std::pair{"type", &DbDocument::type},
              std::pair{"crdt_state", &DbDocument::crdtState}}) {
            auto value = text(row, column);
            if (!value)
                return value.failure();
            doc.*field = std::move(value).value();
        }
        for (const auto &[column, field] : {std::pair{"parent_id", &DbDocument::parentId},
                                            std::pair{"entity_id", &DbDocument::entityId}}) {
            auto value = optionalTextOf(row, column);
            if (!value)
                return value.failure();
            doc.*field = std::move(value).value();
        }
        return doc;
    };
}

std::function<Result<DbChangeLogEntry>(const SqlRow &)> readChange()
{
    return [](const SqlRow &row) { return DbChangeLogEntry::fromRow(row); };
}

/// The query of the rows a rebuild of a document applies; `args` holds the document id and gets
/// the skipped reasons appended.
std::string rebuildChangesSql(SqlArgs &args)
{
    std::string sql =
        "SELECT * FROM change_log WHERE document_id = ? AND (quarantine_reason IS NULL OR "
        "quarantine_reason NOT IN (";
    for (std::size_t i = 0; i < rebuildSkippedReasons.size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
        args.emplace_back(std::string{rebuildSkippedReasons[i]});
    }
    return sql + ")) ORDER BY hlc, id";
}

} // namespace

Result<DbDocument> DbDocument::fromRow(const SqlRow &row)
{
    DbDocument doc;
    struct Required
    {
        const char *column;
        std::string DbDocument::*field;
    };
    for (const Required &r : {Required{"id", &DbDocument::id}, Required{"type", &DbDocument::type},
                              Required{"crdt_state", &DbDocument::crdtState},
                              Required{"created_hlc", &DbDocument::createdHlc},
                              Required{"updated_hlc", &DbDocument::updatedHlc}}) {
        auto value = text(row, r.column);
        if (!value)
            return value.failure();
        doc.*r.field = std::move(value).value();
    }
    struct Optional
    {
        const char *column;
        std::optional<std::string> DbDocument::*field;
    };
    for (const Optional &o :
         {Optional{"parent_id", &DbDocument::parentId},
          Optional{"parent_map", &DbDocument::parentMap},
          Optional{"entity_id", &DbDocument::entityId}, Optional{"owner_id", &DbDocument::ownerId},
          Optional{"org_id", &DbDocument::orgId}, Optional{"title", &DbDocument::title},
          Optional{"visibility", &DbDocument::visibility},
          Optional{"session_type", &DbDocument::sessionType},
          Optional{"timestamp_utc", &DbDocument::timestampUtc},
          Optional{"status", &DbDocument::status}}) {
        auto value = optionalTextOf(row, o.column);
        if (!value)
            return value.failure();
        doc.*o.field = std::move(value).value();
    }
    auto deleted = readColumn<bool>(row, "is_deleted", readSqlBool);
    if (!deleted)
        return deleted.failure();
    doc.isDeleted = deleted.value();
    return doc;
}

Result<DbChangeLogEntry> DbChangeLogEntry::fromRow(const SqlRow &row)
{
    DbChangeLogEntry entry;
    auto id = readColumn<std::int64_t>(row, "id", readSqlInteger);
    if (!id)
        return id.failure();
    entry.id = id.value();
    struct Required
    {
        const char *column;
        std::string DbChangeLogEntry::*field;
    };
    for (const Required &r :
         {Required{"hlc", &DbChangeLogEntry::hlc}, Required{"node_id", &DbChangeLogEntry::nodeId},
          Required{"document_id", &DbChangeLogEntry::documentId},
          Required{"document_type", &DbChangeLogEntry::documentType},
          Required{"operation", &DbChangeLogEntry::operation}}) {
        auto value = text(row, r.column);
        if (!value)
            return value.failure();
        entry.*r.field = std::move(value).value();
    }
    struct Optional
    {
        const char *column;
        std::optional<std::string> DbChangeLogEntry::*field;
    };
    for (const Optional &o : {Optional{"org_id", &DbChangeLogEntry::orgId},
                              Optional{"quarantined_at", &DbChangeLogEntry::quarantinedAt},
                              Optional{"quarantine_reason", &DbChangeLogEntry::quarantineReason}}) {
        auto value = optionalTextOf(row, o.column);
        if (!value)
            return value.failure();
        entry.*o.field = std::move(value).value();
    }
    return entry;
}

CrdtDao::CrdtDao(ZavroDb &db) : m_db(db) {}

const TableDescription &CrdtDao::documentDescription()
{
    static const DescribedTable table(documentTable, "DocumentTableCompanion");
    return table.table();
}
const TableDescription &CrdtDao::documentTagDescription()
{
    static const DescribedTable table(documentTagTable, "DocumentTagTableCompanion");
    return table.table();
}
const TableDescription &CrdtDao::documentPlayerDescription()
{
    static const DescribedTable table(documentPlayerTable, "DocumentPlayerTableCompanion");
    return table.table();
}
const TableDescription &CrdtDao::changeLogDescription()
{
    static const DescribedTable table(changeLogTable, "ChangeLogTableCompanion");
    return table.table();
}
const TableDescription &CrdtDao::syncPeerDescription()
{
    static const DescribedTable table(syncPeerTable, "SyncPeerTableCompanion");
    return table.table();
}
const TableDescription &CrdtDao::syncHoleDescription()
{
    static const DescribedTable table(syncHoleTable, "SyncHoleTableCompanion");
    return table.table();
}
const TableDescription &CrdtDao::hlcStateDescription()
{
    static const DescribedTable table(hlcStateTable, "HlcStateTableCompanion");
    return table.table();
}

ColumnValues CrdtDao::changeLogCompanion(const ChangeEntry &change,
                                         const std::optional<std::string> &orgId)
{
    ColumnValues values{
        {"hlc", change.hlc.toString()},
        {"node_id", change.hlc.nodeId},
        {"document_id", change.documentId},
        {"document_type", change.documentType},
        {"operation", change.operation.toJsonText()},
    };
    if (orgId)
        values.push_back({"org_id", *orgId});
    return values;
}

Result<DocumentRowBundle> CrdtDao::documentRow(const CrdtDocument &document,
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
    auto withinSize = checkDocumentTextSize(document.id, p.canonicalState.size());
    if (!withinSize)
        return withinSize.failure();
    DocumentRowBundle bundle;
    bundle.id = document.id;
    bundle.document = ColumnValues{
        {"id", document.id},
        {"type", document.type},
        {"parent_id", optionalText(p.parentId)},
        {"parent_map", optionalText(p.parentMap)},
        {"entity_id", optionalText(p.entityId)},
        {"owner_id", document.meta.ownerId},
        {"crdt_state", std::move(p.canonicalState)},
    };
    if (orgId)
        bundle.document.push_back({"org_id", *orgId});
    bundle.document.insert(bundle.document.end(),
                           {
                               {"created_hlc", document.meta.createdAt.toString()},
                               {"updated_hlc", document.meta.updatedAt.toString()},
                               {"is_deleted", toSqlValue(p.isDeleted)},
                               {"title", optionalText(p.title)},
                               {"visibility", optionalText(p.visibility)},
                               {"session_type", optionalText(p.sessionType)},
                               {"timestamp_utc", optionalText(p.timestampUtc)},
                               {"status", optionalText(p.status)},
                           });
    bundle.rosterSlotIds = std::move(p.rosterSlotIds);
    bundle.tags = std::move(p.tags);
    return bundle;
}

Result<CrdtDocument> CrdtDao::decodeDocument(const DbDocument &row)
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
    if (!json->is_object())
        return Failure::decoding("Stored state of document " + row.id + " is not a JSON object");
    return CrdtDocument::fromJson(*json);
}

QCoro::Task<Result<std::optional<DbDocument>>> CrdtDao::getDocument(DbExecutor &ex, std::string id)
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
CrdtDao::getDocumentsByIds(DbExecutor &ex, std::vector<std::string> ids)
{
    co_return co_await readDocumentsByIds(ex, std::move(ids), "*", readDocument());
}

QCoro::Task<Result<std::vector<DbDocument>>>
CrdtDao::getDocumentStatesByIds(DbExecutor &ex, std::vector<std::string> ids)
{
    co_return co_await readDocumentsByIds(ex, std::move(ids), documentStateColumns,
                                          readDocumentState());
}

QCoro::Task<Result<std::vector<DbDocument>>>
CrdtDao::readDocumentsByIds(DbExecutor &ex, std::vector<std::string> ids, const char *columns,
                            std::function<Result<DbDocument>(const SqlRow &)> read)
{
    std::vector<DbDocument> result;
    for (std::size_t start = 0; start < ids.size(); start += documentIdChunk) {
        const std::size_t end = std::min(ids.size(), start + documentIdChunk);
        SqlArgs args;
        for (std::size_t i = start; i < end; ++i)
            args.emplace_back(ids[i]);
        const std::string sql = std::string("SELECT ") + columns + " FROM documents WHERE id IN (" +
                                padSqlList(args) + ")";
        ++m_documentReadStatements;
        auto rows = co_await ex.select<DbDocument>(sql, std::move(args), read);
        if (!rows)
            co_return rows.failure();
        for (auto &row : rows.value())
            result.push_back(std::move(row));
    }
    co_return result;
}

std::vector<SqlRow> CrdtDao::documentStateRowsOf(DbConnection &connection,
                                                 const std::vector<std::string> &ids)
{
    std::vector<SqlRow> rows;
    rows.reserve(ids.size());
    for (auto &chunk : chunkSqlArgs(textArgs(ids), 0, documentIdChunk)) {
        const std::string sql = "SELECT " + std::string(documentStateColumns) +
                                " FROM documents WHERE id IN (" + padSqlList(chunk) + ")";
        auto read = connection.select(sql, chunk);
        rows.insert(rows.end(), std::make_move_iterator(read.begin()),
                    std::make_move_iterator(read.end()));
    }
    return rows;
}

Result<std::vector<DbDocument>> CrdtDao::documentStatesFrom(const std::vector<SqlRow> &rows)
{
    return DbExecutor::readRows(rows, readDocumentState());
}

QCoro::Task<Result<std::vector<DbDocument>>> CrdtDao::getAllDocuments(DbExecutor &ex)
{
    std::string sql = "SELECT * FROM documents";
    auto read = readDocument();
    co_return co_await ex.select<DbDocument>(std::move(sql), SqlArgs{}, read);
}

Stream<std::vector<DbDocument>> CrdtDao::watchDocuments(std::string sql, SqlArgs args,
                                                        std::string key)
{
    TableSet tables{"documents", std::move(key)};
    return m_db.watch<DbDocument>(std::move(sql), std::move(args), std::move(tables),
                                  readDocument());
}

Stream<std::vector<DbDocument>> CrdtDao::watchDocumentRows(std::string id)
{
    std::string key = documentIdKey(id);
    return watchDocuments("SELECT * FROM documents WHERE id = ?", SqlArgs{std::move(id)},
                          std::move(key));
}

Stream<std::vector<DbDocument>> CrdtDao::watchDocumentsByType(std::string type,
                                                              std::optional<std::string> entityId,
                                                              bool includeDeleted)
{
    std::string key = entityId ? documentTypeEntityKey(type, *entityId) : documentTypeKey(type);
    std::string sql = "SELECT * FROM documents WHERE type = ?";
    SqlArgs args{std::move(type)};
    if (entityId) {
        sql += " AND entity_id = ?";
        args.emplace_back(std::move(*entityId));
    }
    if (!includeDeleted)
        sql += " AND is_deleted = 0";
    return watchDocuments(std::move(sql), std::move(args), std::move(key));
}

Stream<std::vector<DbDocument>>
CrdtDao::watchDocumentsByParent(std::string parentId, std::optional<std::string> parentMap)
{
    std::string key = documentParentKey(parentId);
    std::string sql = "SELECT * FROM documents WHERE parent_id = ?";
    SqlArgs args{std::move(parentId)};
    if (parentMap) {
        sql += " AND parent_map = ?";
        args.emplace_back(std::move(*parentMap));
    }
    sql += " AND is_deleted = 0";
    return watchDocuments(std::move(sql), std::move(args), std::move(key));
}

QCoro::Task<Result<void>> CrdtDao::upsertDocument(DbExecutor &ex, DocumentRowBundle bundle)
{
    std::vector<DocumentRowBundle> written{bundle};
    auto keys = co_await documentKeys(ex, written);
    if (!keys)
        co_return keys.failure();
    co_return co_await writeDocumentRow(ex, std::move(bundle), std::move(keys).value(), {});
}

QCoro::Task<Result<void>> CrdtDao::upsertDocument(DbExecutor &ex, DocumentRowBundle bundle,
                                                  const DbDocument *stored)
{
    TableSet keys = documentWriteKeys(bundle, stored);
    auto unchanged =
        stored ? unchangedIndexedColumns(bundle, *stored) : std::vector<std::string_view>{};
    return writeDocumentRow(ex, std::move(bundle), std::move(keys), std::move(unchanged));
}

TableSet CrdtDao::documentWriteKeys(const DocumentRowBundle &bundle, const DbDocument *stored)
{
    TableSet keys = rowKeys(bundle);
    if (stored)
        addDocumentKeys(keys, std::nullopt, stored->type, stored->entityId, stored->parentId);
    return keys;
}

void CrdtDao::addDocumentRow(DbBatch &batch, const DocumentRowBundle &bundle,
                             const DbDocument *stored)
{
    addDocumentRowKeeping(batch, bundle,
                          stored ? unchangedIndexedColumns(bundle, *stored)
                                 : std::vector<std::string_view>{});
}

void CrdtDao::addDocumentRowKeeping(DbBatch &batch, const DocumentRowBundle &bundle,
                                    const std::vector<std::string_view> &unchanged)
{
    // The row goes in by a raw statement, so only the live queries of its keys re-run. Most
    // writes leave a document where it is: its type, entity and parent index entries then stay
    // as they are instead of being deleted and re-inserted.
    batch.customStatement(documentUpsertSql(bundle.document, unchanged), valuesOf(bundle.document));
    batch.deleteWhere(documentTagDescription(), "document_id = ?", SqlArgs{bundle.id});
    batch.deleteWhere(documentPlayerDescription(), "document_id = ?", SqlArgs{bundle.id});
    for (const auto &tag : bundle.tags)
        batch.insert(documentTagDescription(), {{"document_id", bundle.id}, {"tag", tag}},
                     InsertMode::InsertOrReplace);
    for (const auto &player : bundle.rosterSlotIds)
        batch.insert(documentPlayerDescription(),
                     {{"document_id", bundle.id}, {"player_id", player}},
                     InsertMode::InsertOrReplace);
}

Result<std::optional<DbDocument>> CrdtDao::documentRowOf(DbConnection &connection,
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

Result<std::map<std::string, std::optional<std::string>>>
CrdtDao::orgIdsOf(DbConnection &connection, const std::vector<std::string> &documentIds)
{
    std::map<std::string, std::optional<std::string>> result;
    for (auto &chunk : chunkSqlArgs(textArgs(documentIds), 0, documentIdChunk)) {
        const std::string sql =
            "SELECT id, org_id FROM documents WHERE id IN (" + padSqlList(chunk) + ")";
        for (const auto &row : connection.select(sql, chunk)) {
            auto id = text(row, "id");
            auto org = optionalTextOf(row, "org_id");
            if (!id)
                return id.failure();
            if (!org)
                return org.failure();
            result[id.value()] = org.value();
        }
    }
    return result;
}

Result<std::int64_t> CrdtDao::changeLogRowCount(DbConnection &connection,
                                                const std::string &documentId)
{
    const auto rows = connection.select(
        "SELECT COUNT(id) AS moved FROM change_log WHERE document_id = ?", SqlArgs{documentId});
    if (rows.empty())
        return Failure::decoding("change-log count without a row");
    return readColumn<std::int64_t>(rows.front(), "moved", readSqlInteger);
}

QCoro::Task<Result<void>> CrdtDao::writeDocumentRow(DbExecutor &ex, DocumentRowBundle bundle,
                                                    TableSet keys,
                                                    std::vector<std::string_view> unchanged)
{
    // One batch is one savepoint: row, child deletes and child inserts land together or not at all.
    std::function<void(DbBatch &)> build = [bundle = std::move(bundle),
                                            unchanged = std::move(unchanged)](DbBatch &batch) {
        addDocumentRowKeeping(batch, bundle, unchanged);
    };
    auto done = co_await ex.batch(std::move(build));
    if (done)
        ex.markTablesUpdated(keys);
    co_return done;
}

QCoro::Task<Result<void>> CrdtDao::appendChange(DbExecutor &ex, ChangeEntry change,
                                                std::optional<std::string> orgId,
                                                bool persistLocalClock)
{
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [this, change = std::move(change), orgId = std::move(orgId),
         persistLocalClock](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        ColumnValues row = changeLogCompanion(change, orgId);
        auto inserted =
            co_await tx.insert(changeLogDescription(), std::move(row), InsertMode::InsertOrIgnore);
        if (!inserted)
            co_return inserted.failure();
        if (persistLocalClock) {
            auto advanced = co_await advanceLocalClock(tx, change.hlc);
            if (!advanced)
                co_return advanced;
        }
        if (orgId && !orgId->empty()) {
            // The organisation is not part of the document's state: only the queries of its id
            // hear of it, not every open document query.
            std::string sql = "UPDATE documents SET org_id = ? WHERE id = ? AND org_id IS NULL";
            SqlArgs args{*orgId, change.documentId};
            auto updated = co_await tx.customStatement(std::move(sql), std::move(args));
            if (!updated)
                co_return updated.failure();
            tx.markTablesUpdated(TableSet{documentIdKey(change.documentId)});
        }
        co_return Result<void>{};
    };
    co_return co_await ex.transaction<void>(std::move(body));
}

QCoro::Task<Result<void>> CrdtDao::appendLocalChanges(DbExecutor &ex,
                                                      std::vector<ChangeEntry> changes,
                                                      std::optional<std::string> orgId)
{
    if (changes.empty())
        co_return Result<void>{};
    TableSet keys;
    std::function<void(DbBatch &)> build = [&](DbBatch &batch) {
        keys = addLocalChanges(batch, changes, orgId);
    };
    auto done = co_await ex.batch(std::move(build));
    if (!done)
        co_return done;
    if (!keys.empty())
        ex.markTablesUpdated(keys);
    co_return done;
}

TableSet CrdtDao::addLocalChanges(DbBatch &batch, const std::vector<ChangeEntry> &changes,
                                  const std::optional<std::string> &orgId)
{
    // The newest stamp of each node: the clock advances once per write, not once per change.
    std::map<std::string, Hlc> newest;
    std::vector<std::string> documentIds;
    for (const auto &change : changes) {
        const auto [it, added] = newest.try_emplace(change.hlc.nodeId, change.hlc);
        if (!added && it->second.compareTo(change.hlc) < 0)
            it->second = change.hlc;
        if (std::find(documentIds.begin(), documentIds.end(), change.documentId) ==
            documentIds.end())
            documentIds.push_back(change.documentId);
    }
    std::vector<ColumnValues> logRows;
    logRows.reserve(changes.size());
    for (const auto &change : changes)
        logRows.push_back(changeLogCompanion(change, orgId));
    addChangeLogRows(batch, std::move(logRows));
    // The fixed-width text form orders like the stamps, so the stored stamp only moves
    // forward, as `advanceLocalClock` does it.
    for (const auto &[node, hlc] : newest)
        batch.customStatement("INSERT INTO hlc_state (node_id, last_hlc) VALUES (?, ?) "
                              "ON CONFLICT (node_id) DO UPDATE SET last_hlc = "
                              "excluded.last_hlc WHERE excluded.last_hlc > last_hlc",
                              SqlArgs{node, hlc.toString()});
    TableSet keys{std::string{changeLogDescription().name}};
    if (orgId && !orgId->empty()) {
        // The organisation is not part of the document's state: only the queries of its id
        // hear of it.
        for (const auto &id : documentIds) {
            batch.customStatement("UPDATE documents SET org_id = ? WHERE id = ? AND org_id IS NULL",
                                  SqlArgs{*orgId, id});
            keys.insert(documentIdKey(id));
        }
    }
    return keys;
}

QCoro::Task<Result<void>> CrdtDao::advanceLocalClock(DbExecutor &ex, Hlc hlc)
{
    std::string sql = "SELECT last_hlc FROM hlc_state WHERE node_id = ?";
    SqlArgs args{hlc.nodeId};
    auto rows = co_await ex.customSelect(std::move(sql), std::move(args));
    if (!rows)
        co_return rows.failure();
    if (!rows.value().empty()) {
        auto stored = text(rows.value().front(), "last_hlc");
        if (!stored)
            co_return stored.failure();
        auto parsed = Hlc::parse(stored.value());
        if (!parsed)
            co_return parsed.failure();
        if (parsed.value().compareTo(hlc) >= 0)
            co_return Result<void>{};
    }
    ColumnValues values{{"node_id", hlc.nodeId}, {"last_hlc", hlc.toString()}};
    std::vector<std::string_view> key{"node_id"};
    co_return co_await ex.upsert(hlcStateDescription(), std::move(values), std::move(key));
}

QCoro::Task<Result<std::optional<Hlc>>> CrdtDao::loadLocalClockSeed(std::string nodeId)
{
    std::optional<Hlc> state;
    std::optional<Hlc> logMax;
    std::string stateSql = "SELECT last_hlc FROM hlc_state WHERE node_id = ?";
    SqlArgs stateArgs{nodeId};
    auto stateRows = co_await m_db.customSelect(std::move(stateSql), std::move(stateArgs));
    if (!stateRows)
        co_return stateRows.failure();
    if (!stateRows.value().empty()) {
        auto stored = text(stateRows.value().front(), "last_hlc");
        if (!stored)
            co_return stored.failure();
        auto parsed = Hlc::parse(stored.value());
        if (!parsed)
            co_return parsed.failure();
        state = parsed.value();
    }
    std::string maxSql = "SELECT MAX(hlc) AS max_hlc FROM change_log WHERE node_id = ?";
    SqlArgs maxArgs{nodeId};
    auto maxRows = co_await m_db.customSelect(std::move(maxSql), std::move(maxArgs));
    if (!maxRows)
        co_return maxRows.failure();
    auto maxText = optionalTextOf(maxRows.value().front(), "max_hlc");
    if (!maxText)
        co_return maxText.failure();
    if (maxText.value()) {
        auto parsed = Hlc::parse(*maxText.value());
        if (!parsed)
            co_return parsed.failure();
        logMax = parsed.value();
    }
    co_return pickLocalClockSeed(state, logMax);
}

QCoro::Task<Result<void>> CrdtDao::reassignDocumentOrg(DbExecutor &ex, std::string documentId,
                                                       std::optional<std::string> orgId)
{
    std::function<void(DbBatch &)> build = [documentId = std::move(documentId),
                                            orgId = std::move(orgId)](DbBatch &batch) {
        addOrgReassignment(batch, documentId, orgId);
    };
    co_return co_await ex.batch(std::move(build));
}

void CrdtDao::addOrgReassignment(DbBatch &batch, const std::string &documentId,
                                 const std::optional<std::string> &orgId)
{
    batch.update(documentDescription(), {{"org_id", optionalText(orgId)}}, "id = ?",
                 SqlArgs{documentId});
    batch.update(changeLogDescription(), {{"org_id", optionalText(orgId)}}, "document_id = ?",
                 SqlArgs{documentId});
}

CrdtDao::OrgAssignments CrdtDao::orgAssignmentsOf(const std::vector<QueuedChange> &changes)
{
    // The organisations the changes bring, in the order they first appear, each with its
    // documents: a document without an organisation takes the first one that lists it.
    OrgAssignments assignments;
    std::unordered_set<std::string> listed;
    for (const auto &queued : changes) {
        if (!queued.orgId || queued.orgId->empty())
            continue;
        auto it = std::find_if(assignments.begin(), assignments.end(),
                               [&](const auto &a) { return a.first == *queued.orgId; });
        if (it == assignments.end()) {
            assignments.emplace_back(*queued.orgId, std::vector<std::string>{});
            it = std::prev(assignments.end());
        }
        if (listed.insert(*queued.orgId + '\0' + queued.entry.documentId).second)
            it->second.push_back(queued.entry.documentId);
    }
    return assignments;
}

void CrdtDao::addIngressStatements(DbBatch &batch, const std::vector<QueuedChange> &changes,
                                   std::vector<DocumentRowBundle> &rows,
                                   const std::vector<ResolvedSyncHole> &holes,
                                   const KnownPlacements &placements,
                                   const OrgAssignments &assignments)
{
    std::vector<std::string> ids;
    ids.reserve(rows.size());
    for (const auto &row : rows)
        ids.push_back(row.id);
    std::unordered_map<std::string_view, const std::string *> firstOrgOf;
    for (const auto &[org, docIds] : assignments)
        for (const auto &id : docIds)
            firstOrgOf.try_emplace(id, &org);
    // The rows of a batch name the same columns and leave one of a few sets of them alone,
    // so each statement text is built once per batch.
    struct Shape
    {
        const ColumnValues *columns;
        std::vector<std::string_view> unchanged;
        bool keepsOrg = false;
        /// For rows known to be stored; their statement is then an update, unless it sets nothing.
        bool stored = false;
        bool update = false;
        /// By place in the row: whether the update binds the value (the id goes last).
        std::vector<bool> bound;
        std::shared_ptr<const std::string> sql;
    };
    std::vector<Shape> shapes;
    // Documents whose organisation their row's write sets where it has none.
    std::unordered_set<std::string_view> assignedInRow;
    for (auto &row : rows) {
        // Most remote changes leave a document where it is: its type, entity and parent
        // index entries then stay as they are instead of being deleted and re-inserted.
        const auto stored = placements.find(row.id);
        const bool isStored = stored != placements.end() && stored->second;
        auto unchanged = isStored ? unchangedIndexedColumns(row, *stored->second)
                                  : std::vector<std::string_view>{};
        // The row's own write gives the document its organisation when it has none, instead
        // of a second lookup and rewrite of the row after it.
        bool keepsOrg = false;
        if (const auto org = firstOrgOf.find(row.id);
            org != firstOrgOf.end() &&
            std::none_of(row.document.begin(), row.document.end(),
                         [](const auto &value) { return value.column == "org_id"; })) {
            row.document.push_back({"org_id", *org->second});
            assignedInRow.insert(row.id);
            keepsOrg = true;
        }
        auto shape = std::find_if(shapes.begin(), shapes.end(), [&](const Shape &known) {
            return known.unchanged == unchanged && known.keepsOrg == keepsOrg &&
                   known.stored == isStored && sameColumns(*known.columns, row.document);
        });
        if (shape == shapes.end()) {
            const std::vector<std::string_view> kept = keepsOrg
                                                           ? std::vector<std::string_view>{"org_id"}
                                                           : std::vector<std::string_view>{};
            // A row the chunk read in its transaction (or took under its write stamp) is there:
            // it is updated by its id, which spares the insert its new rowid, its checks and the
            // values of the columns it leaves alone. The update must change that one row, so a
            // row that is gone after all fails the batch instead of being lost.
            std::string update =
                isStored ? documentUpdateSql(row.document, unchanged, kept) : std::string{};
            const bool updates = !update.empty();
            std::vector<bool> bound;
            if (updates)
                for (const auto &value : row.document)
                    bound.push_back(value.column != "id" &&
                                    std::find(unchanged.begin(), unchanged.end(), value.column) ==
                                        unchanged.end());
            auto sql = std::make_shared<const std::string>(
                updates ? std::move(update) : documentUpsertSql(row.document, unchanged, kept));
            shapes.push_back(Shape{&row.document, std::move(unchanged), keepsOrg, isStored, updates,
                                   std::move(bound), std::move(sql)});
            shape = std::prev(shapes.end());
        }
        // The values are not read again: the statement takes them.
        SqlArgs args;
        args.reserve(row.document.size());
        if (!shape->update) {
            for (auto &value : row.document)
                args.push_back(std::move(value.value));
            batch.customStatement(shape->sql, std::move(args));
            continue;
        }
        for (std::size_t i = 0; i < row.document.size(); ++i)
            if (shape->bound[i])
                args.push_back(std::move(row.document[i].value));
        args.emplace_back(row.id);
        batch.customStatementChangingOneRow(shape->sql, std::move(args));
    }
    for (auto &chunk : chunkSqlArgs(textArgs(ids), 0, documentIdChunk)) {
        const std::string where = "document_id IN (" + padSqlList(chunk) + ")";
        batch.deleteWhere(documentTagDescription(), where, chunk);
        batch.deleteWhere(documentPlayerDescription(), where, chunk);
    }
    for (const auto &row : rows)
        for (const auto &tag : row.tags)
            batch.insert(documentTagDescription(), {{"document_id", row.id}, {"tag", tag}},
                         InsertMode::InsertOrReplace);
    for (const auto &row : rows)
        for (const auto &player : row.rosterSlotIds)
            batch.insert(documentPlayerDescription(),
                         {{"document_id", row.id}, {"player_id", player}},
                         InsertMode::InsertOrReplace);
    std::vector<ColumnValues> logRows;
    logRows.reserve(changes.size());
    for (const auto &queued : changes)
        logRows.push_back(changeLogCompanion(queued.entry, queued.orgId));
    addChangeLogRows(batch, std::move(logRows));
    for (const auto &[org, listedIds] : assignments) {
        std::vector<std::string> docIds;
        for (const auto &id : listedIds)
            if (!assignedInRow.contains(id))
                docIds.push_back(id);
        for (auto &chunk : chunkSqlArgs(textArgs(docIds), 1, documentIdChunk + 1)) {
            const std::string marks = padSqlList(chunk);
            SqlArgs args{org};
            args.insert(args.end(), chunk.begin(), chunk.end());
            batch.customStatement("UPDATE documents SET org_id = ? WHERE id IN (" + marks +
                                      ") AND org_id IS NULL",
                                  std::move(args));
        }
    }
    addResolvedHoleDeletes(batch, holes);
}

QCoro::Task<Result<void>> CrdtDao::writeIngressBatch(DbExecutor &ex,
                                                     std::vector<QueuedChange> changes,
                                                     std::vector<DocumentRowBundle> rows,
                                                     std::vector<ResolvedSyncHole> holes,
                                                     KnownPlacements known)
{
    if (changes.empty() && rows.empty() && holes.empty())
        co_return Result<void>{};
    const auto assignments = orgAssignmentsOf(changes);
    KnownPlacements placements;
    auto keys = co_await documentKeys(ex, rows, known, &placements);
    if (!keys)
        co_return keys.failure();
    addIngressKeys(keys.value(), changes, assignments);
    std::function<void(DbBatch &)> build = [&](DbBatch &batch) {
        addIngressStatements(batch, changes, rows, holes, placements, assignments);
    };
    // The batch runs `build` before its first suspension, so the captures outlive it.
    auto done = co_await ex.batch(std::move(build));
    if (done)
        ex.markTablesUpdated(keys.value());
    co_return done;
}

void CrdtDao::addIngressKeys(TableSet &keys, const std::vector<QueuedChange> &changes,
                             const OrgAssignments &assignments)
{
    for (const auto &[org, docIds] : assignments)
        for (const auto &id : docIds)
            keys.insert(documentIdKey(id));
    if (!changes.empty())
        keys.insert(std::string{changeLogDescription().name});
}

std::optional<PreparedIngressBatch> CrdtDao::prepareIngressBatch(
    const std::vector<QueuedChange> &changes, std::vector<DocumentRowBundle> &rows,
    const std::vector<ResolvedSyncHole> &holes, const KnownPlacements &known)
{
    if (changes.empty() && rows.empty() && holes.empty())
        return std::nullopt;
    PreparedIngressBatch prepared;
    KnownPlacements placements;
    // A row whose stored placement must be read is built by the write itself.
    if (!knownDocumentKeys(rows, known, prepared.keys, &placements, nullptr))
        return std::nullopt;
    const auto assignments = orgAssignmentsOf(changes);
    addIngressKeys(prepared.keys, changes, assignments);
    addIngressStatements(prepared.batch, changes, rows, holes, placements, assignments);
    return prepared;
}

QCoro::Task<Result<void>> CrdtDao::writePreparedIngressBatch(DbExecutor &ex,
                                                             PreparedIngressBatch prepared)
{
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    auto sent = ex.batch(std::move(prepared.batch));
    auto done = co_await std::move(sent);
    if (done)
        ex.markTablesUpdated(prepared.keys);
    co_return done;
}

QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
CrdtDao::getChangesSince(DbExecutor &ex, std::map<std::string, Hlc> versionVector,
                         std::optional<std::string> orgId)
{
    std::string sql;
    SqlArgs args;
    if (versionVector.empty()) {
        sql = "SELECT * FROM change_log WHERE quarantined_at IS NULL";
    } else {
        // The vector travels as one bound JSON object, so no peer's vector can reach the limit of
        // bound variables. A row is newer when its node is not in the vector, or its HLC is past
        // its node's entry. Both halves are looked up in the (node, hlc) index: the log's nodes
        // are walked one index seek each, a node of the vector is read from its entry on. A scan
        // of the whole log per call held a peer's push (and every write queued behind it on the
        // database thread) for as long as the log is long; this reads what the answer holds.
        nlohmann::ordered_json vector = nlohmann::ordered_json::object();
        for (const auto &[node, hlc] : versionVector)
            vector[node] = hlc.toString();
        sql = "WITH RECURSIVE nodes(node) AS ("
              "SELECT MIN(node_id) FROM change_log UNION ALL "
              "SELECT (SELECT MIN(node_id) FROM change_log WHERE node_id > nodes.node) FROM nodes "
              "WHERE nodes.node IS NOT NULL), "
              "newer(id) AS ("
              "SELECT c.id FROM nodes JOIN change_log AS c ON c.node_id = nodes.node "
              "WHERE nodes.node NOT IN (SELECT key FROM json_each(?1)) UNION ALL "
              "SELECT c.id FROM json_each(?1) AS v JOIN change_log AS c "
              "ON c.node_id = v.key AND c.hlc > v.value) "
              "SELECT * FROM change_log WHERE id IN newer AND quarantined_at IS NULL";
        args.emplace_back(BoundedJson::dump(vector));
    }
    if (orgId) {
        sql += args.empty() ? " AND (org_id = ? OR org_id IS NULL)"
                            : " AND (org_id = ?2 OR org_id IS NULL)";
        args.emplace_back(*orgId);
    }
    sql += " ORDER BY id";
    auto read = readChange();
    co_return co_await ex.select<DbChangeLogEntry>(std::move(sql), std::move(args), read);
}

QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
CrdtDao::getChangesByKeys(DbExecutor &ex, std::vector<std::string> keys)
{
    std::vector<DbChangeLogEntry> result;
    for (const auto &key : distinctInOrder(keys)) {
        const auto nul = key.find('\0');
        if (nul == std::string::npos || nul == 0)
            continue;
        std::string sql = "SELECT * FROM change_log WHERE hlc = ? AND document_id = ?";
        SqlArgs args{key.substr(0, nul), key.substr(nul + 1)};
        auto read = readChange();
        auto rows = co_await ex.select<DbChangeLogEntry>(std::move(sql), std::move(args), read);
        if (!rows)
            co_return rows.failure();
        for (auto &row : rows.value())
            result.push_back(std::move(row));
    }
    std::sort(result.begin(), result.end(),
              [](const auto &a, const auto &b) { return a.id < b.id; });
    co_return result;
}

QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
CrdtDao::getOrgIdsForDocuments(DbExecutor &ex, std::vector<std::string> documentIds)
{
    std::map<std::string, std::optional<std::string>> result;
    for (auto &chunk : chunkSqlArgs(textArgs(documentIds), 0, documentIdChunk)) {
        std::string sql =
            "SELECT id, org_id FROM documents WHERE id IN (" + padSqlList(chunk) + ")";
        auto rows = co_await ex.customSelect(std::move(sql), chunk);
        if (!rows)
            co_return rows.failure();
        for (const auto &row : rows.value()) {
            auto id = text(row, "id");
            auto org = optionalTextOf(row, "org_id");
            if (!id)
                co_return id.failure();
            if (!org)
                co_return org.failure();
            result[id.value()] = org.value();
        }
    }
    co_return result;
}

std::string CrdtDao::documentIdKey(std::string_view id)
{
    return "documents#id=" + std::string{id};
}

std::string CrdtDao::documentTypeKey(std::string_view type)
{
    return "documents#type=" + std::string{type};
}

std::string CrdtDao::documentTypeEntityKey(std::string_view type, std::string_view entityId)
{
    return documentTypeKey(type) + "#entity=" + std::string{entityId};
}

std::string CrdtDao::documentParentKey(std::string_view parentId)
{
    return "documents#parent=" + std::string{parentId};
}

std::string CrdtDao::documentUpsertSql(const ColumnValues &values,
                                       const std::vector<std::string_view> &unchanged,
                                       const std::vector<std::string_view> &keptWhenSet)
{
    std::string columns;
    std::string updates;
    for (const auto &value : values) {
        const std::string name = quoteSqlIdentifier(value.column);
        columns += (columns.empty() ? "" : ", ") + name;
        if (value.column == "id" ||
            std::find(unchanged.begin(), unchanged.end(), value.column) != unchanged.end())
            continue;
        const bool kept =
            std::find(keptWhenSet.begin(), keptWhenSet.end(), value.column) != keptWhenSet.end();
        updates +=
            (updates.empty() ? "" : ", ") + name +
            (kept ? " = coalesce(" + name + ", excluded." + name + ")" : " = excluded." + name);
    }
    std::string sql = "INSERT INTO documents (" + columns + ") VALUES (" +
                      sqlPlaceholders(values.size()) + ") ON CONFLICT (id) DO ";
    return sql + (updates.empty() ? "NOTHING" : "UPDATE SET " + updates);
}

std::string CrdtDao::documentUpdateSql(const ColumnValues &values,
                                       const std::vector<std::string_view> &unchanged,
                                       const std::vector<std::string_view> &keptWhenSet)
{
    std::string updates;
    for (const auto &value : values) {
        if (value.column == "id" ||
            std::find(unchanged.begin(), unchanged.end(), value.column) != unchanged.end())
            continue;
        const std::string name = quoteSqlIdentifier(value.column);
        const bool kept =
            std::find(keptWhenSet.begin(), keptWhenSet.end(), value.column) != keptWhenSet.end();
        updates += (updates.empty() ? "" : ", ") + name +
                   (kept ? " = coalesce(" + name + ", ?)" : std::string(" = ?"));
    }
    if (updates.empty())
        return {};
    return "UPDATE documents SET " + updates + " WHERE id = ?";
}

void CrdtDao::addDocumentKeys(TableSet &keys, const std::optional<std::string> &id,
                              const std::optional<std::string> &type,
                              const std::optional<std::string> &entity,
                              const std::optional<std::string> &parent)
{
    if (id)
        keys.insert(documentIdKey(*id));
    if (type) {
        keys.insert(documentTypeKey(*type));
        if (entity)
            keys.insert(documentTypeEntityKey(*type, *entity));
    }
    if (parent)
        keys.insert(documentParentKey(*parent));
}

DocumentPlacement CrdtDao::placementOf(const DocumentRowBundle &row)
{
    return DocumentPlacement{textValueOf(row.document, "type"),
                             textValueOf(row.document, "entity_id"),
                             textValueOf(row.document, "parent_id")};
}

TableSet CrdtDao::rowKeys(const DocumentRowBundle &row)
{
    TableSet keys;
    addDocumentKeys(keys, row.id, textValueOf(row.document, "type"),
                    textValueOf(row.document, "entity_id"), textValueOf(row.document, "parent_id"));
    return keys;
}

std::vector<std::string_view> CrdtDao::unchangedIndexedColumns(const DocumentRowBundle &row,
                                                               const DbDocument &stored)
{
    return unchangedIndexedColumns(
        row, DocumentPlacement{stored.type, stored.entityId, stored.parentId});
}

std::vector<std::string_view> CrdtDao::unchangedIndexedColumns(const DocumentRowBundle &row,
                                                               const DocumentPlacement &stored)
{
    struct Indexed
    {
        std::string_view column;
        const std::optional<std::string> &stored;
    };
    std::vector<std::string_view> unchanged;
    for (const Indexed &indexed :
         {Indexed{"type", stored.type}, Indexed{"entity_id", stored.entityId},
          Indexed{"parent_id", stored.parentId}}) {
        const auto it =
            std::find_if(row.document.begin(), row.document.end(),
                         [&](const ColumnValue &v) { return v.column == indexed.column; });
        if (it == row.document.end())
            continue;
        const auto *text = std::get_if<std::string>(&it->value);
        const bool same =
            text ? indexed.stored == *text : isSqlNull(it->value) && !indexed.stored.has_value();
        if (same)
            unchanged.push_back(indexed.column);
    }
    return unchanged;
}

bool CrdtDao::knownDocumentKeys(const std::vector<DocumentRowBundle> &rows,
                                const KnownPlacements &known, TableSet &keys,
                                KnownPlacements *placements, std::vector<std::string> *unknown)
{
    // The rows of a batch mostly sit in one place and stay there: the keys of a placement are
    // built once for a run of rows that share it.
    std::optional<DocumentPlacement> lastKeyed;
    const auto addPlacementKeys = [&](const DocumentPlacement &placement) {
        if (lastKeyed == placement)
            return;
        addDocumentKeys(keys, std::nullopt, placement.type, placement.entityId, placement.parentId);
        lastKeyed = placement;
    };
    bool allKnown = true;
    for (const auto &row : rows) {
        keys.insert(documentIdKey(row.id));
        addPlacementKeys(placementOf(row));
        const auto it = known.find(row.id);
        if (it == known.end()) {
            if (!unknown)
                return false;
            unknown->push_back(row.id);
            allKnown = false;
            continue;
        }
        // A write can move a document out of a list (another entity or parent), so the queries
        // of where the row sits now hear of it too.
        if (it->second)
            addPlacementKeys(*it->second);
        if (placements)
            placements->insert_or_assign(row.id, it->second);
    }
    return allKnown;
}

QCoro::Task<Result<TableSet>> CrdtDao::documentKeys(DbExecutor &ex,
                                                    const std::vector<DocumentRowBundle> &rows,
                                                    const KnownPlacements &known,
                                                    KnownPlacements *placements)
{
    TableSet keys;
    std::vector<std::string> unknown;
    knownDocumentKeys(rows, known, keys, placements, &unknown);
    for (auto &chunk : chunkSqlArgs(textArgs(unknown), 0, documentIdChunk)) {
        std::string sql = "SELECT id, type, entity_id, parent_id FROM documents WHERE id IN (" +
                          padSqlList(chunk) + ")";
        auto stored = co_await ex.customSelect(std::move(sql), chunk);
        if (!stored)
            co_return stored.failure();
        for (const auto &row : stored.value()) {
            auto type = optionalTextOf(row, "type");
            auto entity = optionalTextOf(row, "entity_id");
            auto parent = optionalTextOf(row, "parent_id");
            if (!type || !entity || !parent)
                co_return Failure::decoding("Stored document row is not readable");
            addDocumentKeys(keys, std::nullopt, type.value(), entity.value(), parent.value());
            if (placements) {
                auto id = text(row, "id");
                if (!id)
                    co_return id.failure();
                placements->insert_or_assign(std::move(id).value(),
                                             DocumentPlacement{std::move(type).value(),
                                                               std::move(entity).value(),
                                                               std::move(parent).value()});
            }
        }
    }
    co_return keys;
}

QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
CrdtDao::localChangesBeyondSnapshot(DbExecutor &ex, std::optional<Hlc> frontier, std::string nodeId,
                                    std::string orgId)
{
    std::string sql = "SELECT * FROM change_log WHERE org_id = ? AND node_id = ? AND "
                      "quarantined_at IS NULL";
    SqlArgs args{std::move(orgId), std::move(nodeId)};
    if (frontier) {
        // The fixed-width text form orders like the stamps themselves.
        sql += " AND hlc > ?";
        args.emplace_back(frontier->toString());
    }
    sql += " ORDER BY hlc, id";
    auto read = readChange();
    co_return co_await ex.select<DbChangeLogEntry>(std::move(sql), std::move(args), read);
}

QCoro::Task<Result<std::vector<DbChangeLogEntry>>> CrdtDao::rebuildChanges(DbExecutor &ex,
                                                                           std::string documentId)
{
    SqlArgs args{std::move(documentId)};
    std::string sql = rebuildChangesSql(args);
    auto read = readChange();
    co_return co_await ex.select<DbChangeLogEntry>(std::move(sql), std::move(args), read);
}

Result<std::vector<DbChangeLogEntry>> CrdtDao::rebuildChangesOf(DbConnection &connection,
                                                                const std::string &documentId)
{
    SqlArgs args{documentId};
    const std::string sql = rebuildChangesSql(args);
    return DbExecutor::readRows<DbChangeLogEntry>(connection.select(sql, args), readChange());
}

constexpr const char *documentIdColumn = "document_id";
constexpr const char *idColumn = "id";
constexpr const char *orgIdColumn = "org_id";
constexpr const char *orgScopeColumn = "org_scope";
constexpr const char *generationIdColumn = "generation_id";
constexpr const char *orgDocumentIdsSql = "SELECT id FROM documents WHERE org_id = ?";
constexpr const char *orgGenerationIdsSql =
    "SELECT id FROM crdt_snapshot_generations WHERE org_scope = ?";

QCoro::Task<Result<void>> CrdtDao::clearReplicaForOrg(DbExecutor &ex, std::string orgId)
{
    // Named arguments: GCC 12 cannot place an initializer list of a co_await expression in the
    // coroutine frame.
    SqlArgs orgArgs{orgId};
    auto documentIds = co_await selectIds(ex, orgDocumentIdsSql, orgArgs);
    if (!documentIds)
        co_return documentIds.failure();
    if (!documentIds.value().empty()) {
        auto tags = co_await deleteByIds(ex, documentTagDescription(), documentIdColumn,
                                         documentIds.value());
        if (!tags)
            co_return tags;
        auto players = co_await deleteByIds(ex, documentPlayerDescription(), documentIdColumn,
                                            documentIds.value());
        if (!players)
            co_return players;
        auto rows = co_await deleteByIds(ex, documentDescription(), idColumn, documentIds.value());
        if (!rows)
            co_return rows;
    }
    auto changes = co_await deleteWhereOrg(ex, changeLogDescription(), orgIdColumn, orgId);
    if (!changes)
        co_return changes;
    auto holes = co_await deleteWhereOrg(ex, syncHoleDescription(), orgScopeColumn, orgId);
    if (!holes)
        co_return holes;
    auto peers = co_await deleteWhereOrg(ex, syncPeerDescription(), orgIdColumn, orgId);
    if (!peers)
        co_return peers;
    auto generationIds = co_await selectIds(ex, orgGenerationIdsSql, orgArgs);
    if (!generationIds)
        co_return generationIds.failure();
    if (!generationIds.value().empty()) {
        auto documents = co_await deleteByIds(ex, crdtSnapshotDocumentDescription(),
                                              generationIdColumn, generationIds.value());
        if (!documents)
            co_return documents;
        auto consolidated = co_await deleteByIds(ex, crdtConsolidatedChangeDescription(),
                                                 generationIdColumn, generationIds.value());
        if (!consolidated)
            co_return consolidated;
        auto generations = co_await deleteByIds(ex, crdtSnapshotGenerationDescription(), idColumn,
                                                generationIds.value());
        if (!generations)
            co_return generations;
    }
    co_return co_await deleteWhereOrg(ex, crdtSnapshotFrontierDescription(), orgScopeColumn, orgId);
}

QCoro::Task<Result<void>> CrdtDao::wipeAll(DbExecutor &ex)
{
    std::function<void(DbBatch &)> build = [](DbBatch &batch) {
        const std::array<const TableDescription *, 10> tables{
            &documentTagDescription(),
            &documentPlayerDescription(),
            &documentDescription(),
            &changeLogDescription(),
            &syncHoleDescription(),
            &syncPeerDescription(),
            &crdtConsolidatedChangeDescription(),
            &crdtSnapshotDocumentDescription(),
            &crdtSnapshotGenerationDescription(),
            &crdtSnapshotFrontierDescription(),
        };
        for (const TableDescription *table : tables)
            batch.deleteWhere(*table, {});
    };
    co_return co_await ex.batch(std::move(build));
}

} // namespace zavro
