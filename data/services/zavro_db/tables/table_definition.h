#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zavro {

/// How a column's value is stored. Booleans are INTEGER under a CHECK on 0 and 1; date-times are
/// ISO-8601 text.
enum class ColumnKind { Text, Integer, Real, Boolean, DateTime };

/// A richer value a column stores through a converter on every write and read.
enum class ColumnConverter { None, JsonValue, UserData };

/// One column of a table declaration. Built as constant data with the small modifiers below, e.g.
/// `text("org_id").orNull()`.
struct ColumnDefinition
{
    const char *name = nullptr;
    ColumnKind kind = ColumnKind::Text;
    bool nullable = false;
    /// The SQL literal of the default exactly as it is declared ("'entity'", "0", "0.0"), or null.
    const char *defaultSql = nullptr;
    /// A column constraint besides the boolean CHECK ("PRIMARY KEY AUTOINCREMENT", "REFERENCES
    /// ...").
    const char *constraint = nullptr;
    /// Holds a credential: diagnostic text forms show a fixed mask instead of the value.
    bool secret = false;
    ColumnConverter converter = ColumnConverter::None;

    constexpr ColumnDefinition orNull() const
    {
        auto copy = *this;
        copy.nullable = true;
        return copy;
    }
    constexpr ColumnDefinition withDefault(const char *literal) const
    {
        auto copy = *this;
        copy.defaultSql = literal;
        return copy;
    }
    constexpr ColumnDefinition withConstraint(const char *sql) const
    {
        auto copy = *this;
        copy.constraint = sql;
        return copy;
    }
    constexpr ColumnDefinition asSecret() const
    {
        auto copy = *this;
        copy.secret = true;
        return copy;
    }
    constexpr ColumnDefinition convertedBy(ColumnConverter columnConverter) const
    {
        auto copy = *this;
        copy.converter = columnConverter;
        return copy;
    }
};

constexpr ColumnDefinition textColumn(const char *name)
{
    return {.name = name, .kind = ColumnKind::Text};
}
constexpr ColumnDefinition integerColumn(const char *name)
{
    return {.name = name, .kind = ColumnKind::Integer};
}
constexpr ColumnDefinition realColumn(const char *name)
{
    return {.name = name, .kind = ColumnKind::Real};
}
constexpr ColumnDefinition booleanColumn(const char *name)
{
    return {.name = name, .kind = ColumnKind::Boolean};
}
constexpr ColumnDefinition dateTimeColumn(const char *name)
{
    return {.name = name, .kind = ColumnKind::DateTime};
}

/// The constraint of a row id key; such a column is the table's key by itself.
inline constexpr const char *autoincrementKey = "PRIMARY KEY AUTOINCREMENT";

using ColumnNames = std::span<const char *const>;

/// A table declaration: its SQL name, columns in declaration order, primary key and unique keys.
/// The primary key is empty when a column carries `autoincrementKey`.
struct TableDefinition
{
    const char *name = nullptr;
    std::span<const ColumnDefinition> columns;
    ColumnNames primaryKey;
    std::span<const ColumnNames> uniqueKeys;
};

/// "TEXT", "INTEGER" or "REAL".
const char *sqlTypeOf(ColumnKind kind);

/// `identifier` as an SQL identifier in double quotes, a quote inside it doubled.
std::string quotedSqlIdentifier(std::string_view identifier);

/// Required on insert: NOT NULL without a default and not the row id key.
bool isRequired(const ColumnDefinition &column);

/// The record field name of a column: lower camel case of the SQL name (`user_id` → `userId`).
std::string fieldNameOf(const ColumnDefinition &column);

/// The column of that SQL name, or null.
const ColumnDefinition *findColumn(const TableDefinition &table, std::string_view name);

/// `"name" TYPE NOT NULL DEFAULT ... constraint`, the form used in create and add-column
/// statements.
std::string columnDefinitionSql(const ColumnDefinition &column);

/// `CREATE TABLE IF NOT EXISTS "name" (...);` with the columns, primary key and unique keys.
std::string createTableSql(const TableDefinition &table);

/// A create statement of the same table under another name (the copy of a table rebuild).
std::string createTableSql(const TableDefinition &table, std::string_view tableName);

/// `ALTER TABLE "table" ADD COLUMN <definition>;`.
std::string addColumnSql(const TableDefinition &table, const ColumnDefinition &column);

} // namespace zavro
