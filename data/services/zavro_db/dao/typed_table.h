#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/table_description.h"

#include <QCoro/QCoroTask>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

class DbExecutor;
struct TableDefinition;

/// The typed layer's view of a declared table: its columns plus SQLite's implicit `rowid`, which
/// every change record may carry. Built once per table and kept for the process.
class TypedTable
{
public:
    TypedTable(const TableDefinition &definition, std::string_view companionName);
    TypedTable(const TypedTable &) = delete;
    TypedTable &operator=(const TypedTable &) = delete;

    const TableDescription &description() const { return m_description; }
    std::string_view name() const { return m_description.name; }

    /// An insert that, on a conflict of `key`, updates every present column outside the key and
    /// outside `keep`: one statement, so overlapping writers cannot both take the insert path.
    /// `updateWhere` (constant SQL, may be empty) guards the update.
    std::string upsertKeepingSql(const ColumnValues &values,
                                 std::initializer_list<std::string_view> key,
                                 std::initializer_list<std::string_view> keep,
                                 std::string_view updateWhere = {}) const;

    /// The same insert that, on a conflict of `key`, updates only the present columns among
    /// `updated`.
    std::string upsertUpdatingSql(const ColumnValues &values,
                                  std::initializer_list<std::string_view> key,
                                  const std::vector<std::string_view> &updated) const;

    /// Writes a change record by `sql`, an upsert built from its columns, once they pass the
    /// insert checks; live queries on the table re-run.
    QCoro::Task<Result<void>> upsert(DbExecutor &db, ColumnValues columns, std::string sql) const;
    /// `upsert` by `upsertKeepingSql`, or the failure of building the record's columns.
    QCoro::Task<Result<void>> upsertKeeping(DbExecutor &db, Result<ColumnValues> columns,
                                            std::initializer_list<std::string_view> key,
                                            std::initializer_list<std::string_view> keep,
                                            std::string_view updateWhere = {}) const;
    /// `upsert` by `upsertUpdatingSql`, or the failure of building the record's columns.
    QCoro::Task<Result<void>> upsertUpdating(DbExecutor &db, Result<ColumnValues> columns,
                                             std::initializer_list<std::string_view> key,
                                             const std::vector<std::string_view> &updated) const;
    /// Sets the present columns on the rows `where` selects (constant SQL over `whereArgs`).
    QCoro::Task<Result<void>> updateWhere(DbExecutor &db, Result<ColumnValues> columns,
                                          std::string where, SqlArgs whereArgs) const;
    /// Inserts a change record or, on a conflict of `conflictColumns`, updates its other present
    /// columns; or the failure of building its columns.
    QCoro::Task<Result<void>>
    upsertOn(DbExecutor &db, Result<ColumnValues> columns,
             std::initializer_list<std::string_view> conflictColumns) const;
    /// Deletes the rows `where` selects (constant SQL over `whereArgs`); every row without one.
    QCoro::Task<Result<void>> deleteWhere(DbExecutor &db, std::string where = {},
                                          SqlArgs whereArgs = {}) const;

    /// The present slots of a change record by the field list of its row record (see
    /// readRecordRow), in the list's order and each in the column `columnNameOf` its name, then
    /// its `rowid` slot when it has one. A field without a column of this table fails.
    template <typename Companion, typename Fields>
    Result<ColumnValues> columnsOf(const Companion &record, const Fields &fields) const;

private:
    std::vector<ColumnDescription> m_columns;
    TableDescription m_description;
};

/// Reads the columns of one row into a record's fields; the first failure sticks and later reads
/// are skipped, so a record reads all its fields and checks once.
class RowReader
{
public:
    explicit RowReader(const SqlRow &row) : m_row(row) {}

    RowReader &text(std::string &field, std::string_view column);
    RowReader &text(std::optional<std::string> &field, std::string_view column);
    RowReader &integer(std::int64_t &field, std::string_view column);
    RowReader &integer(std::optional<std::int64_t> &field, std::string_view column);
    RowReader &real(double &field, std::string_view column);
    RowReader &real(std::optional<double> &field, std::string_view column);
    RowReader &flag(bool &field, std::string_view column);
    RowReader &flag(std::optional<bool> &field, std::string_view column);
    RowReader &dateTime(DbDateTime &field, std::string_view column);
    RowReader &dateTime(std::optional<DbDateTime> &field, std::string_view column);

    /// The record when every read succeeded.
    template <typename T> Result<T> finish(T record) const
    {
        if (m_failure)
            return *m_failure;
        return record;
    }

private:
    const SqlRow &m_row;
    std::optional<Failure> m_failure;
};

/// Reads a row into a record by the record's field list, the one its JSON forms use (see
/// writeRecordJson): each field reads the column `columnNameOf` its name. The first failure sticks.
class RowFieldReader
{
public:
    explicit RowFieldReader(const SqlRow &row) : m_reader(row) {}

    template <typename T> RowFieldReader &field(std::string_view name, T &value)
    {
        read(value, columnNameOf(name));
        return *this;
    }
    template <typename T> RowFieldReader &secret(std::string_view name, T &value)
    {
        return field(name, value);
    }
    template <typename T> Result<T> finish(T record) const
    {
        return m_reader.finish(std::move(record));
    }

private:
    void read(std::string &value, const std::string &column) { m_reader.text(value, column); }
    void read(std::optional<std::string> &value, const std::string &column)
    {
        m_reader.text(value, column);
    }
    void read(std::int64_t &value, const std::string &column) { m_reader.integer(value, column); }
    void read(std::optional<std::int64_t> &value, const std::string &column)
    {
        m_reader.integer(value, column);
    }
    void read(double &value, const std::string &column) { m_reader.real(value, column); }
    void read(std::optional<double> &value, const std::string &column)
    {
        m_reader.real(value, column);
    }
    void read(bool &value, const std::string &column) { m_reader.flag(value, column); }
    void read(std::optional<bool> &value, const std::string &column)
    {
        m_reader.flag(value, column);
    }
    void read(DbDateTime &value, const std::string &column) { m_reader.dateTime(value, column); }
    void read(std::optional<DbDateTime> &value, const std::string &column)
    {
        m_reader.dateTime(value, column);
    }

    RowReader m_reader;
};

template <typename Record, typename Fields>
Result<Record> readRecordRow(const SqlRow &row, const Fields &fields)
{
    Record record;
    RowFieldReader reader(row);
    fields(record, reader);
    return reader.finish(std::move(record));
}

/// Collects the present slots of a change record in column order; the first failure sticks.
class ColumnWriter
{
public:
    template <typename T> ColumnWriter &put(std::string_view column, const ColumnSlot<T> &slot)
    {
        if (m_result)
            m_result = putColumn(m_columns, column, slot);
        return *this;
    }
    Result<ColumnValues> finish() const
    {
        if (!m_result)
            return m_result.failure();
        return m_columns;
    }

private:
    ColumnValues m_columns;
    Result<void> m_result;
};

namespace detail {

// The visitor behind TypedTable::columnsOf.
class CompanionColumns
{
public:
    explicit CompanionColumns(const TypedTable &table) : m_table(table) {}

    template <typename T> CompanionColumns &field(std::string_view name, const ColumnSlot<T> &slot)
    {
        if (m_failure)
            return *this;
        // The declared name outlives the change record; the computed one does not.
        if (const auto *column = m_table.description().findColumn(columnNameOf(name)))
            m_writer.put(column->name, slot);
        else
            m_failure = Failure::validation(
                {{std::string(name), {"is not a column of " + std::string(m_table.name())}}});
        return *this;
    }
    template <typename T> CompanionColumns &secret(std::string_view name, const ColumnSlot<T> &slot)
    {
        return field(name, slot);
    }
    ColumnWriter &writer() { return m_writer; }
    Result<ColumnValues> finish() const
    {
        if (m_failure)
            return *m_failure;
        return m_writer.finish();
    }

private:
    const TypedTable &m_table;
    ColumnWriter m_writer;
    std::optional<Failure> m_failure;
};

} // namespace detail

template <typename Companion, typename Fields>
Result<ColumnValues> TypedTable::columnsOf(const Companion &record, const Fields &fields) const
{
    detail::CompanionColumns columns(*this);
    fields(record, columns);
    if constexpr (requires { record.rowid; })
        columns.writer().put("rowid", record.rowid);
    return columns.finish();
}

/// The current time as the application tables store it: UTC, in whole milliseconds.
DbDateTime dbUtcNow();
/// The current local time with the machine's offset, for the columns that hold local time.
DbDateTime dbLocalNow();

} // namespace zavro

/// Defines a row record's `fromRow`, `toString`, `toJson` and `fromJson` over its one field list:
/// the columns, the text form and the JSON form name the same fields in the same order.
#define ZAVRO_ROW_RECORD_FORMS(Record, fields)                                                     \
    Result<Record> Record::fromRow(const SqlRow &row)                                              \
    {                                                                                              \
        return readRecordRow<Record>(row, fields);                                                 \
    }                                                                                              \
    std::string Record::toString() const                                                           \
    {                                                                                              \
        return writeRecordText(#Record, *this, fields);                                            \
    }                                                                                              \
    ZAVRO_RECORD_JSON_FORMS(Record, fields)
