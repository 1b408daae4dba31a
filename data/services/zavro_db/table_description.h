#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"

#include <span>
#include <string>
#include <string_view>

namespace zavro {

/// What the typed layer needs to know of one column to check and write a change record.
struct ColumnDescription
{
    std::string_view name;
    bool nullable = false;
    /// NOT NULL without an SQL default (and not the row id key): must be present on insert.
    bool required = false;
    /// Holds a credential: every diagnostic text shows a fixed mask instead of its value.
    bool secret = false;
};

/// A table as the typed layer writes it: its constant SQL name, the name of its change record
/// (for diagnostics) and its columns in declaration order.
struct TableDescription
{
    std::string_view name;
    std::string_view companionName;
    std::span<const ColumnDescription> columns;

    const ColumnDescription *findColumn(std::string_view column) const;
};

/// `user_id` → `userId`: the record field name of a column.
std::string camelCaseOf(std::string_view sqlName);
/// `lastSeenAt` → `last_seen_at`: the column a record field is stored in.
std::string columnNameOf(std::string_view fieldName);

/// The diagnostic text of a change record: "UserSettingTableCompanion(key: Value(a), value:
/// Value.absent())", secret columns masked.
std::string companionText(const TableDescription &table, const ColumnValues &values);

enum class WriteKind { Insert, Update };

/// Checks a change record before it is written: on insert every required column is present, and
/// no NOT NULL column is given NULL; unknown column names are refused too. The failure is a
/// validation failure whose text holds the record's diagnostic text and, per failing column, its
/// camel-case field name and the reason; its field errors are keyed by the same names.
Result<void> validateIntegrity(const TableDescription &table, const ColumnValues &values,
                               WriteKind kind);

enum class InsertMode { Insert, InsertOrIgnore, InsertOrReplace };

/// "INSERT INTO "t" ("a", "b") VALUES (?,?)"; with no present column "... DEFAULT VALUES".
std::string insertSql(const TableDescription &table, const ColumnValues &values, InsertMode mode);

/// The insert with "ON CONFLICT (key) DO UPDATE SET" of every present column outside the key;
/// "DO NOTHING" when all present columns are key columns.
std::string upsertSql(const TableDescription &table, const ColumnValues &values,
                      std::span<const std::string_view> conflictColumns);

/// "UPDATE "t" SET "a" = ?, "b" = ?" followed by " WHERE " and `where` when it is not empty.
std::string updateSql(const TableDescription &table, const ColumnValues &values,
                      std::string_view where);

/// The values of a change record as the statement's arguments, in column order.
SqlArgs argsOf(const ColumnValues &values);

} // namespace zavro
