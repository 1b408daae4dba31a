#include "data/services/zavro_db/dao/crdt_ingress_batch_writer.h"

#include "data/services/zavro_db/dao/crdt_change_log_dao.h"
#include "data/services/zavro_db/dao/crdt_document_row_dao.h"
#include "data/services/zavro_db/dao/crdt_document_statements.h"
#include "data/services/zavro_db/dao/crdt_tables.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace zavro {

namespace {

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
            batch.deleteWhere(CrdtTables::syncHole(),
                              "remote_peer_id = ? AND org_scope = ? AND (hlc, document_id) IN "
                              "(VALUES " +
                                  rows + ")",
                              std::move(args));
        }
}

/// Rows per change-log insert: 128 rows of the at most six columns of a change bind 768 variables.
} // namespace

CrdtIngressBatchWriter::OrgAssignments
CrdtIngressBatchWriter::orgAssignmentsOf(const std::vector<QueuedChange> &changes)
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

void CrdtIngressBatchWriter::addIngressStatements(DbBatch &batch,
                                                  const std::vector<QueuedChange> &changes,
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
        auto unchanged = isStored
                             ? CrdtDocumentStatements::unchangedIndexedColumns(row, *stored->second)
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
                   known.stored == isStored && sameColumnNames(*known.columns, row.document);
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
                isStored ? CrdtDocumentStatements::documentUpdateSql(row.document, unchanged, kept)
                         : std::string{};
            const bool updates = !update.empty();
            std::vector<bool> bound;
            if (updates)
                for (const auto &value : row.document)
                    bound.push_back(value.column != "id" &&
                                    std::find(unchanged.begin(), unchanged.end(), value.column) ==
                                        unchanged.end());
            auto sql = std::make_shared<const std::string>(
                updates ? std::move(update)
                        : CrdtDocumentStatements::documentUpsertSql(row.document, unchanged, kept));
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
    for (auto &chunk : chunkSqlArgs(textSqlArgs(ids), 0, documentIdChunk)) {
        const std::string where = "document_id IN (" + padSqlList(chunk) + ")";
        batch.deleteWhere(CrdtTables::documentTag(), where, chunk);
        batch.deleteWhere(CrdtTables::documentPlayer(), where, chunk);
    }
    for (const auto &row : rows)
        for (const auto &tag : row.tags)
            batch.insert(CrdtTables::documentTag(), {{"document_id", row.id}, {"tag", tag}},
                         InsertMode::InsertOrReplace);
    for (const auto &row : rows)
        for (const auto &player : row.rosterSlotIds)
            batch.insert(CrdtTables::documentPlayer(),
                         {{"document_id", row.id}, {"player_id", player}},
                         InsertMode::InsertOrReplace);
    std::vector<ColumnValues> logRows;
    logRows.reserve(changes.size());
    for (const auto &queued : changes)
        logRows.push_back(CrdtChangeLogDao::changeLogCompanion(queued.entry, queued.orgId));
    CrdtChangeLogDao::addChangeLogRows(batch, std::move(logRows));
    for (const auto &[org, listedIds] : assignments) {
        std::vector<std::string> docIds;
        for (const auto &id : listedIds)
            if (!assignedInRow.contains(id))
                docIds.push_back(id);
        for (auto &chunk : chunkSqlArgs(textSqlArgs(docIds), 1, documentIdChunk + 1)) {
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

QCoro::Task<Result<void>> CrdtIngressBatchWriter::writeIngressBatch(
    DbExecutor &ex, std::vector<QueuedChange> changes, std::vector<DocumentRowBundle> rows,
    std::vector<ResolvedSyncHole> holes, KnownPlacements known)
{
    if (changes.empty() && rows.empty() && holes.empty())
        co_return Result<void>{};
    const auto assignments = orgAssignmentsOf(changes);
    KnownPlacements placements;
    auto keys = co_await CrdtDocumentRowDao::documentKeys(ex, rows, known, &placements);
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

void CrdtIngressBatchWriter::addIngressKeys(TableSet &keys,
                                            const std::vector<QueuedChange> &changes,
                                            const OrgAssignments &assignments)
{
    for (const auto &[org, docIds] : assignments)
        for (const auto &id : docIds)
            keys.insert(CrdtDocumentStatements::documentIdKey(id));
    if (!changes.empty())
        keys.insert(std::string{CrdtTables::changeLog().name});
}

std::optional<PreparedIngressBatch> CrdtIngressBatchWriter::prepareIngressBatch(
    const std::vector<QueuedChange> &changes, std::vector<DocumentRowBundle> &rows,
    const std::vector<ResolvedSyncHole> &holes, const KnownPlacements &known)
{
    if (changes.empty() && rows.empty() && holes.empty())
        return std::nullopt;
    PreparedIngressBatch prepared;
    KnownPlacements placements;
    // A row whose stored placement must be read is built by the write itself.
    if (!CrdtDocumentStatements::knownDocumentKeys(rows, known, prepared.keys, &placements,
                                                   nullptr))
        return std::nullopt;
    const auto assignments = orgAssignmentsOf(changes);
    addIngressKeys(prepared.keys, changes, assignments);
    addIngressStatements(prepared.batch, changes, rows, holes, placements, assignments);
    return prepared;
}

QCoro::Task<Result<void>>
CrdtIngressBatchWriter::writePreparedIngressBatch(DbExecutor &ex, PreparedIngressBatch prepared)
{
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    auto sent = ex.batch(std::move(prepared.batch));
    auto done = co_await std::move(sent);
    if (done)
        ex.markTablesUpdated(prepared.keys);
    co_return done;
}

} // namespace zavro
