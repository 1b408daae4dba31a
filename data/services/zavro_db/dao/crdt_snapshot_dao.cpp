/*
 * Stores snapshot baselines of CRDT documents and reads them back. An installation begins a
 * generation, writes its documents under the id it got, raises the frontiers and finally marks the
 * generation ready. The reads of a document and of the latest generation accept ready generations
 * only, so they ignore a baseline until that last step. Conversions between records and columns go
 * through one field list per record, shared by the row struct and, where there is one, its
 * companion.
 */
#include "data/services/zavro_db/dao/crdt_snapshot_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/snapshot_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

/// The document's row in the newest ready generation that holds it; binds the id, then the
/// ready status.
constexpr const char *readySnapshotDocumentSql =
    "SELECT d.* FROM crdt_snapshot_documents d JOIN crdt_snapshot_generations g ON g.id = "
    "d.generation_id WHERE d.document_id = ? AND g.status = ? ORDER BY g.source_generation DESC, "
    "g.id DESC LIMIT 1";

// Built on the first call and kept for the process, so it does not depend on the order in which
// globals of different source files are initialised. The accessors below work the same way.
const TypedTable &generationTable()
{
    static const TypedTable typed(crdtSnapshotGenerationTable,
                                  "CrdtSnapshotGenerationTableCompanion");
    return typed;
}
const TypedTable &snapshotDocumentTable()
{
    static const TypedTable typed(crdtSnapshotDocumentTable, "CrdtSnapshotDocumentTableCompanion");
    return typed;
}
const TypedTable &frontierTable()
{
    static const TypedTable typed(crdtSnapshotFrontierTable, "CrdtSnapshotFrontierTableCompanion");
    return typed;
}
const TypedTable &consolidatedTable()
{
    // No companion: nothing of this system inserts or updates these rows.
    static const TypedTable typed(crdtConsolidatedChangeTable, "");
    return typed;
}

// One field list per record serves its JSON writer and reader.
const auto generationFields = [](auto &r, auto &v) {
    // Both parameters are generic: the same list visits the row struct and the companion, so a
    // member named here must exist under that name in both. A field left out here is missing from
    // every form built on the list.
    v.field("id", r.id)
        .field("orgScope", r.orgScope)
        .field("sourceGeneration", r.sourceGeneration)
        .field("frontier", r.frontier)
        .field("sha256", r.sha256)
        .field("stateBytes", r.stateBytes)
        .field("status", r.status)
        .field("createdAt", r.createdAt)
        .field("readyAt", r.readyAt);
};
const auto snapshotDocumentFields = [](auto &r, auto &v) {
    v.field("generationId", r.generationId)
        .field("documentId", r.documentId)
        .field("documentType", r.documentType)
        .field("crdtState", r.crdtState)
        .field("stateBytes", r.stateBytes);
};
const auto frontierFields = [](auto &r, auto &v) {
    v.field("orgScope", r.orgScope)
        .field("nodeId", r.nodeId)
        .field("hlc", r.hlc)
        .field("snapshotGeneration", r.snapshotGeneration);
};
// Used by the row struct alone, since these rows have no companion.
const auto consolidatedFields = [](auto &r, auto &v) {
    v.field("hlc", r.hlc)
        .field("documentId", r.documentId)
        .field("generationId", r.generationId)
        .field("consolidatedAt", r.consolidatedAt);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbCrdtSnapshotGeneration, generationFields)

Result<ColumnValues> CrdtSnapshotGenerationTableCompanion::toColumns() const
{
    return generationTable().columnsOf(*this, generationFields);
}
ZAVRO_ROW_RECORD_FORMS(DbCrdtSnapshotDocument, snapshotDocumentFields)

Result<ColumnValues> CrdtSnapshotDocumentTableCompanion::toColumns() const
{
    return snapshotDocumentTable().columnsOf(*this, snapshotDocumentFields);
}
ZAVRO_ROW_RECORD_FORMS(DbCrdtSnapshotFrontier, frontierFields)

Result<ColumnValues> CrdtSnapshotFrontierTableCompanion::toColumns() const
{
    return frontierTable().columnsOf(*this, frontierFields);
}
ZAVRO_ROW_RECORD_FORMS(DbCrdtConsolidatedChange, consolidatedFields)

const TableDescription &crdtSnapshotGenerationDescription()
{
    // Gives code outside this file, such as the eraser, the table's description without exposing
    // the typed table itself.
    return generationTable().description();
}
const TableDescription &crdtSnapshotDocumentDescription()
{
    return snapshotDocumentTable().description();
}
const TableDescription &crdtSnapshotFrontierDescription()
{
    return frontierTable().description();
}
const TableDescription &crdtConsolidatedChangeDescription()
{
    return consolidatedTable().description();
}

// Converts the frontier to text, inserts the row and returns the integer from the insert, which is
// the generationId that writeSnapshotBaseline and markSnapshotReady expect.
QCoro::Task<Result<std::int64_t>>
CrdtSnapshotDao::beginSnapshotGeneration(DbExecutor &ex, VersionVector frontier, std::string orgId,
                                         std::string sha256, std::int64_t sourceGeneration,
                                         std::int64_t stateBytes)
{
    // The slots for id, status, createdAt and readyAt stay unset. The "writing" status is
    // therefore not chosen here, and readyAt is first filled by markSnapshotReady.
    CrdtSnapshotGenerationTableCompanion record;
    record.orgScope = std::move(orgId);
    record.sourceGeneration = sourceGeneration;
    record.frontier = encodeVersionVector(frontier);
    record.sha256 = std::move(sha256);
    record.stateBytes = stateBytes;
    auto columns = record.toColumns();
    if (!columns)
        co_return columns.failure();
    co_return co_await ex.insert(generationTable().description(), std::move(columns).value());
}

// Writes the live documents first and the snapshot copies second, in two separate batches. A
// failure in the second part leaves the first written unless the caller's transaction is rolled
// back.
QCoro::Task<Result<void>>
CrdtSnapshotDao::writeSnapshotBaseline(DbExecutor &ex, std::vector<SnapshotRowBundle> bundles,
                                       std::int64_t generationId)
{
    if (bundles.empty())
        co_return Result<void>{};
    std::vector<DocumentRowBundle> rows;
    rows.reserve(bundles.size());
    // Copied, not moved: the second loop still needs document.id from the same bundle.
    for (const auto &bundle : bundles)
        rows.push_back(bundle.document);
    // The ingress call takes queued changes along with documents. A baseline has none, so an empty
    // list is passed.
    std::vector<QueuedChange> noChanges;
    auto written = co_await m_crdt.writeIngressBatch(ex, std::move(noChanges), std::move(rows));
    if (!written)
        co_return written;
    // All rows are converted before the batch starts, so one that cannot be converted stops the
    // call before any snapshot row is inserted.
    std::vector<ColumnValues> snapshotRows;
    snapshotRows.reserve(bundles.size());
    for (auto &bundle : bundles) {
        CrdtSnapshotDocumentTableCompanion record;
        record.generationId = generationId;
        record.documentId = bundle.document.id;
        record.documentType = bundle.documentType;
        // Has to come before the move on the next line, which leaves the text in an unspecified
        // state. The size counts bytes, not characters: {"a":"é"} has 9 characters but gives 10 in
        // UTF-8.
        record.stateBytes = static_cast<std::int64_t>(bundle.canonicalState.size());
        record.crdtState = std::move(bundle.canonicalState);
        auto columns = record.toColumns();
        if (!columns)
            co_return columns.failure();
        snapshotRows.push_back(std::move(columns).value());
    }
    // Moves the rows out of the captured vector, so it can do its work only once; a second run
    // would insert moved-from rows.
    std::function<void(DbBatch &)> build = [&snapshotRows](DbBatch &batch) {
        for (auto &row : snapshotRows)
            batch.insert(snapshotDocumentTable().description(), std::move(row));
    };
    // The batch runs `build` before its first suspension, so the capture outlives it.
    co_return co_await ex.batch(std::move(build));
}

QCoro::Task<Result<void>> CrdtSnapshotDao::persistSnapshotFrontier(DbExecutor &ex,
                                                                   std::string orgId,
                                                                   VersionVector frontier,
                                                                   std::int64_t sourceGeneration)
{
    // A lambda's captures live in the closure and not in the coroutine frame, so the closure must
    // stay alive until the body has finished. The captures own the organisation and the frontier,
    // so they do not depend on this method's parameters.
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [orgId = std::move(orgId), frontier = std::move(frontier),
         sourceGeneration](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        // Handles one node at a time: read, compare, write. Stored nodes that the given frontier
        // does not name are left untouched, and an empty frontier writes nothing and succeeds.
        for (const auto &[node, hlc] : frontier) {
            std::string sql =
                "SELECT * FROM crdt_snapshot_frontiers WHERE org_scope = ? AND node_id = ?";
            SqlArgs args{orgId, node};
            std::function<Result<DbCrdtSnapshotFrontier>(const SqlRow &)> read =
                &DbCrdtSnapshotFrontier::fromRow;
            auto stored = co_await tx.selectOptional<DbCrdtSnapshotFrontier>(std::move(sql),
                                                                             std::move(args), read);
            if (!stored)
                co_return stored.failure();
            // Stands as it is when the node has no stored row yet.
            Hlc keep = hlc;
            if (stored.value()) {
                // A stored stamp that cannot be parsed fails the whole call; it is not replaced by
                // the new one.
                auto storedHlc = Hlc::parse(stored.value()->hlc);
                if (!storedHlc)
                    co_return storedHlc.failure();
                // Keeps a frontier from moving backwards. With simplified stamps, stored 12
                // against given 9 keeps 12, while stored 9 against given 12 writes 12. The parsed
                // stamps are compared, not their text.
                if (storedHlc.value().compareTo(hlc) >= 0)
                    keep = storedHlc.value();
            }
            CrdtSnapshotFrontierTableCompanion record;
            record.orgScope = orgId;
            record.nodeId = node;
            record.hlc = keep.toString();
            // Set to the new generation even when the older row's later stamp was kept, so the two
            // columns need not stem from the same installation.
            record.snapshotGeneration = sourceGeneration;
            auto columns = record.toColumns();
            if (!columns)
                co_return columns.failure();
            // These columns identify the row to replace: one per organisation and node.
            std::vector<std::string_view> key{"org_scope", "node_id"};
            auto upserted = co_await tx.upsert(frontierTable().description(),
                                               std::move(columns).value(), std::move(key));
            if (!upserted)
                co_return upserted;
        }
        co_return Result<void>{};
    };
    co_return co_await ex.transaction<void>(std::move(body));
}

QCoro::Task<Result<void>> CrdtSnapshotDao::markSnapshotReady(DbExecutor &ex,
                                                             std::int64_t generationId)
{
    // Only status and readyAt are filled, so the update leaves the frontier, checksum and sizes
    // written at the start alone. This step belongs last, because it makes the baseline visible to
    // the ready-only reads.
    CrdtSnapshotGenerationTableCompanion record;
    record.status = std::string{snapshotReadyStatus};
    record.readyAt = std::optional<DbDateTime>{dbUtcNow()};
    auto columns = record.toColumns();
    if (!columns)
        co_return columns.failure();
    SqlArgs args{generationId};
    auto updated = co_await ex.update(generationTable().description(), std::move(columns).value(),
                                      "id = ?", std::move(args));
    if (!updated)
        co_return updated.failure();
    co_return Result<void>{};
}

// Looks at ready generations only: with 3 and 5 ready and 6 still being written, the result is 5.
QCoro::Task<Result<std::int64_t>> CrdtSnapshotDao::latestSnapshotGenerationForOrg(DbExecutor &ex,
                                                                                  std::string orgId)
{
    std::string sql = "SELECT source_generation FROM crdt_snapshot_generations WHERE org_scope = ? "
                      "AND status = ? ORDER BY source_generation DESC LIMIT 1";
    SqlArgs args{std::move(orgId), std::string{snapshotReadyStatus}};
    auto rows = co_await ex.customSelect(std::move(sql), std::move(args));
    if (!rows)
        co_return rows.failure();
    // No ready generation is a normal answer, not a failure.
    if (rows.value().empty())
        co_return std::int64_t{0};
    co_return readColumn<std::int64_t>(rows.value().front(), "source_generation", readSqlInteger);
}

QCoro::Task<Result<VersionVector>>
CrdtSnapshotDao::mergeSnapshotFrontier(DbExecutor &ex, VersionVector vector,
                                       std::optional<std::string> orgId)
{
    // Without an organisation the select covers the frontiers of all of them. Status plays no part
    // here, since frontiers are stored apart from the generations.
    auto [sql, args] = snapshotFrontierSelect(orgId);
    auto rows = co_await ex.customSelect(std::move(sql), std::move(args));
    if (!rows)
        co_return rows.failure();
    // Raises the by-value parameter in place, so the caller's own vector does not change. Rows
    // that cannot be applied fail the call.
    if (auto raised = raiseVersionVectorByRows(vector, rows.value(), "hlc"); !raised)
        co_return raised.failure();
    co_return VersionVector(vector);
}

// A higher source generation wins, and a tie goes to the higher id: for a document held by ready
// generations 7 and 9, both of source generation 4, the row of 9 is returned.
QCoro::Task<Result<std::optional<DbCrdtSnapshotDocument>>>
CrdtSnapshotDao::readySnapshotDocument(DbExecutor &ex, std::string documentId)
{
    SqlArgs args{std::move(documentId), std::string{snapshotReadyStatus}};
    std::function<Result<DbCrdtSnapshotDocument>(const SqlRow &)> read =
        &DbCrdtSnapshotDocument::fromRow;
    co_return co_await ex.selectOptional<DbCrdtSnapshotDocument>(readySnapshotDocumentSql,
                                                                 std::move(args), read);
}

// Shares its SQL with readySnapshotDocument, so both pick the same row; keep the order of the
// bound values alike in the two. It does not suspend and must run on the thread that owns the
// connection.
Result<std::optional<DbCrdtSnapshotDocument>>
CrdtSnapshotDao::readySnapshotDocumentOf(DbConnection &connection, const std::string &documentId)
{
    const auto rows = connection.select(readySnapshotDocumentSql,
                                        SqlArgs{documentId, std::string{snapshotReadyStatus}});
    // Not found is an empty optional inside a success; a row that is found but cannot be read is a
    // failure.
    if (rows.empty())
        return std::optional<DbCrdtSnapshotDocument>{};
    auto document = DbCrdtSnapshotDocument::fromRow(rows.front());
    if (!document)
        return document.failure();
    return std::optional<DbCrdtSnapshotDocument>{std::move(document).value()};
}

// Lists unfinished generations too, as there is no filter on status.
QCoro::Task<Result<std::vector<DbCrdtSnapshotGeneration>>>
CrdtSnapshotDao::generations(DbExecutor &ex)
{
    std::string sql = "SELECT * FROM crdt_snapshot_generations ORDER BY id";
    std::function<Result<DbCrdtSnapshotGeneration>(const SqlRow &)> read =
        &DbCrdtSnapshotGeneration::fromRow;
    co_return co_await ex.select<DbCrdtSnapshotGeneration>(std::move(sql), SqlArgs{}, read);
}

// The sort keeps the nodes of one organisation together and makes the order repeatable.
QCoro::Task<Result<std::vector<DbCrdtSnapshotFrontier>>> CrdtSnapshotDao::frontiers(DbExecutor &ex)
{
    std::string sql = "SELECT * FROM crdt_snapshot_frontiers ORDER BY org_scope, node_id";
    std::function<Result<DbCrdtSnapshotFrontier>(const SqlRow &)> read =
        &DbCrdtSnapshotFrontier::fromRow;
    co_return co_await ex.select<DbCrdtSnapshotFrontier>(std::move(sql), SqlArgs{}, read);
}

} // namespace zavro
