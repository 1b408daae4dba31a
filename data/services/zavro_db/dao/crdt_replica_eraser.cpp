/*
 * Deletes stored replica rows, either those of one organisation or those of the whole store. For
 * one organisation the ids of its documents and generations are read first, then the rows that
 * refer to those ids are deleted, then the rows the ids belong to. Tables that carry the
 * organisation in a column of their own are cleared directly by that column. The steps run one
 * after another and the first failure ends the run, so earlier deletes have already been carried
 * out when an error comes back.
 */
#include "data/services/zavro_db/dao/crdt_replica_eraser.h"

#include "data/services/zavro_db/dao/crdt_records.h"
#include "data/services/zavro_db/dao/crdt_snapshot_dao.h"
#include "data/services/zavro_db/dao/crdt_tables.h"

#include <array>
#include <functional>

namespace zavro {

namespace {

// Returns the first column of every row as SQL values, ready to be bound again without conversion;
// text document ids and integer generation ids take the same path. The statement must select at
// least one column, and no matching rows give an empty list, not a failure.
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
    // At 500 ids per statement, 1200 ids need at least three statements. An empty list runs none
    // and succeeds.
    for (auto &chunk : chunkSqlArgs(ids, 0, documentIdChunk)) {
        // The placeholders come from the same chunk that is bound below, and their number has to
        // match the number of bound values.
        std::string where = std::string{column} + " IN (" + padSqlList(chunk) + ")";
        auto deleted = co_await ex.deleteWhere(table, std::move(where), chunk);
        // Chunks before the failing one are already deleted at this point; only a transaction
        // around the call can bring them back.
        if (!deleted)
            co_return deleted.failure();
    }
    co_return Result<void>{};
}

// For tables that hold the organisation themselves. One value is bound however many rows match, so
// no chunking is needed. In SQL a NULL column never equals the bound value, which is why rows
// without an organisation survive.
QCoro::Task<Result<void>> deleteWhereOrg(DbExecutor &ex, const TableDescription &table,
                                         const char *column, std::string orgId)
{
    SqlArgs args{std::move(orgId)};
    auto deleted = co_await ex.deleteWhere(table, std::string{column} + " = ?", std::move(args));
    if (!deleted)
        co_return deleted.failure();
    co_return Result<void>{};
}

constexpr const char *documentIdColumn = "document_id";
constexpr const char *idColumn = "id";
// The change log and the peers name their organisation in org_id, while holes, generations and
// frontiers use org_scope; each call has to pass the one its table has.
constexpr const char *orgIdColumn = "org_id";
constexpr const char *orgScopeColumn = "org_scope";
constexpr const char *generationIdColumn = "generation_id";
constexpr const char *orgDocumentIdsSql = "SELECT id FROM documents WHERE org_id = ?";
constexpr const char *orgGenerationIdsSql =
    "SELECT id FROM crdt_snapshot_generations WHERE org_scope = ?";

} // namespace

QCoro::Task<Result<void>> CrdtReplicaEraser::clearReplicaForOrg(DbExecutor &ex, std::string orgId)
{
    // Named arguments: GCC 12 cannot place an initializer list of a co_await expression in the
    // coroutine frame.
    SqlArgs orgArgs{orgId};
    // These ids must be read before the documents go: tags and players are found through
    // document_id, and the documents rows are what link those ids to the organisation.
    auto documentIds = co_await selectIds(ex, orgDocumentIdsSql, orgArgs);
    if (!documentIds)
        co_return documentIds.failure();
    if (!documentIds.value().empty()) {
        auto tags = co_await deleteByIds(ex, CrdtTables::documentTag(), documentIdColumn,
                                         documentIds.value());
        if (!tags)
            co_return tags;
        auto players = co_await deleteByIds(ex, CrdtTables::documentPlayer(), documentIdColumn,
                                            documentIds.value());
        if (!players)
            co_return players;
        // The documents go after their tags and players, so at no step does a child row refer to a
        // document this method has already deleted.
        auto rows = co_await deleteByIds(ex, CrdtTables::document(), idColumn, documentIds.value());
        if (!rows)
            co_return rows;
    }
    // This and the next two deletes do not depend on the ids above, so they also run for an
    // organisation that has no documents.
    auto changes = co_await deleteWhereOrg(ex, CrdtTables::changeLog(), orgIdColumn, orgId);
    if (!changes)
        co_return changes;
    auto holes = co_await deleteWhereOrg(ex, CrdtTables::syncHole(), orgScopeColumn, orgId);
    if (!holes)
        co_return holes;
    auto peers = co_await deleteWhereOrg(ex, CrdtTables::syncPeer(), orgIdColumn, orgId);
    if (!peers)
        co_return peers;
    // Same pattern as for the documents: snapshot documents and consolidated changes are reached
    // only through generation_id, so the ids are collected before the generations are deleted.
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
    // Frontiers are kept per organisation and node, not per generation id, so they are cleared
    // even when no generation was found.
    co_return co_await deleteWhereOrg(ex, crdtSnapshotFrontierDescription(), orgScopeColumn, orgId);
}

QCoro::Task<Result<void>> CrdtReplicaEraser::wipeAll(DbExecutor &ex)
{
    std::function<void(DbBatch &)> build = [](DbBatch &batch) {
        // Dependent tables stand before the ones they refer to; keep that order when adding one.
        // The size is written out, so it must change with the list: too small does not compile,
        // too large leaves null pointers that the loop would dereference. The clock state is kept
        // by its absence here.
        const std::array<const TableDescription *, 10> tables{
            &CrdtTables::documentTag(),
            &CrdtTables::documentPlayer(),
            &CrdtTables::document(),
            &CrdtTables::changeLog(),
            &CrdtTables::syncHole(),
            &CrdtTables::syncPeer(),
            &crdtConsolidatedChangeDescription(),
            &crdtSnapshotDocumentDescription(),
            &crdtSnapshotGenerationDescription(),
            &crdtSnapshotFrontierDescription(),
        };
        // No condition is given, so every row of the table goes, including rows that belong to no
        // organisation.
        for (const TableDescription *table : tables)
            batch.deleteWhere(*table, {});
    };
    co_return co_await ex.batch(std::move(build));
}

} // namespace zavro
