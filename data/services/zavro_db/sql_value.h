#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zavro {

/// SQL NULL.
struct SqlNull
{
    bool operator==(const SqlNull &) const = default;
};

using SqlBlob = std::vector<std::uint8_t>;

/// One value as SQLite stores it; every value reaches a statement as a bound parameter.
using SqlValue = std::variant<SqlNull, std::int64_t, double, std::string, SqlBlob>;

/// The positional arguments of one statement, bound to its `?` marks in order.
using SqlArgs = std::vector<SqlValue>;

inline bool isSqlNull(const SqlValue &value)
{
    return std::holds_alternative<SqlNull>(value);
}

/// A short text of a value for diagnostics: NULL, numbers, texts as they are, blobs by their size.
std::string sqlValueText(const SqlValue &value);

/// One result row: the values in select order with the column names the statement gave them.
/// Rows of one result share their names.
class SqlRow
{
public:
    SqlRow(std::shared_ptr<const std::vector<std::string>> names, std::vector<SqlValue> values);

    const std::vector<std::string> &names() const { return *m_names; }
    const std::vector<SqlValue> &values() const { return m_values; }
    /// The value of the column of that name, or null when the row has no such column.
    const SqlValue *find(std::string_view name) const;
    bool operator==(const SqlRow &other) const;

private:
    std::shared_ptr<const std::vector<std::string>> m_names;
    std::vector<SqlValue> m_values;
};

/// The smallest limit on bound variables of the SQLite builds we run on; a statement binding a
/// list stays below it by splitting the list.
inline constexpr std::size_t sqlVariableLimit = 999;

/// `count` marks for an IN list or a VALUES row: "?,?,?". Empty for zero; a caller with an empty
/// list runs no statement, since "IN ()" is not valid SQL.
std::string sqlPlaceholders(std::size_t count);

/// Pads the values of an IN list with repeats of its last value up to the next power of two and
/// returns the list's marks. An IN list is a set, so the repeats change no result, and the few
/// lengths left keep the statements that bind such lists in the connection's statement cache. The
/// padded list binds fewer than twice as many variables; an empty one stays empty.
std::string padSqlList(SqlArgs &values);

/// Splits `values` into chunks so that a statement binding one chunk plus `reserved` other
/// arguments binds at most `limit` variables. No chunks for an empty list.
std::vector<SqlArgs> chunkSqlArgs(const SqlArgs &values, std::size_t reserved = 0,
                                  std::size_t limit = sqlVariableLimit);

/// Quotes an identifier (a constant table or column name) in double quotes, doubling quotes in it.
std::string quoteSqlIdentifier(std::string_view name);

} // namespace zavro
