#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

struct TableDescription;
class DbConnection;
class DbExecutor;

/// One installed snapshot baseline of one organisation. `status` is "writing" only inside the
/// installation's transaction; a committed row is "ready".
struct DbCrdtSnapshotGeneration
{
    std::int64_t id = 0;
    std::string orgScope;
    std::int64_t sourceGeneration = 0;
    std::string frontier;
    std::string sha256;
    std::int64_t stateBytes = 0;
    std::string status;
    DbDateTime createdAt;
    std::optional<DbDateTime> readyAt;

    static Result<DbCrdtSnapshotGeneration> fromRow(const SqlRow &row);
    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    static Result<DbCrdtSnapshotGeneration> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbCrdtSnapshotGeneration &) const = default;
};

/// A document's canonical state exactly as a generation delivered it.
struct DbCrdtSnapshotDocument
{
    std::int64_t generationId = 0;
    std::string documentId;
    std::string documentType;
    std::string crdtState;
    std::int64_t stateBytes = 0;

    static Result<DbCrdtSnapshotDocument> fromRow(const SqlRow &row);
    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    static Result<DbCrdtSnapshotDocument> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbCrdtSnapshotDocument &) const = default;
};

/// Per organisation and node, the newest stamp of that node the installed snapshot covers.
struct DbCrdtSnapshotFrontier
{
    std::string orgScope;
    std::string nodeId;
    std::string hlc;
    std::int64_t snapshotGeneration = 0;

    static Result<DbCrdtSnapshotFrontier> fromRow(const SqlRow &row);
    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    static Result<DbCrdtSnapshotFrontier> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbCrdtSnapshotFrontier &) const = default;
};

/// A change recorded as consolidated into a generation; only the clear and the wipe touch these.
struct DbCrdtConsolidatedChange
{
    std::string hlc;
    std::string documentId;
    std::int64_t generationId = 0;
    DbDateTime consolidatedAt;

    static Result<DbCrdtConsolidatedChange> fromRow(const SqlRow &row);
    std::string toString() const;
    nlohmann::ordered_json toJson() const;
    static Result<DbCrdtConsolidatedChange> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbCrdtConsolidatedChange &) const = default;
};

struct CrdtSnapshotGenerationTableCompanion
{
    ColumnSlot<std::int64_t> id;
    ColumnSlot<std::string> orgScope;
    ColumnSlot<std::int64_t> sourceGeneration;
    ColumnSlot<std::string> frontier;
    ColumnSlot<std::string> sha256;
    ColumnSlot<std::int64_t> stateBytes;
    ColumnSlot<std::string> status;
    ColumnSlot<DbDateTime> createdAt;
    ColumnSlot<std::optional<DbDateTime>> readyAt;

    Result<ColumnValues> toColumns() const;
};

struct CrdtSnapshotDocumentTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::int64_t> generationId;
    ColumnSlot<std::string> documentId;
    ColumnSlot<std::string> documentType;
    ColumnSlot<std::string> crdtState;
    ColumnSlot<std::int64_t> stateBytes;

    Result<ColumnValues> toColumns() const;
};

struct CrdtSnapshotFrontierTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::string> orgScope;
    ColumnSlot<std::string> nodeId;
    ColumnSlot<std::string> hlc;
    ColumnSlot<std::int64_t> snapshotGeneration;

    Result<ColumnValues> toColumns() const;
};

const TableDescription &crdtSnapshotGenerationDescription();
const TableDescription &crdtSnapshotDocumentDescription();
const TableDescription &crdtSnapshotFrontierDescription();
const TableDescription &crdtConsolidatedChangeDescription();

/// What the installation writes per baseline document: its documents row with child rows, and
/// the canonical text the checksum covered.
struct SnapshotRowBundle
{
    std::string canonicalState;
    DocumentRowBundle document;
    std::string documentType;
};

/// The generation status of a finished installation.
inline constexpr const char *snapshotReadyStatus = "ready";

/// Access to the snapshot tables. Every operation runs on the executor it is given, so the
/// installation's steps join its one transaction. Main thread only.
class CrdtSnapshotDao
{
public:
    explicit CrdtSnapshotDao(CrdtDao &crdt) : m_crdt(crdt) {}

    /// Inserts a "writing" generation; the frontier is stored as node id → HLC text in its order.
    QCoro::Task<Result<std::int64_t>> beginSnapshotGeneration(DbExecutor &ex,
                                                              VersionVector frontier,
                                                              std::string orgId, std::string sha256,
                                                              std::int64_t sourceGeneration,
                                                              std::int64_t stateBytes);
    /// The documents rows in one ingress batch (a stored row of the id is overwritten), then the
    /// snapshot rows in a second batch. Nothing for an empty list.
    QCoro::Task<Result<void>> writeSnapshotBaseline(DbExecutor &ex,
                                                    std::vector<SnapshotRowBundle> bundles,
                                                    std::int64_t generationId);
    /// Raises each node's stored frontier of the organisation to the given stamp, in its own
    /// (nested) transaction; a stored later stamp stays.
    QCoro::Task<Result<void>> persistSnapshotFrontier(DbExecutor &ex, std::string orgId,
                                                      VersionVector frontier,
                                                      std::int64_t sourceGeneration);
    QCoro::Task<Result<void>> markSnapshotReady(DbExecutor &ex, std::int64_t generationId);
    /// The source generation of the newest ready generation of the organisation; 0 when none.
    QCoro::Task<Result<std::int64_t>> latestSnapshotGenerationForOrg(DbExecutor &ex,
                                                                     std::string orgId);
    /// `vector` raised, node by node, to the stored frontiers (of one organisation when given).
    QCoro::Task<Result<VersionVector>> mergeSnapshotFrontier(DbExecutor &ex, VersionVector vector,
                                                             std::optional<std::string> orgId);
    /// The document's state in the newest ready generation that holds it, or none.
    QCoro::Task<Result<std::optional<DbCrdtSnapshotDocument>>>
    readySnapshotDocument(DbExecutor &ex, std::string documentId);
    /// The same read on the database thread, for work that already runs there.
    static Result<std::optional<DbCrdtSnapshotDocument>>
    readySnapshotDocumentOf(DbConnection &connection, const std::string &documentId);

    QCoro::Task<Result<std::vector<DbCrdtSnapshotGeneration>>> generations(DbExecutor &ex);
    QCoro::Task<Result<std::vector<DbCrdtSnapshotFrontier>>> frontiers(DbExecutor &ex);

private:
    CrdtDao &m_crdt;
};

} // namespace zavro
