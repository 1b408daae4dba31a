/*
 * Checks change records against a table's description and builds the INSERT, upsert and UPDATE
 * texts that write them. The SQL builders list columns in the order of the ColumnValues, and
 * argsOf returns the values in that same order, so text and arguments must come from the same
 * unchanged record. validateIntegrity is separate from the builders, which do not call it.
 * Diagnostics use camel-case field names, while the SQL uses the column names.
 */
#include "data/services/zavro_db/table_description.h"

#include "data/services/zavro_db/record_text.h"

#include <algorithm>

namespace zavro {

// Compares names exactly, including case. The result points into the array behind `columns`, so it
// lives as long as that array.
const ColumnDescription *TableDescription::findColumn(std::string_view column) const
{
    for (const auto &c : columns) {
        if (c.name == column)
            return &c;
    }
    return nullptr;
}

std::string camelCaseOf(std::string_view sqlName)
{
    std::string out;
    out.reserve(sqlName.size());
    bool upper = false;
    for (const char c : sqlName) {
        if (c == '_') {
            // A leading underscore does not capitalise what follows: "_id" gives "id". Repeated
            // underscores count as one and a trailing one is dropped, so columnNameOf cannot
            // restore each name.
            upper = !out.empty();
            continue;
        }
        // Only a to z are raised. A digit after an underscore uses up the flag, so "a_1b" becomes
        // "a1b".
        out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return out;
}

// Each capital starts a new word, so "userID" becomes "user_i_d" and a leading capital gives a
// leading underscore.
std::string columnNameOf(std::string_view fieldName)
{
    std::string column;
    column.reserve(fieldName.size() + 4);
    for (const char c : fieldName) {
        if (c >= 'A' && c <= 'Z') {
            column += '_';
            column += static_cast<char>(c - 'A' + 'a');
        } else {
            column += c;
        }
    }
    return column;
}

std::string companionText(const TableDescription &table, const ColumnValues &values)
{
    RecordText text(table.companionName);
    // Walks the table's columns, not the record, so a column the table does not have is left out
    // of the text. Absent and NULL stay distinct: a missing column shows Value.absent(), a stored
    // NULL shows Value(NULL).
    for (const auto &column : table.columns) {
        const auto field = camelCaseOf(column.name);
        const auto it = std::find_if(values.begin(), values.end(),
                                     [&](const ColumnValue &v) { return v.column == column.name; });
        if (it == values.end())
            text.field(field, "Value.absent()");
        else if (column.secret)
            text.field(field, "Value(" + std::string(secretMask) + ")");
        else
            text.field(field, "Value(" + sqlValueText(it->value) + ")");
    }
    return text.text();
}

Result<void> validateIntegrity(const TableDescription &table, const ColumnValues &values,
                               WriteKind kind)
{
    // Collects all failures instead of stopping at the first. The map sorts by field name, so the
    // message lists fields alphabetically, not in column order.
    std::map<std::string, std::vector<std::string>> errors;
    for (const auto &value : values) {
        const auto *column = table.findColumn(value.column);
        if (!column)
            errors[camelCaseOf(value.column)].push_back("is not a column of " +
                                                        std::string(table.name));
        else if (!column->nullable && isSqlNull(value.value))
            errors[camelCaseOf(column->name)].push_back("cannot be null");
    }
    // An update may leave columns out, so absence counts only on insert. A required column given
    // NULL is present and therefore reports just "cannot be null".
    if (kind == WriteKind::Insert) {
        for (const auto &column : table.columns) {
            const bool present =
                std::any_of(values.begin(), values.end(),
                            [&](const ColumnValue &v) { return v.column == column.name; });
            if (column.required && !present)
                errors[camelCaseOf(column.name)].push_back("is required, but absent");
        }
    }
    if (errors.empty())
        return {};
    std::string message = "Invalid data: " + companionText(table, values);
    for (const auto &[field, reasons] : errors) {
        for (const auto &reason : reasons)
            message += "; " + field + " " + reason;
    }
    // The message is finished before this point because the map it was built from is moved away
    // here.
    return Failure::validation(std::move(errors), std::move(message));
}

namespace {

std::string columnList(const ColumnValues &values)
{
    std::string list;
    for (const auto &v : values) {
        if (!list.empty())
            list += ", ";
        list += quoteSqlIdentifier(v.column);
    }
    return list;
}

} // namespace

std::string insertSql(const TableDescription &table, const ColumnValues &values, InsertMode mode)
{
    std::string sql = mode == InsertMode::InsertOrIgnore    ? "INSERT OR IGNORE INTO "
                      : mode == InsertMode::InsertOrReplace ? "INSERT OR REPLACE INTO "
                                                            : "INSERT INTO ";
    sql += quoteSqlIdentifier(table.name);
    // SQLite has no form with empty column and value lists; DEFAULT VALUES lets the table's
    // defaults fill the row.
    if (values.empty())
        return sql + " DEFAULT VALUES";
    sql += " (" + columnList(values) + ") VALUES (" + sqlPlaceholders(values.size()) + ")";
    return sql;
}

// `excluded` names the row that the insert tried to write, so the update part adds no marks and
// argsOf supplies all arguments. For columns key and value with conflict column key, the end reads
// ON CONFLICT ("key") DO UPDATE SET "value" = excluded."value". SQLite accepts the conflict
// columns only if they match a primary key or unique index.
std::string upsertSql(const TableDescription &table, const ColumnValues &values,
                      std::span<const std::string_view> conflictColumns)
{
    std::string sql = insertSql(table, values, InsertMode::Insert) + " ON CONFLICT (";
    for (std::size_t i = 0; i < conflictColumns.size(); ++i)
        sql += (i ? ", " : "") + quoteSqlIdentifier(conflictColumns[i]);
    sql += ") DO ";
    std::string sets;
    for (const auto &v : values) {
        if (std::find(conflictColumns.begin(), conflictColumns.end(), v.column) !=
            conflictColumns.end())
            continue;
        if (!sets.empty())
            sets += ", ";
        sets += quoteSqlIdentifier(v.column) + " = excluded." + quoteSqlIdentifier(v.column);
    }
    return sql + (sets.empty() ? "NOTHING" : "UPDATE SET " + sets);
}

// Needs at least one value, since an empty SET list is not valid SQL. `where` goes in verbatim;
// its arguments must be bound after those of argsOf because its marks come later. An empty `where`
// updates every row.
std::string updateSql(const TableDescription &table, const ColumnValues &values,
                      std::string_view where)
{
    std::string sql = "UPDATE " + quoteSqlIdentifier(table.name) + " SET ";
    for (std::size_t i = 0; i < values.size(); ++i)
        sql += (i ? ", " : "") + quoteSqlIdentifier(values[i].column) + " = ?";
    if (!where.empty())
        sql += " WHERE " + std::string(where);
    return sql;
}

SqlArgs argsOf(const ColumnValues &values)
{
    SqlArgs args;
    args.reserve(values.size());
    for (const auto &v : values)
        args.push_back(v.value);
    return args;
}

} // namespace zavro
