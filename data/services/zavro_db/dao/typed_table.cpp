/*
 * Turns a table definition into the description that the database calls take, and offers the
 * shared writers on top of it. An upsert first turns its columns into SQL text, then checks and
 * binds those same columns. Row reading goes through RowReader, which collects the first failure
 * while fields are read in a chain. Two clock helpers supply the current time in the stored
 * precision.
 */
#include "data/services/zavro_db/dao/typed_table.h"

#include "data/services/zavro_db/tables/table_definition.h"
#include "data/services/zavro_db/zavro_db.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>

namespace zavro {

TypedTable::TypedTable(const TableDefinition &definition, std::string_view companionName)
{
    // One place more than the definition has, for the rowid added below.
    m_columns.reserve(definition.columns.size() + 1);
    for (const auto &column : definition.columns) {
        m_columns.push_back({.name = column.name,
                             .nullable = column.nullable,
                             .required = isRequired(column),
                             .secret = column.secret});
    }
    // `rowid` is not among the definition's columns, so it is added to let records name it; not
    // being required, it may be left out of an insert.
    m_columns.push_back({.name = "rowid", .nullable = false, .required = false});
    // Comes last, when the column list is complete.
    m_description = {definition.name, companionName, m_columns};
}

// Updates every given column that is in neither list. For columns a, b, c with key a and keep b,
// the tail is ON CONFLICT ("a") DO UPDATE SET "c" = excluded."c". `updateWhere` is pasted in as
// SQL, so it must be a finished condition with no placeholders, as only the column values are
// bound.
std::string TypedTable::upsertKeepingSql(const ColumnValues &values,
                                         std::initializer_list<std::string_view> key,
                                         std::initializer_list<std::string_view> keep,
                                         std::string_view updateWhere) const
{
    const auto listed = [](std::initializer_list<std::string_view> names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::string sql = insertSql(m_description, values, InsertMode::Insert) + " ON CONFLICT (";
    bool first = true;
    for (const auto column : key) {
        sql += (first ? "" : ", ") + quoteSqlIdentifier(column);
        first = false;
    }
    sql += ") DO ";
    std::string sets;
    for (const auto &value : values) {
        if (listed(key, value.column) || listed(keep, value.column))
            continue;
        const auto quoted = quoteSqlIdentifier(value.column);
        sets += (sets.empty() ? "" : ", ") + quoted + " = excluded." + quoted;
    }
    // With nothing to set, an UPDATE would be invalid SQL. A conflict then leaves the row alone,
    // and `updateWhere` plays no part.
    if (sets.empty())
        return sql + "NOTHING";
    sql += "UPDATE SET " + sets;
    if (!updateWhere.empty())
        sql += " WHERE " + std::string(updateWhere);
    return sql;
}

// The reverse of upsertKeepingSql: it lists what may change. For columns a, b, c with key a and
// updated b, only b is set and c keeps its stored value. A name in `updated` that has no value in
// `values` is ignored, and key columns are never set.
std::string TypedTable::upsertUpdatingSql(const ColumnValues &values,
                                          std::initializer_list<std::string_view> key,
                                          const std::vector<std::string_view> &updated) const
{
    std::vector<std::string_view> keep;
    for (const auto &value : values) {
        if (std::find(updated.begin(), updated.end(), value.column) == updated.end())
            keep.push_back(value.column);
    }
    std::string sql = insertSql(m_description, values, InsertMode::Insert) + " ON CONFLICT (";
    bool first = true;
    for (const auto column : key) {
        sql += (first ? "" : ", ") + quoteSqlIdentifier(column);
        first = false;
    }
    std::string sets;
    for (const auto &value : values) {
        if (std::find(keep.begin(), keep.end(), value.column) != keep.end())
            continue;
        if (std::find(key.begin(), key.end(), value.column) != key.end())
            continue;
        const auto quoted = quoteSqlIdentifier(value.column);
        sets += (sets.empty() ? "" : ", ") + quoted + " = excluded." + quoted;
    }
    return sql + (sets.empty() ? ") DO NOTHING" : ") DO UPDATE SET " + sets);
}

// `sql` must have been built from these same `columns`, because the values are bound by position.
QCoro::Task<Result<void>> TypedTable::upsert(DbExecutor &db, ColumnValues columns,
                                             std::string sql) const
{
    // A hand-built statement goes through customStatement, so the check against the description is
    // made here, before anything is written.
    const auto valid = validateIntegrity(m_description, columns, WriteKind::Insert);
    if (!valid)
        co_return valid.failure();
    const auto done = co_await db.customStatement(std::move(sql), argsOf(columns));
    if (!done)
        co_return done.failure();
    // customStatement gets only text and arguments, so the changed table is reported by name, and
    // only once the statement has succeeded.
    db.markTablesUpdated({std::string(name())});
    co_return Result<void>{};
}

// The three writers below are no coroutines: they read the name lists, which live only as long
// as the caller's statement, before anything waits.
QCoro::Task<Result<void>> TypedTable::upsertKeeping(DbExecutor &db, Result<ColumnValues> columns,
                                                    std::initializer_list<std::string_view> key,
                                                    std::initializer_list<std::string_view> keep,
                                                    std::string_view updateWhere) const
{
    if (!columns)
        return detail::readyDbResult<void>(columns.failure());
    // Has to be a statement of its own: the next one moves the columns away, and the order in
    // which call arguments are evaluated is not fixed.
    auto sql = upsertKeepingSql(*columns, key, keep, updateWhere);
    return upsert(db, std::move(columns).value(), std::move(sql));
}

QCoro::Task<Result<void>>
TypedTable::upsertUpdating(DbExecutor &db, Result<ColumnValues> columns,
                           std::initializer_list<std::string_view> key,
                           const std::vector<std::string_view> &updated) const
{
    if (!columns)
        return detail::readyDbResult<void>(columns.failure());
    auto sql = upsertUpdatingSql(*columns, key, updated);
    return upsert(db, std::move(columns).value(), std::move(sql));
}

// Leaves building the statement to the executor; use upsertKeeping or upsertUpdating to spare some
// columns on conflict.
QCoro::Task<Result<void>>
TypedTable::upsertOn(DbExecutor &db, Result<ColumnValues> columns,
                     std::initializer_list<std::string_view> conflictColumns) const
{
    if (!columns)
        return detail::readyDbResult<void>(columns.failure());
    return db.upsert(m_description, std::move(columns).value(), conflictColumns);
}

// Only a failure is passed on; whatever else the executor reports about the update is dropped. The
// condition is a by-value parameter, so it lives in the coroutine while the update is awaited.
QCoro::Task<Result<void>> TypedTable::updateWhere(DbExecutor &db, Result<ColumnValues> columns,
                                                  std::string where, SqlArgs whereArgs) const
{
    if (!columns)
        co_return columns.failure();
    const auto updated =
        co_await db.update(m_description, std::move(columns).value(), where, std::move(whereArgs));
    if (!updated)
        co_return updated.failure();
    co_return Result<void>{};
}

QCoro::Task<Result<void>> TypedTable::deleteWhere(DbExecutor &db, std::string where,
                                                  SqlArgs whereArgs) const
{
    const auto removed = co_await db.deleteWhere(m_description, where, std::move(whereArgs));
    if (!removed)
        co_return removed.failure();
    co_return Result<void>{};
}

namespace {

// Once a failure is set, later reads do nothing. If the second of three reads fails, the first
// field is filled, the other two keep their old values and the second read's failure remains, so
// the failure must be checked before the fields are used.
template <typename T, typename Read>
void readInto(const SqlRow &row, std::optional<Failure> &failure, T &field, std::string_view column,
              Read read)
{
    if (failure)
        return;
    auto value = readColumn<T>(row, column, read);
    if (!value)
        failure = value.failure();
    else
        field = std::move(value).value();
}

// The same rule for columns that may be NULL, which leaves the field without a value instead of
// failing.
template <typename T, typename Read>
void readOptionalInto(const SqlRow &row, std::optional<Failure> &failure, std::optional<T> &field,
                      std::string_view column, Read read)
{
    if (failure)
        return;
    auto value = readOptionalColumn<T>(row, column, read);
    if (!value)
        failure = value.failure();
    else
        field = std::move(value).value();
}

} // namespace

// Returns the reader itself, as do the readers below, so that one expression can fill a whole
// record. The type of the field picks the overload: a plain one needs a value, an optional one
// also takes NULL.
RowReader &RowReader::text(std::string &field, std::string_view column)
{
    readInto(m_row, m_failure, field, column, readSqlText);
    return *this;
}

RowReader &RowReader::text(std::optional<std::string> &field, std::string_view column)
{
    readOptionalInto(m_row, m_failure, field, column, readSqlText);
    return *this;
}

RowReader &RowReader::integer(std::int64_t &field, std::string_view column)
{
    readInto(m_row, m_failure, field, column, readSqlInteger);
    return *this;
}

RowReader &RowReader::integer(std::optional<std::int64_t> &field, std::string_view column)
{
    readOptionalInto(m_row, m_failure, field, column, readSqlInteger);
    return *this;
}

RowReader &RowReader::real(double &field, std::string_view column)
{
    readInto(m_row, m_failure, field, column, readSqlReal);
    return *this;
}

RowReader &RowReader::real(std::optional<double> &field, std::string_view column)
{
    readOptionalInto(m_row, m_failure, field, column, readSqlReal);
    return *this;
}

RowReader &RowReader::flag(bool &field, std::string_view column)
{
    readInto(m_row, m_failure, field, column, readSqlBool);
    return *this;
}

RowReader &RowReader::flag(std::optional<bool> &field, std::string_view column)
{
    readOptionalInto(m_row, m_failure, field, column, readSqlBool);
    return *this;
}

RowReader &RowReader::dateTime(DbDateTime &field, std::string_view column)
{
    readInto(m_row, m_failure, field, column, readSqlDateTime);
    return *this;
}

RowReader &RowReader::dateTime(std::optional<DbDateTime> &field, std::string_view column)
{
    readOptionalInto(m_row, m_failure, field, column, readSqlDateTime);
    return *this;
}

// Cut to milliseconds first and only then widened to microseconds, so the last three digits are
// always zero: 12.345678 s becomes 12.345000 s.
DbDateTime dbUtcNow()
{
    const auto now =
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    return DbDateTime::utc(std::chrono::time_point_cast<std::chrono::microseconds>(now));
}

// Same instant as dbUtcNow, with the zone offset added. Integer division drops the odd seconds
// towards zero: 20712 s becomes 20700 s (+05:45), and -17762 s becomes -17760 s.
DbDateTime dbLocalNow()
{
    const auto utc = dbUtcNow();
    // Whole minutes: the stored text form carries hours and minutes of the offset only.
    const auto offsetSeconds = QDateTime::currentDateTime().offsetFromUtc() / 60 * 60;
    return DbDateTime::local(utc.instant, std::chrono::seconds{offsetSeconds});
}

} // namespace zavro
