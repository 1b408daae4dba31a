#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>

namespace zavro {

struct TableDescription;
class ZavroDb;

/// An entity that exists only on this device: in practice the inbox.
struct DbVirtualEntity
{
    std::string id;
    std::string kind;
    std::string displayName;
    DbDateTime createdAt;

    static Result<DbVirtualEntity> fromRow(const SqlRow &row);
    std::string toString() const;
    bool operator==(const DbVirtualEntity &) const = default;
};

struct VirtualEntityTableCompanion
{
    ColumnSlot<std::int64_t> rowid;
    ColumnSlot<std::string> id;
    ColumnSlot<std::string> kind;
    ColumnSlot<std::string> displayName;
    ColumnSlot<DbDateTime> createdAt;

    Result<ColumnValues> toColumns() const;
};

const TableDescription &virtualEntityDescription();

/// Creates the inbox entity. Main thread only.
class VirtualEntityDao
{
public:
    explicit VirtualEntityDao(ZavroDb &db) : m_db(db) {}

    /// Inserts the inbox row unless it exists; one insert-or-ignore, so overlapping callers both
    /// succeed and the first `created_at` stays.
    QCoro::Task<Result<void>> ensure();

private:
    ZavroDb &m_db;
};

} // namespace zavro
