#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace zavro {

class DbExecutor;

const TableDescription &entityTableDescription();

/// A team of `entity_table`, kept for older files. `value` is the stored JSON text.
struct DbEntity
{
    std::string id;
    std::string value;
    DbDateTime lastServerSyncAt;

    static Result<DbEntity> fromRow(const SqlRow &row);
    /// The JSON form: camel-case keys, date-times as epoch milliseconds, secrets masked.
    nlohmann::ordered_json toJson() const;
    static Result<DbEntity> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const DbEntity &) const = default;
};

struct EntityTableCompanion
{
    ColumnSlot<std::string> id;
    ColumnSlot<std::string> value;
    ColumnSlot<DbDateTime> lastServerSyncAt;

    Result<ColumnValues> toColumns() const;
};

/// Access object of `entity_table`. Nothing of this version reads or writes the table beyond
/// the account wipe, so it offers no operations.
class EntityDao
{
public:
    explicit EntityDao(DbExecutor &db) : m_db(db) {}

private:
    [[maybe_unused]] DbExecutor &m_db;
};

} // namespace zavro
