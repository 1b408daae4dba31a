/*
 * Rebuilds document rows from the change log, starting from the newest ready snapshot state when
 * one fits the row. `rebuildFrom` is the core: it applies the changes in the order given and
 * returns an empty optional when there is nothing to build from. Two functions run it inside an
 * executor's transaction, for one document or for all, and stop at the first failure. A third
 * works on a bare SQLite connection under a savepoint and leaves a row as stored when its rebuild
 * fails. `recoverUnreadableState` writes nothing: it tolerates unreadable operations, counts them
 * and returns a document, if it got one, with a note.
 */
#include "data/services/zavro_db/dao/crdt_document_rebuild.h"

#include "core/json/bounded_json.h"
#include "core/log/zavro_logger.h"
#include "crdt/document/document_limits.h"
#include "crdt/operations/apply_crdt_operation.h"
#include "data/services/zavro_db/dao/crdt_quarantine_dao.h"
#include "data/services/zavro_db/dao/crdt_snapshot_dao.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/documents/action/session_action_document.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/tactics/tactics_board_document.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>

namespace zavro {

namespace {

// Checks in steps so that the message names the change and tells broken text from JSON of the
// wrong shape: `[]` parses, but fails the object test. Only an object reaches `fromJson`, whose
// own failure is returned as it is.
Result<CrdtOperation> operationOf(const DbChangeLogEntry &row)
{
    const auto json = BoundedJson::parse(row.operation);
    if (!json)
        return Failure::decoding("Change " + std::to_string(row.id) +
                                 " has an operation that is not readable JSON: " +
                                 json.failure().message().value_or(""));
    if (!json->is_object())
        return Failure::decoding("Change " + std::to_string(row.id) +
                                 " has an operation that is not a JSON object.");
    return CrdtOperation::fromJson(*json);
}

/// The baseline's state as the starting point, when it is of this document.
std::optional<CrdtDocument> baselineDocument(const DbDocument &row,
                                             const std::optional<std::string> &state)
{
    // Each mismatch below gives an empty result and not a failure, because a baseline is only a
    // head start: without it the rebuild still has the log.
    if (!state)
        return std::nullopt;
    // A whole document state is parsed under its own limits, not the default ones `operationOf`
    // uses for a single operation.
    const auto json = BoundedJson::parse(*state, JsonLimits::documentState());
    if (!json || !json->is_object())
        return std::nullopt;
    // The id and type must match the row, since the changes are then applied to this document
    // under the row's id and type. The failure test comes first because `value()` may only be read
    // on success.
    auto document = CrdtDocument::fromJson(*json);
    if (!document || document.value().id != row.id || document.value().type != row.type)
        return std::nullopt;
    return std::move(document).value();
}

// Binds the arguments in list order, choosing the call by the type each variant holds. The choice
// has to be `if constexpr`: the lambda is compiled for each type, and `value.data()` would not
// compile for a number.
void bindAll(SQLite::Statement &statement, const SqlArgs &args)
{
    // SQLite numbers its parameters from 1, so the first argument goes to index 1.
    int index = 1;
    for (const auto &arg : args) {
        std::visit(
            [&](const auto &value) {
                using T = std::decay_t<decltype(value)>;
                // `bind` with only an index binds NULL.
                if constexpr (std::is_same_v<T, SqlNull>)
                    statement.bind(index);
                else if constexpr (std::is_same_v<T, SqlBlob>)
                    statement.bind(index, value.data(), static_cast<int>(value.size()));
                else
                    statement.bind(index, value);
            },
            arg);
        ++index;
    }
}

// Reads the full result into memory, so the statement is finished before the caller writes to the
// same tables. An SQL error surfaces as an exception from SQLiteCpp, not as a `Result`.
std::vector<SqlRow> selectRows(SQLite::Database &db, const std::string &sql,
                               const SqlArgs &args = {})
{
    SQLite::Statement statement(db, sql);
    bindAll(statement, args);
    // The rows share one list of column names through the pointer, so a large table does not carry
    // a copy per row.
    auto names = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < statement.getColumnCount(); ++i)
        names->push_back(statement.getColumnName(i));
    std::vector<SqlRow> rows;
    while (statement.executeStep()) {
        std::vector<SqlValue> values;
        values.reserve(names->size());
        for (int i = 0; i < statement.getColumnCount(); ++i) {
            const auto column = statement.getColumn(i);
            // The type is taken from the stored value, not from the column's declaration, so one
            // column can give different types in different rows. What is not null, integer, float
            // or blob is read as text.
            if (column.isNull())
                values.emplace_back(SqlNull{});
            else if (column.isInteger())
                values.emplace_back(column.getInt64());
            else if (column.isFloat())
                values.emplace_back(column.getDouble());
            else if (column.isBlob()) {
                // SQLite's pointer is only good until the statement steps on, so the bytes are
                // copied into the row's own blob.
                const auto *bytes = static_cast<const std::uint8_t *>(column.getBlob());
                values.emplace_back(SqlBlob(bytes, bytes + column.getBytes()));
            } else
                values.emplace_back(column.getString());
        }
        rows.emplace_back(names, std::move(values));
    }
    return rows;
}

// For statements that return no rows. Errors are thrown, and
// `rematerializeCrdtDocumentsOnConnection` catches them to undo its savepoint.
void execute(SQLite::Database &db, const std::string &sql, const SqlArgs &args)
{
    SQLite::Statement statement(db, sql);
    bindAll(statement, args);
    statement.exec();
}

// The write for a bare connection, where no executor is at hand for `CrdtDao::upsertDocument`. It
// runs several statements without a transaction of its own and relies on the caller's savepoint to
// keep them together.
void writeRow(SQLite::Database &db, const DocumentRowBundle &bundle, const DbDocument &stored)
{
    // The values are collected in the order of `bundle.document`, the same list the SQL is built
    // from, so each placeholder gets its own column's value.
    SqlArgs values;
    for (const auto &value : bundle.document)
        values.push_back(value.value);
    execute(db,
            CrdtDao::documentUpsertSql(bundle.document,
                                       CrdtDao::unchangedIndexedColumns(bundle, stored)),
            values);
    // Old tags and players go first, or dropped ones would stay: with stored tags a and b and
    // rebuilt tags b and c, inserting alone would leave a, b and c.
    execute(db, "DELETE FROM document_tags WHERE document_id = ?", {bundle.id});
    execute(db, "DELETE FROM document_players WHERE document_id = ?", {bundle.id});
    for (const auto &tag : bundle.tags)
        execute(db, "INSERT OR REPLACE INTO document_tags (document_id, tag) VALUES (?, ?)",
                {bundle.id, tag});
    for (const auto &player : bundle.rosterSlotIds)
        execute(db,
                "INSERT OR REPLACE INTO document_players (document_id, player_id) VALUES (?, ?)",
                {bundle.id, player});
}

// `groupChanges` keeps the row order, so this sort is what puts each document's changes in clock
// order, with the row id deciding between equal clocks.
constexpr const char *allChangesSql = "SELECT * FROM change_log ORDER BY document_id, hlc, id";
// Oldest generation first: `baselineStates` lets a later row replace an earlier one, so the sort
// direction decides which baseline wins.
constexpr const char *readyBaselineSql =
    "SELECT d.document_id AS document_id, d.crdt_state AS crdt_state FROM "
    "crdt_snapshot_documents d JOIN crdt_snapshot_generations g ON g.id = d.generation_id "
    "WHERE g.status = 'ready' ORDER BY g.source_generation, g.id";

// Being quarantined is not enough to be left out: an entry whose reason is not in
// `rebuildSkippedReasons` is still applied.
bool isSkippedByRebuilds(const DbChangeLogEntry &entry)
{
    return entry.quarantineReason &&
           std::find(rebuildSkippedReasons.begin(), rebuildSkippedReasons.end(),
                     *entry.quarantineReason) != rebuildSkippedReasons.end();
}

/// Groups the log rows by document, leaving out those no rebuild applies.
Result<std::map<std::string, std::vector<DbChangeLogEntry>, std::less<>>>
groupChanges(const std::vector<SqlRow> &rows)
{
    std::map<std::string, std::vector<DbChangeLogEntry>, std::less<>> groups;
    for (const auto &row : rows) {
        // One log row that does not decode fails the grouping for all documents, even if that row
        // would have been skipped.
        auto entry = DbChangeLogEntry::fromRow(row);
        if (!entry)
            return entry.failure();
        if (isSkippedByRebuilds(entry.value()))
            continue;
        // The id is copied out first because the entry itself is moved into the group in the next
        // statement.
        std::string id = entry.value().documentId;
        groups[std::move(id)].push_back(std::move(entry).value());
    }
    return groups;
}

/// The newest ready baseline state per document id.
Result<std::map<std::string, std::string, std::less<>>>
baselineStates(const std::vector<SqlRow> &rows)
{
    std::map<std::string, std::string, std::less<>> states;
    for (const auto &row : rows) {
        auto id = readColumn<std::string>(row, "document_id", readSqlText);
        auto state = readColumn<std::string>(row, "crdt_state", readSqlText);
        if (!id)
            return id.failure();
        if (!state)
            return state.failure();
        // Overwrites on purpose: if a document appears in generations 3 and 7, the row of 7 comes
        // later and its state remains. A plain `insert` would keep 3.
        states.insert_or_assign(std::move(id).value(), std::move(state).value());
    }
    return states;
}

template <typename Map> std::optional<std::string> lookup(const Map &map, const std::string &key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

const ZavroLogger &upgradeLogger()
{
    static const ZavroLogger logger{"CrdtDocumentRebuild"};
    return logger;
}

} // namespace

// Decides whether `rebuildFrom` takes the parent id and parent map from the row. For other types
// both are left empty, even if the row has values there.
bool isChildDocumentType(std::string_view type)
{
    return type == SceneKeys::type || type == SessionActionKeys::type ||
           type == TacticsBoardKeys::type;
}

namespace {

/// `rebuildDocument`; with `unreadable`, a row whose operation does not read is counted there and
/// left out instead of failing the rebuild.
Result<std::optional<CrdtDocument>> rebuildFrom(const DbDocument &row,
                                                const std::vector<DbChangeLogEntry> &changes,
                                                const std::optional<std::string> &baselineState,
                                                std::size_t *unreadable)
{
    // An unusable baseline counts as none from here on, so a document with no changes and a
    // mismatched baseline ends as "nothing to rebuild", not as a failure.
    auto baseline = baselineDocument(row, baselineState);
    if (changes.empty() && !baseline)
        return std::optional<CrdtDocument>{};
    // Rows left out because they do not read are no more to rebuild from than no rows.
    const bool fromBaseline = baseline.has_value();
    std::size_t applied = 0;
    // Needed even when a baseline supplies the document, because each change entry below carries
    // this creation clock. A row whose clock does not parse therefore fails the rebuild.
    auto created = Hlc::parse(row.createdHlc);
    if (!created)
        return created.failure();
    const bool child = isChildDocumentType(row.type);
    CrdtMeta meta;
    meta.createdAt = created.value();
    meta.updatedAt = Hlc{};
    meta.entityId = row.entityId;
    meta.ownerId = row.ownerId.value_or("");
    meta.parentDocumentId = child ? row.parentId : std::nullopt;
    meta.parentMap = child ? row.parentMap : std::nullopt;
    // With a baseline, the document keeps the baseline's own metadata, and `meta` only feeds the
    // change entries. Without one, the document starts empty with `meta`.
    CrdtDocument document = baseline ? std::move(*baseline) : CrdtDocument(row.id, meta, row.type);
    for (const auto &change : changes) {
        // A change of another type fails the rebuild even when `unreadable` is given, and so does
        // a clock that does not parse. Only an operation that cannot be read is tolerated.
        if (change.documentType != row.type)
            return Failure::decoding("Change " + std::to_string(change.id) + " has type " +
                                     change.documentType + ", expected " + row.type + " for " +
                                     row.id + ".");
        auto hlc = Hlc::parse(change.hlc);
        if (!hlc)
            return hlc.failure();
        auto operation = operationOf(change);
        if (!operation && unreadable) {
            ++*unreadable;
            continue;
        }
        if (!operation)
            return operation.failure();
        // Only the clock and the operation come from the logged change. Creation time, owner,
        // entity and parent are the row's, so they are the same in each entry.
        const ChangeEntry entry{.hlc = std::move(hlc).value(),
                                .createdAt = meta.createdAt,
                                .ownerId = meta.ownerId,
                                .documentId = row.id,
                                .documentType = row.type,
                                .operation = std::move(operation).value(),
                                .entityId = meta.entityId,
                                .parentDocumentId = meta.parentDocumentId,
                                .parentMap = meta.parentMap};
        auto done = applyCrdtOperationInPlace(document, entry);
        if (!done)
            return done.failure();
        ++applied;
    }
    // Three changes that are all unreadable, with no baseline, leave `applied` at 0 and give an
    // empty result, so that no blank document passes for a rebuilt one. With a baseline, the
    // baseline itself is returned.
    if (applied == 0 && !fromBaseline)
        return std::optional<CrdtDocument>{};
    return std::optional<CrdtDocument>{std::move(document)};
}

} // namespace

// The strict form: the null counter makes the first unreadable operation fail the rebuild.
Result<std::optional<CrdtDocument>> rebuildDocument(const DbDocument &row,
                                                    const std::vector<DbChangeLogEntry> &changes,
                                                    const std::optional<std::string> &baselineState)
{
    return rebuildFrom(row, changes, baselineState, nullptr);
}

// Has three outcomes: a failure, an empty optional when there is nothing to build from, or a row
// ready to write. The organisation is taken over from the stored row, since `documentRow` would
// otherwise default it to none.
Result<std::optional<DocumentRowBundle>>
rematerializeDocument(const DbDocument &row, const std::vector<DbChangeLogEntry> &changes,
                      const std::optional<std::string> &baselineState)
{
    auto document = rebuildDocument(row, changes, baselineState);
    if (!document)
        return document.failure();
    if (!document.value())
        return std::optional<DocumentRowBundle>{};
    auto bundle = CrdtDao::documentRow(*document.value(), row.orgId);
    if (!bundle)
        return bundle.failure();
    return std::optional<DocumentRowBundle>{std::move(bundle).value()};
}

// Returns a failure only when the database reads fail. If the rebuild itself fails or finds
// nothing, the result is a success with a note and no document, so the caller's write can go ahead
// and replace the state.
Result<UnreadableStateRecovery> recoverUnreadableState(DbConnection &connection,
                                                       const std::string &documentId,
                                                       const Failure &unreadable)
{
    const std::string stated = "Stored state of document " + documentId + " is unreadable (" +
                               unreadable.messageOrKind() + "); ";
    const std::string replaced = ", so this write replaces it";
    UnreadableStateRecovery recovery;
    auto row = CrdtDao::documentRowOf(connection, documentId);
    if (!row)
        return row.failure();
    if (!row.value()) {
        recovery.note = stated + "its row is gone" + replaced;
        return recovery;
    }
    auto changes = CrdtDao::rebuildChangesOf(connection, documentId);
    if (!changes)
        return changes.failure();
    auto baseline = CrdtSnapshotDao::readySnapshotDocumentOf(connection, documentId);
    if (!baseline)
        return baseline.failure();
    std::optional<std::string> baselineState;
    if (baseline.value())
        baselineState = std::move(baseline.value()->crdtState);
    std::size_t skipped = 0;
    auto rebuilt = rebuildFrom(*row.value(), changes.value(), baselineState, &skipped);
    // With 10 logged changes of which 2 cannot be read, this gives "8 of its 10 logged changes".
    const std::string counted = std::to_string(changes.value().size() - skipped) + " of its " +
                                std::to_string(changes.value().size()) + " logged changes";
    // A rebuilt document the writers would refuse would only make the write fail in its turn.
    if (rebuilt && rebuilt.value())
        if (auto withinLimits = checkDocumentLimits(*rebuilt.value()); !withinLimits)
            rebuilt = withinLimits.failure();
    // Covers a failed rebuild as well as a rebuilt document that went past the limits just above;
    // both end in the same note.
    if (!rebuilt) {
        recovery.note = stated + "its rebuild from " + counted + " failed (" +
                        rebuilt.failure().messageOrKind() + ")" + replaced;
        return recovery;
    }
    if (!rebuilt.value()) {
        recovery.note = stated + "nothing readable to rebuild it from" + replaced;
        return recovery;
    }
    recovery.document = std::move(*rebuilt.value());
    recovery.note = stated + "rebuilt from " + counted + (baselineState ? " and its baseline" : "");
    return recovery;
}

// Yields true only when a row was written. A missing row, or nothing to rebuild from, is a success
// with false.
QCoro::Task<Result<bool>> rematerializeCrdtDocumentFromChangeLog(CrdtDao &dao, DbExecutor &ex,
                                                                 std::string documentId)
{
    // The transaction body returns no value, so the outcome travels in this shared flag, which the
    // lambda and this coroutine both hold.
    auto rebuilt = std::make_shared<bool>(false);
    // The lambda is a coroutine that reaches its captures through the closure object, so `body`
    // has to stay alive until its task has finished.
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [&dao, documentId = std::move(documentId),
         rebuilt](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        // The reads and the write all go through `tx`, so the row, the log and the baseline belong
        // to the same transaction as the write.
        auto row = co_await dao.getDocument(tx, documentId);
        if (!row)
            co_return row.failure();
        if (!row.value())
            co_return Result<void>{};
        auto changes = co_await dao.rebuildChanges(tx, documentId);
        if (!changes)
            co_return changes.failure();
        CrdtSnapshotDao snapshots(dao);
        auto baseline = co_await snapshots.readySnapshotDocument(tx, documentId);
        if (!baseline)
            co_return baseline.failure();
        std::optional<std::string> state;
        if (baseline.value())
            state = baseline.value()->crdtState;
        auto bundle = rematerializeDocument(*row.value(), changes.value(), state);
        if (!bundle)
            co_return bundle.failure();
        if (!bundle.value())
            co_return Result<void>{};
        // The stored row is in hand: the write reads nothing and keeps unchanged index entries.
        auto written = co_await dao.upsertDocument(tx, std::move(*bundle.value()), &*row.value());
        if (!written)
            co_return written;
        *rebuilt = true;
        co_return Result<void>{};
    };
    auto done = co_await ex.transaction<void>(std::move(body));
    if (!done)
        co_return done.failure();
    co_return bool(*rebuilt);
}

// Returns how many rows were rewritten, not how many exist. Unlike the version on a bare
// connection, one document that fails to rebuild ends the run with that failure.
QCoro::Task<Result<std::int64_t>> rematerializeCrdtDocumentsFromChangeLog(CrdtDao &dao,
                                                                          DbExecutor &ex)
{
    auto count = std::make_shared<std::int64_t>(0);
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [&dao, count](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        auto rows = co_await dao.getAllDocuments(tx);
        if (!rows)
            co_return rows.failure();
        if (rows.value().empty())
            co_return Result<void>{};
        // The log and the baselines are each read with one query and matched by id in memory, in
        // place of two queries per document.
        auto logRows = co_await tx.customSelect(allChangesSql);
        if (!logRows)
            co_return logRows.failure();
        auto groups = groupChanges(logRows.value());
        if (!groups)
            co_return groups.failure();
        auto baselineRows = co_await tx.customSelect(readyBaselineSql);
        if (!baselineRows)
            co_return baselineRows.failure();
        auto baselines = baselineStates(baselineRows.value());
        if (!baselines)
            co_return baselines.failure();
        // A named empty list lets the conditional below yield a reference on both sides; a
        // temporary there would force a copy of each document's changes.
        static const std::vector<DbChangeLogEntry> none;
        for (const auto &row : rows.value()) {
            const auto group = groups.value().find(row.id);
            auto bundle =
                rematerializeDocument(row, group == groups.value().end() ? none : group->second,
                                      lookup(baselines.value(), row.id));
            if (!bundle)
                co_return bundle.failure();
            // Neither log nor baseline has anything for this row, so it stays as stored and is not
            // counted.
            if (!bundle.value())
                continue;
            auto written = co_await dao.upsertDocument(tx, std::move(*bundle.value()), &row);
            if (!written)
                co_return written;
            ++*count;
        }
        co_return Result<void>{};
    };
    auto done = co_await ex.transaction<void>(std::move(body));
    if (!done)
        co_return done.failure();
    co_return std::int64_t(*count);
}

// Works without an executor, on a connection whose caller may already have a transaction open: a
// savepoint can nest inside one, where `BEGIN` would fail. The function either releases the
// savepoint or undoes it before it returns or throws.
Result<std::int64_t> rematerializeCrdtDocumentsOnConnection(SQLite::Database &db)
{
    db.exec("SAVEPOINT zavro_document_rebuild");
    // `ROLLBACK TO` reverts the changes but leaves the savepoint open, so the `RELEASE` after it
    // is needed to close it.
    const auto undo = [&db] {
        db.exec("ROLLBACK TO zavro_document_rebuild");
        db.exec("RELEASE zavro_document_rebuild");
    };
    try {
        std::int64_t count = 0;
        const auto documentRows = selectRows(db, "SELECT * FROM documents");
        if (!documentRows.empty()) {
            auto groups = groupChanges(selectRows(db, allChangesSql));
            if (!groups) {
                undo();
                return groups.failure();
            }
            std::map<std::string, std::string, std::less<>> baselines;
            // Preparing the baseline query throws if either table is missing, so a database
            // without them is rebuilt from the log alone.
            if (hasTable(db, "crdt_snapshot_documents") &&
                hasTable(db, "crdt_snapshot_generations")) {
                auto states = baselineStates(selectRows(db, readyBaselineSql));
                if (!states) {
                    undo();
                    return states.failure();
                }
                baselines = std::move(states).value();
            }
            static const std::vector<DbChangeLogEntry> none;
            for (const auto &sqlRow : documentRows) {
                // A stored row that does not decode undoes the whole run, unlike a failed rebuild
                // further down, because then there is no valid row to fall back on.
                auto row = DbDocument::fromRow(sqlRow);
                if (!row) {
                    undo();
                    return row.failure();
                }
                const auto group = groups.value().find(row.value().id);
                auto bundle = rematerializeDocument(
                    row.value(), group == groups.value().end() ? none : group->second,
                    lookup(baselines, row.value().id));
                // The stored row is a merged state in its own right. A log this program cannot
                // apply leaves it as it is, instead of leaving the file unopenable at every start.
                if (!bundle) {
                    upgradeLogger().warning(
                        "Document " + row.value().id +
                        " keeps its stored state: " + bundle.failure().messageOrKind());
                    continue;
                }
                if (!bundle.value())
                    continue;
                writeRow(db, *bundle.value(), row.value());
                ++count;
            }
        }
        // Keeps the rows written so far. If the savepoint was nested in a transaction, they become
        // lasting only when that transaction commits.
        db.exec("RELEASE zavro_document_rebuild");
        return count;
    } catch (...) {
        // Takes back the partial writes before passing the same exception on, so the caller does
        // not get the connection with this savepoint still open.
        undo();
        throw;
    }
}

} // namespace zavro
