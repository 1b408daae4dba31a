#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

struct TableDescription;
class ZavroDb;

/// This device's decision to show or hide one entity.
struct DbEntityVisibility
{
    std::string entityId;
    std::string status;
    DbDateTime firstSeenAt;
    DbDateTime decidedAt;
    std::optional<std::string> firstSeenViaRecorderId;
    std::string displayNameCache;

    static Result<DbEntityVisibility> fromRow(const SqlRow &row);
    std::string toString() const;
    bool operator==(const DbEntityVisibility &) const = default;
};

struct EntityVisibilityTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::string> entityId;
    ColumnSlot<std::string> status;
    ColumnSlot<DbDateTime> firstSeenAt;
    ColumnSlot<DbDateTime> decidedAt;
    ColumnSlot<std::optional<std::string>> firstSeenViaRecorderId;
    ColumnSlot<std::string> displayNameCache;

    Result<ColumnValues> toColumns() const;
};

const TableDescription &entityVisibilityDescription();

/// The visibility decisions of `entity_visibility_v1`. Main thread only.
class EntityVisibilityDao
{
public:
    explicit EntityVisibilityDao(ZavroDb &db) : m_db(db) {}

    /// Rows of these ids; an empty list runs no query. Long lists are read in chunks.
    QCoro::Task<Result<std::vector<DbEntityVisibility>>> findByIds(std::vector<std::string> ids);
    QCoro::Task<Result<std::optional<DbEntityVisibility>>> findById(std::string entityId);
    QCoro::Task<Result<void>> deleteByIds(std::vector<std::string> ids);
    /// Never overwrites an existing decision.
    QCoro::Task<Result<void>> markVisibleIfAbsent(std::string entityId, std::string displayName,
                                                  DbDateTime at);
    QCoro::Task<Result<void>> updateStatus(std::string entityId, std::string status, DbDateTime at);
    QCoro::Task<Result<void>> upsert(std::string entityId, std::string status,
                                     std::string displayName, std::optional<std::string> recorderId,
                                     DbDateTime at);
    /// The rows whose status is exactly "visible".
    Stream<std::vector<DbEntityVisibility>> watchVisible();
    Stream<std::vector<DbEntityVisibility>> watchAll();
    /// Deletes every visibility row, then every known box, in one transaction.
    QCoro::Task<Result<void>> wipeAll();

private:
    ZavroDb &m_db;
};

} // namespace zavro
