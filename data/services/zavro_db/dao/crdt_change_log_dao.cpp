/*
 * Writes changes to the log, moves the stored clock of their nodes forward with them, and reads
 * log rows back for peers, snapshots and rebuilds. A write goes through a transaction (one change)
 * or a batch (many), and both turn a change into its row with the same function. Stamps are stored
 * as fixed-width text, so SQL can compare and sort them as the clock itself would; the clock
 * upsert, the version vector query and the frontier test all rest on that. Raw statements do not
 * announce themselves to live queries, so the writes here mark the affected keys themselves.
 */
#include "data/services/zavro_db/dao/crdt_change_log_dao.h"

#include "core/json/bounded_json.h"
#include "crdt/clock/local_clock_seed_source.h"
#include "data/services/zavro_db/dao/crdt_document_statements.h"
#include "data/services/zavro_db/dao/crdt_quarantine_dao.h"
#include "data/services/zavro_db/dao/crdt_tables.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace zavro {

namespace {

// Keeps the first occurrence of each value: b, a, b becomes b, a. The set only remembers what was
// seen; the vector holds the order.
std::vector<std::string> distinctInOrder(const std::vector<std::string> &values)
{
    std::set<std::string, std::less<>> seen;
    std::vector<std::string> out;
    for (const auto &value : values)
        if (seen.insert(value).second)
            out.push_back(value);
    return out;
}

/// Rows per change-log insert: 128 rows of the at most six columns of a change bind 768 variables.
constexpr std::size_t changeLogRowsPerInsert = 128;

std::function<Result<DbChangeLogEntry>(const SqlRow &)> readChange()
{
    return [](const SqlRow &row) { return DbChangeLogEntry::fromRow(row); };
}

/// The query of the rows a rebuild of a document applies; `args` holds the document id and gets
/// the skipped reasons appended.
std::string rebuildChangesSql(SqlArgs &args)
{
    // The NULL test is needed beside NOT IN: for a row that was never quarantined, NULL NOT IN
    // (...) is NULL rather than true, and the row would be lost.
    std::string sql =
        "SELECT * FROM change_log WHERE document_id = ? AND (quarantine_reason IS NULL OR "
        "quarantine_reason NOT IN (";
    // One placeholder per reason, in step with the appended argument, so the document id must
    // already be the first entry of the arguments. Two reasons give "?, ?".
    for (std::size_t i = 0; i < rebuildSkippedReasons.size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
        args.emplace_back(std::string{rebuildSkippedReasons[i]});
    }
    return sql + ")) ORDER BY hlc, id";
}

} // namespace

ColumnValues CrdtChangeLogDao::changeLogCompanion(const ChangeEntry &change,
                                                  const std::optional<std::string> &orgId)
{
    ColumnValues values{
        {"hlc", change.hlc.toString()},
        {"node_id", change.hlc.nodeId},
        {"document_id", change.documentId},
        {"document_type", change.documentType},
        {"operation", change.operation.toJsonText()},
    };
    // The organisation comes last and only when given, so a record has either five or six columns.
    // Batching relies on this, since rows share a statement only if their column names agree.
    if (orgId)
        values.push_back({"org_id", *orgId});
    return values;
}

void CrdtChangeLogDao::addChangeLogRows(DbBatch &batch, std::vector<ColumnValues> rows)
{
    const auto &table = CrdtTables::changeLog();
    // The outer loop finds a run of rows with equal column names, the inner one cuts that run into
    // statements. Three rows with an organisation followed by two without make two runs, and no
    // statement spans both.
    for (std::size_t start = 0; start < rows.size();) {
        std::size_t end = start + 1;
        while (end < rows.size() && sameColumnNames(rows[start], rows[end]))
            ++end;
        const std::string row = ", (" + sqlPlaceholders(rows[start].size()) + ")";
        while (start < end) {
            // Halves until the count fits the rest of the run: 200 rows become statements of 128,
            // 64 and 8 rows. The count cannot reach zero, because at least one row is left while
            // start is below end.
            std::size_t count = changeLogRowsPerInsert;
            while (count > end - start)
                count /= 2;
            // The insert text already holds the placeholders of the first row, so the loop appends
            // a group only from the second row on.
            std::string sql = insertSql(table, rows[start], InsertMode::InsertOrIgnore);
            SqlArgs args;
            args.reserve(count * rows[start].size());
            for (std::size_t i = 0; i < count; ++i) {
                if (i > 0)
                    sql += row;
                // Only the values are moved out; the column names and the size of the row stay as
                // they were. Arguments must follow row order, then column order, to match the
                // placeholders.
                for (auto &value : rows[start + i])
                    args.push_back(std::move(value.value));
            }
            batch.customStatement(std::move(sql), std::move(args));
            start += count;
        }
    }
}

Result<std::int64_t> CrdtChangeLogDao::changeLogRowCount(DbConnection &connection,
                                                         const std::string &documentId)
{
    // Quarantined rows are counted too. COUNT gives one row even for a document without changes,
    // so zero is a normal answer and an empty result is a failure.
    const auto rows = connection.select(
        "SELECT COUNT(id) AS moved FROM change_log WHERE document_id = ?", SqlArgs{documentId});
    if (rows.empty())
        return Failure::decoding("change-log count without a row");
    return readColumn<std::int64_t>(rows.front(), "moved", readSqlInteger);
}

QCoro::Task<Result<void>> CrdtChangeLogDao::appendChange(DbExecutor &ex, ChangeEntry change,
                                                         std::optional<std::string> orgId,
                                                         bool persistLocalClock)
{
    // The log row, the clock and the organisation are written in one transaction. The lambda is a
    // coroutine that reads its captures from the function object, so that object must stay alive
    // until the body has finished.
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [this, change = std::move(change), orgId = std::move(orgId),
         persistLocalClock](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        ColumnValues row = changeLogCompanion(change, orgId);
        auto inserted =
            co_await tx.insert(CrdtTables::changeLog(), std::move(row), InsertMode::InsertOrIgnore);
        if (!inserted)
            co_return inserted.failure();
        // This runs even if the insert was ignored as a duplicate; a stamp that is not newer
        // leaves the stored clock alone.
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
            // The key is marked whether or not the update found a row without an organisation.
            tx.markTablesUpdated(
                TableSet{CrdtDocumentStatements::documentIdKey(change.documentId)});
        }
        co_return Result<void>{};
    };
    co_return co_await ex.transaction<void>(std::move(body));
}

QCoro::Task<Result<void>> CrdtChangeLogDao::appendLocalChanges(DbExecutor &ex,
                                                               std::vector<ChangeEntry> changes,
                                                               std::optional<std::string> orgId)
{
    // Without changes no batch is run and no live query is woken.
    if (changes.empty())
        co_return Result<void>{};
    TableSet keys;
    // The lambda captures by reference, which holds because this coroutine's frame keeps the
    // changes, the organisation and the keys until the batch has been awaited.
    std::function<void(DbBatch &)> build = [&](DbBatch &batch) {
        keys = addLocalChanges(batch, changes, orgId);
    };
    auto done = co_await ex.batch(std::move(build));
    if (!done)
        co_return done;
    // Marked only after the batch succeeded, so that live queries do not rerun for rows that were
    // not written.
    if (!keys.empty())
        ex.markTablesUpdated(keys);
    co_return done;
}

TableSet CrdtChangeLogDao::addLocalChanges(DbBatch &batch, const std::vector<ChangeEntry> &changes,
                                           const std::optional<std::string> &orgId)
{
    // The newest stamp of each node: the clock advances once per write, not once per change.
    std::map<std::string, Hlc> newest;
    std::vector<std::string> documentIds;
    for (const auto &change : changes) {
        // For stamps 3, 5 and 4 of one node, the first is inserted, 5 replaces it and 4 is
        // dropped, leaving a single clock statement for that node.
        const auto [it, added] = newest.try_emplace(change.hlc.nodeId, change.hlc);
        if (!added && it->second.compareTo(change.hlc) < 0)
            it->second = change.hlc;
        // Keeps each document once, in the order of first appearance, so several changes of one
        // document cause one organisation update.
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
    // The log rows above went in as raw statements, so the table name has to be among the keys
    // handed back to the caller.
    TableSet keys{std::string{CrdtTables::changeLog().name}};
    if (orgId && !orgId->empty()) {
        // The organisation is not part of the document's state: only the queries of its id
        // hear of it.
        for (const auto &id : documentIds) {
            batch.customStatement("UPDATE documents SET org_id = ? WHERE id = ? AND org_id IS NULL",
                                  SqlArgs{*orgId, id});
            keys.insert(CrdtDocumentStatements::documentIdKey(id));
        }
    }
    return keys;
}

// Reads the stored stamp, compares it and writes only a newer one, so calling it again with the
// same stamp does nothing. It is a read followed by a write; appendChange runs it on its own
// transaction to keep both in one unit.
QCoro::Task<Result<void>> CrdtChangeLogDao::advanceLocalClock(DbExecutor &ex, Hlc hlc)
{
    std::string sql = "SELECT last_hlc FROM hlc_state WHERE node_id = ?";
    SqlArgs args{hlc.nodeId};
    auto rows = co_await ex.customSelect(std::move(sql), std::move(args));
    if (!rows)
        co_return rows.failure();
    if (!rows.value().empty()) {
        auto stored = readTextColumn(rows.value().front(), "last_hlc");
        if (!stored)
            co_return stored.failure();
        // A stored stamp that does not parse is reported instead of being overwritten, since it
        // cannot be shown to be older.
        auto parsed = Hlc::parse(stored.value());
        if (!parsed)
            co_return parsed.failure();
        if (parsed.value().compareTo(hlc) >= 0)
            co_return Result<void>{};
    }
    ColumnValues values{{"node_id", hlc.nodeId}, {"last_hlc", hlc.toString()}};
    std::vector<std::string_view> key{"node_id"};
    co_return co_await ex.upsert(CrdtTables::hlcState(), std::move(values), std::move(key));
}

// Takes the clock from two places, because a change can be logged without raising the stored
// clock: appendChange does so by default. The log may therefore hold a newer stamp than the clock
// table. Either source may be empty.
QCoro::Task<Result<std::optional<Hlc>>> CrdtChangeLogDao::loadLocalClockSeed(std::string nodeId)
{
    std::optional<Hlc> state;
    std::optional<Hlc> logMax;
    std::string stateSql = "SELECT last_hlc FROM hlc_state WHERE node_id = ?";
    SqlArgs stateArgs{nodeId};
    auto stateRows = co_await m_db.customSelect(std::move(stateSql), std::move(stateArgs));
    if (!stateRows)
        co_return stateRows.failure();
    if (!stateRows.value().empty()) {
        auto stored = readTextColumn(stateRows.value().front(), "last_hlc");
        if (!stored)
            co_return stored.failure();
        auto parsed = Hlc::parse(stored.value());
        if (!parsed)
            co_return parsed.failure();
        state = parsed.value();
    }
    // Quarantined rows count here as well. The greatest text is the newest stamp because the text
    // form has a fixed width.
    std::string maxSql = "SELECT MAX(hlc) AS max_hlc FROM change_log WHERE node_id = ?";
    SqlArgs maxArgs{nodeId};
    auto maxRows = co_await m_db.customSelect(std::move(maxSql), std::move(maxArgs));
    if (!maxRows)
        co_return maxRows.failure();
    // An aggregate without grouping gives exactly one row, so taking the first is valid; a node
    // without logged changes shows up as NULL in it.
    auto maxText = readOptionalTextColumn(maxRows.value().front(), "max_hlc");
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

QCoro::Task<Result<void>> CrdtChangeLogDao::reassignDocumentOrg(DbExecutor &ex,
                                                                std::string documentId,
                                                                std::optional<std::string> orgId)
{
    std::function<void(DbBatch &)> build = [documentId = std::move(documentId),
                                            orgId = std::move(orgId)](DbBatch &batch) {
        addOrgReassignment(batch, documentId, orgId);
    };
    co_return co_await ex.batch(std::move(build));
}

// Unlike the assignment made while appending, this replaces an organisation that is already set.
// Document and log rows must change together, because getChangesSince selects by the organisation
// of the log row, not of the document.
void CrdtChangeLogDao::addOrgReassignment(DbBatch &batch, const std::string &documentId,
                                          const std::optional<std::string> &orgId)
{
    batch.update(CrdtTables::document(), {{"org_id", optionalSqlText(orgId)}}, "id = ?",
                 SqlArgs{documentId});
    batch.update(CrdtTables::changeLog(), {{"org_id", optionalSqlText(orgId)}}, "document_id = ?",
                 SqlArgs{documentId});
}

QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
CrdtChangeLogDao::getChangesSince(DbExecutor &ex, std::map<std::string, Hlc> versionVector,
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
        // If the vector holds only node a at stamp 5 and the log has nodes a and b, the first half
        // gives all rows of b and the second the rows of a past 5. The walk over the nodes ends
        // with a NULL entry, which joins no row. The halves cannot overlap, as a node is either in
        // the vector or not.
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
    // The condition extends the WHERE clause of either query. The JSON text is one argument
    // although the query names it twice, so the organisation is the second value after a vector
    // and the first without one.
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
CrdtChangeLogDao::getChangesByKeys(DbExecutor &ex, std::vector<std::string> keys)
{
    std::vector<DbChangeLogEntry> result;
    for (const auto &key : distinctInOrder(keys)) {
        // The key is split at its first NUL: the stamp text stands before it, the document id
        // after it. A key that starts with NUL has no stamp and is skipped like one without NUL.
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
    // Rows were collected in the order of the keys, one query per key, so log id order has to be
    // restored here.
    std::sort(result.begin(), result.end(),
              [](const auto &a, const auto &b) { return a.id < b.id; });
    co_return result;
}

QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
CrdtChangeLogDao::localChangesBeyondSnapshot(DbExecutor &ex, std::optional<Hlc> frontier,
                                             std::string nodeId, std::string orgId)
{
    // The organisation must match exactly: rows without one are left out, whereas getChangesSince
    // includes them.
    std::string sql = "SELECT * FROM change_log WHERE org_id = ? AND node_id = ? AND "
                      "quarantined_at IS NULL";
    SqlArgs args{std::move(orgId), std::move(nodeId)};
    // The comparison is strict, so a change stamped exactly at the frontier counts as covered by
    // the snapshot.
    if (frontier) {
        // The fixed-width text form orders like the stamps themselves.
        sql += " AND hlc > ?";
        args.emplace_back(frontier->toString());
    }
    sql += " ORDER BY hlc, id";
    auto read = readChange();
    co_return co_await ex.select<DbChangeLogEntry>(std::move(sql), std::move(args), read);
}

QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
CrdtChangeLogDao::rebuildChanges(DbExecutor &ex, std::string documentId)
{
    // The document id goes in first, because the query builder appends the skipped reasons behind
    // it.
    SqlArgs args{std::move(documentId)};
    std::string sql = rebuildChangesSql(args);
    auto read = readChange();
    co_return co_await ex.select<DbChangeLogEntry>(std::move(sql), std::move(args), read);
}

Result<std::vector<DbChangeLogEntry>>
CrdtChangeLogDao::rebuildChangesOf(DbConnection &connection, const std::string &documentId)
{
    // Shares the query text and the row reader with rebuildChanges, so both give the same rows in
    // the same order. This one blocks instead of suspending and takes the connection directly.
    SqlArgs args{documentId};
    const std::string sql = rebuildChangesSql(args);
    return DbExecutor::readRows<DbChangeLogEntry>(connection.select(sql, args), readChange());
}

} // namespace zavro
