#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/sql_value.h"
#include "data/services/zavro_db/table_description.h"

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zavro::test {

/// A small table in the shape of the real ones, for the database tests: a row id key, a required
/// text, a nullable text, a boolean with a default, a date-time and a secret column.
const TableDescription &personTable();

/// The row record of `people`.
struct DbPerson
{
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> note;
    bool active = true;
    DbDateTime createdAt;
    std::optional<std::string> token;

    static Result<DbPerson> fromRow(const SqlRow &row, std::string_view alias = {});
    std::string toString() const;
    bool operator==(const DbPerson &) const = default;
};

/// The change record of `people`.
struct PersonTableCompanion
{
    ColumnSlot<std::int64_t> id;
    ColumnSlot<std::string> name;
    ColumnSlot<std::optional<std::string>> note;
    ColumnSlot<bool> active;
    ColumnSlot<DbDateTime> createdAt;
    ColumnSlot<std::optional<std::string>> token;

    Result<ColumnValues> toColumns() const;
};

/// The test schema: `people` and `visits` (a child of people, deleted with them), at version 1.
Result<void> migratePersonSchema(SQLite::Database &db);

} // namespace zavro::test
