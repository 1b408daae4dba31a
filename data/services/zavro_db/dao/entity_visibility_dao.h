#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace zavro {

class DbExecutor;
class ZavroDb;

const TableDescription &entityVisibilityTableDescription();
const TableDescription &knownRecordersTableDescription();

/// This device's decision whether an entity shows up.
struct DbEntityVisibility
{
    std::string entityId;
    /// "visible" or "hidden"; any other word reads as visible.
    std::string status;
    DbDateTime firstSeenAt;
    DbDateTime decidedAt;
    std::optional<std::string> firstSeenViaRecorderId;
    std::string displayNameCache;

    bool isHidden() const { return status == "hidden"; }
    static Result<DbEntityVisibility> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbEntityVisibility> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbEntityVisibility &) const = default;
};

struct EntityVisibilityTableCompanion
{
    ColumnSlot<std::string> entityId;
    ColumnSlot<std::string> status;
    ColumnSlot<DbDateTime> firstSeenAt;
    ColumnSlot<DbDateTime> decidedAt;
    ColumnSlot<std::optional<std::string>> firstSeenViaRecorderId;
    ColumnSlot<std::string> displayNameCache;

    Result<ColumnValues> toColumns() const;
};

/// A recorder box this device has connected to.
struct DbKnownRecorder
{
    std::string recorderId;
    DbDateTime firstConnectedAt;
    DbDateTime lastConnectedAt;
    std::string displayName;
    /// Compact JSON array of the entity ids the box offered at the latest connect.
    std::string lastSeenEntityIdsJson;

    static Result<DbKnownRecorder> fromRow(const SqlRow &row);
    std::string toString() const;
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbKnownRecorder> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbKnownRecorder &) const = default;
};

struct KnownRecordersTableCompanion
{
    ColumnSlot<std::string> recorderId;
    ColumnSlot<DbDateTime> firstConnectedAt;
    ColumnSlot<DbDateTime> lastConnectedAt;
    ColumnSlot<std::string> displayName;
    ColumnSlot<std::string> lastSeenEntityIdsJson;

    Result<ColumnValues> toColumns() const;
};

/// Access object of `entity_visibility_v1` and `known_recorders_v1`. Main thread only.
class EntityVisibilityDao
{
public:
    explicit EntityVisibilityDao(ZavroDb &db);

    /// A visible row unless the entity already has one (insert-or-ignore).
    QCoro::Task<Result<void>> markVisibleIfAbsent(std::string entityId, std::string displayName,
                                                  DbDateTime at);
    /// The same inside a caller's transaction.
    static QCoro::Task<Result<void>> markVisibleIfAbsent(DbExecutor &executor, std::string entityId,
                                                         std::string displayName, DbDateTime at);
    /// Insert-or-update of all six columns; first_seen_at = decided_at = `at`.
    QCoro::Task<Result<void>> upsert(std::string entityId, std::string status,
                                     std::string displayName, std::optional<std::string> recorderId,
                                     DbDateTime at);
    /// Sets status and decided_at of an existing row; without a row nothing happens.
    QCoro::Task<Result<void>> updateStatus(std::string entityId, std::string status, DbDateTime at);
    QCoro::Task<Result<std::optional<DbEntityVisibility>>> findById(std::string entityId);
    /// An empty list answers at once, without a query.
    QCoro::Task<Result<std::vector<DbEntityVisibility>>> findByIds(std::vector<std::string> ids);
    /// All or none of the rows go; an empty list runs no statement.
    QCoro::Task<Result<void>> deleteByIds(std::vector<std::string> ids);
    Stream<std::vector<DbEntityVisibility>> watchVisible();
    Stream<std::vector<DbEntityVisibility>> watchAll();
    /// Empties both tables, or neither.
    QCoro::Task<Result<void>> wipeAll();

    QCoro::Task<Result<std::optional<DbKnownRecorder>>> findRecorder(std::string recorderId);
    /// Records a connect to the box at `at`: a new row, or an update of last_connected_at, the
    /// name and the entity list (first_connected_at stays). The read and the write run as one
    /// step, so overlapping connects both succeed. True when the box was new.
    QCoro::Task<Result<bool>> recordRecorderConnect(std::string displayName,
                                                    std::vector<std::string> entityIds,
                                                    DbDateTime at, std::string recorderId);
    Stream<std::vector<DbKnownRecorder>> watchAllRecorders();

private:
    ZavroDb &m_db;
};

} // namespace zavro
