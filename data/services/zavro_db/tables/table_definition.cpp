/*
 * Turns table declarations into SQLite statements and answers questions about their columns. Both
 * create and add-column statements take their column text from `columnDefinitionSql`, so a column
 * reads the same in either. Names are quoted, while defaults and constraints are inserted verbatim
 * and must already be valid SQL.
 */
#include "data/services/zavro_db/tables/table_definition.h"

#include <cctype>

namespace zavro {

namespace {

std::string quotedList(ColumnNames names)
{
    std::string out;
    for (const char *name : names) {
        if (!out.empty())
            out += ", ";
        out += quotedSqlIdentifier(name);
    }
    return out;
}

// Compares the text, not the pointer, so an equal literal from another place matches too.
bool isAutoincrementKey(const ColumnDefinition &column)
{
    return column.constraint != nullptr && std::string_view{column.constraint} == autoincrementKey;
}

} // namespace

std::string quotedSqlIdentifier(std::string_view identifier)
{
    std::string out = "\"";
    for (const char c : identifier) {
        // A quote is written twice: `a"b` becomes `"a""b"`.
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

const char *sqlTypeOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Boolean: return "INTEGER";
    case ColumnKind::Real: return "REAL";
    case ColumnKind::Text:
    case ColumnKind::DateTime: break;
    }
    return "TEXT";
}

// The row id key counts as optional because SQLite assigns it when the insert leaves it out.
bool isRequired(const ColumnDefinition &column)
{
    return !column.nullable && column.defaultSql == nullptr && !isAutoincrementKey(column);
}

std::string fieldNameOf(const ColumnDefinition &column)
{
    std::string out;
    bool upperNext = false;
    for (const char *c = column.name; *c != '\0'; ++c) {
        if (*c == '_') {
            // Underscores at the start are dropped without raising the next letter, and a run of
            // them acts as one: `_sort__order` gives `sortOrder`.
            upperNext = !out.empty();
            continue;
        }
        out += upperNext ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upperNext = false;
    }
    return out;
}

// The match is exact and case-sensitive, unlike SQLite's own column names. The result points into
// the table's column array.
const ColumnDefinition *findColumn(const TableDefinition &table, std::string_view name)
{
    for (const auto &column : table.columns) {
        if (name == column.name)
            return &column;
    }
    return nullptr;
}

std::string columnDefinitionSql(const ColumnDefinition &column)
{
    std::string out = quotedSqlIdentifier(column.name);
    out += ' ';
    out += sqlTypeOf(column.kind);
    out += column.nullable ? " NULL" : " NOT NULL";
    if (column.defaultSql != nullptr) {
        out += " DEFAULT ";
        out += column.defaultSql;
    }
    // SQLite has no boolean type and would store any integer here; the CHECK limits it to 0 and 1.
    if (column.kind == ColumnKind::Boolean)
        out += " CHECK (" + quotedSqlIdentifier(column.name) + " IN (0, 1))";
    if (column.constraint != nullptr) {
        out += ' ';
        out += column.constraint;
    }
    return out;
}

std::string createTableSql(const TableDefinition &table)
{
    return createTableSql(table, table.name);
}

std::string createTableSql(const TableDefinition &table, std::string_view tableName)
{
    std::string out = "CREATE TABLE IF NOT EXISTS " + quotedSqlIdentifier(tableName) + " (";
    bool first = true;
    bool keyInColumn = false;
    for (const auto &column : table.columns) {
        if (!first)
            out += ", ";
        first = false;
        out += columnDefinitionSql(column);
        keyInColumn = keyInColumn || isAutoincrementKey(column);
    }
    // A table may have one PRIMARY KEY clause, so the table-level one is left out when a column
    // already carries it.
    if (!keyInColumn && !table.primaryKey.empty())
        out += ", PRIMARY KEY (" + quotedList(table.primaryKey) + ")";
    for (const auto &unique : table.uniqueKeys)
        out += ", UNIQUE (" + quotedList(unique) + ")";
    out += ");";
    return out;
}

// SQLite refuses to add a PRIMARY KEY column, a NOT NULL column without a non-null default, or, on
// a table with rows, a CURRENT_TIMESTAMP default. Callers need a column that fits, or a table
// rebuild.
std::string addColumnSql(const TableDefinition &table, const ColumnDefinition &column)
{
    return "ALTER TABLE " + quotedSqlIdentifier(table.name) + " ADD COLUMN " +
           columnDefinitionSql(column) + ";";
}

} // namespace zavro
