#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/sql_value.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

using DbInstant = std::chrono::sys_time<std::chrono::microseconds>;

/// A stored date-time: the instant and, for a local time, its offset from UTC. Equal when both
/// the instant and the zone form are equal.
struct DbDateTime
{
    DbInstant instant;
    /// None: a UTC value. Present: a local value written with that offset.
    std::optional<std::chrono::seconds> offset;

    static DbDateTime utc(DbInstant instant) { return {instant, std::nullopt}; }
    static DbDateTime local(DbInstant instant, std::chrono::seconds offset)
    {
        return {instant, offset};
    }
    bool isUtc() const { return !offset.has_value(); }
    bool operator==(const DbDateTime &) const = default;
};

/// The file's text form: "2024-03-01T10:00:00.000Z" for UTC, microseconds only when not zero,
/// years outside 0..9999 with sign and six digits; a local value without "Z" and with " +01:00".
/// A local offset that is not a whole number of minutes is refused with a failure naming it.
Result<std::string> formatDbDateTime(const DbDateTime &value);

/// Reads the file's text form. A text ending in an offset (optional blank, sign, two digits of
/// hours, optionally an optional colon and two digits of minutes) is a local value with that
/// offset; any other text is UTC, with or without its final "Z". Anything else is a decoding
/// failure that quotes the text.
Result<DbDateTime> parseDbDateTime(std::string_view text);

/// Stored values of the typed columns. Writes cannot fail except a local date-time with an
/// offset of seconds; reads fail with a decoding failure naming the column when the stored value
/// has the wrong storage class (or is NULL, for a non-optional read).
SqlValue toSqlValue(std::string_view text);
SqlValue toSqlValue(const char *text);
SqlValue toSqlValue(const std::string &text);
SqlValue toSqlValue(std::int64_t number);
SqlValue toSqlValue(int number);
SqlValue toSqlValue(double number);
/// 1 for true, 0 for false; the column's CHECK keeps anything else out.
SqlValue toSqlValue(bool flag);
Result<SqlValue> toSqlValue(const DbDateTime &value);
SqlValue toSqlValue(const nlohmann::ordered_json &value);

Result<std::string> readSqlText(const SqlValue &value, std::string_view column);
Result<std::int64_t> readSqlInteger(const SqlValue &value, std::string_view column);
/// An INTEGER column read as a real is widened; text is refused.
Result<double> readSqlReal(const SqlValue &value, std::string_view column);
/// False for 0, true for any other integer.
Result<bool> readSqlBool(const SqlValue &value, std::string_view column);
Result<DbDateTime> readSqlDateTime(const SqlValue &value, std::string_view column);
Result<nlohmann::ordered_json> readSqlJson(const SqlValue &value, std::string_view column);

/// Reads one column of a row by its SQL name, optionally prefixed by a table alias and a dot.
/// `readColumn` fails when the column is missing or NULL; `readOptionalColumn` gives none for NULL.
template <typename T, typename Read>
Result<T> readColumn(const SqlRow &row, std::string_view column, Read read,
                     std::string_view alias = {})
{
    const std::string name =
        alias.empty() ? std::string(column) : std::string(alias) + "." + std::string(column);
    const SqlValue *value = row.find(name);
    if (!value)
        return Failure::decoding("Column " + name + " is missing from the row");
    if (isSqlNull(*value))
        return Failure::decoding("Column " + name + " is NULL but not nullable");
    return read(*value, name);
}

template <typename T, typename Read>
Result<std::optional<T>> readOptionalColumn(const SqlRow &row, std::string_view column, Read read,
                                            std::string_view alias = {})
{
    const std::string name =
        alias.empty() ? std::string(column) : std::string(alias) + "." + std::string(column);
    const SqlValue *value = row.find(name);
    if (!value)
        return Failure::decoding("Column " + name + " is missing from the row");
    if (isSqlNull(*value))
        return std::optional<T>{};
    Result<T> read_ = read(*value, name);
    if (!read_)
        return read_.failure();
    return std::optional<T>{std::move(read_).value()};
}

} // namespace zavro
