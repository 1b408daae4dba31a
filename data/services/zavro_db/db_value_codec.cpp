/*
 * Converts between C++ values and the storage classes of SQL columns, with a text form for
 * date-times and for JSON. The write side picks its conversion by overload; the read side checks
 * which alternative the stored value holds and returns a decoding failure on a mismatch instead of
 * coercing, except that an integer may be read as a real. Date-times pass through one pair of
 * functions that undo each other, so a change to the format must be made in both.
 */
#include "data/services/zavro_db/db_value_codec.h"

#include "core/json/bounded_json.h"
#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace zavro {

namespace {

using namespace std::chrono;

// The wall-clock fields of an instant.
std::string wallClockText(DbInstant instant)
{
    std::string text;
    text.reserve(40);
    // The count is only relabelled as local time, nothing is shifted here; a caller that wants
    // local fields adds the offset first.
    appendIsoWallClock(text, local_time<microseconds>{instant.time_since_epoch()});
    return text;
}

Failure badDateTime(std::string_view text)
{
    return Failure::decoding("Invalid date-time text: \"" + std::string(text) + "\"");
}

} // namespace

Result<std::string> formatDbDateTime(const DbDateTime &value)
{
    if (!value.offset)
        return wallClockText(value.instant) + "Z";
    const auto offset = *value.offset;
    if (offset.count() % 60 != 0)
        return Failure::validation({}, "The local offset " + std::to_string(offset.count()) +
                                           " s is not a whole number of minutes");
    // The sign is written separately, since the digits below need a non-negative number.
    const auto magnitude = offset.count() < 0 ? -offset.count() : offset.count();
    // Readers refuse an offset hour past 23, so such a value would not read back.
    if (magnitude >= 24 * 3600)
        return Failure::validation({}, "The local offset " + std::to_string(offset.count()) +
                                           " s is a day or more");
    // The wall clock is the instant plus the offset: 09:00 UTC with 5400 s is written as 10:30 and
    // " +01:30". An offset of zero still counts as local and gets " +00:00", not "Z".
    std::string text = wallClockText(value.instant + offset);
    text += offset.count() < 0 ? " -" : " +";
    // Works for 0 to 99 only; the checks above keep hours at 23 or less, and the remainder keeps
    // minutes at 59 or less.
    const auto twoDigits = [&text](long long value) {
        text += static_cast<char>('0' + value / 10);
        text += static_cast<char>('0' + value % 10);
    };
    twoDigits(magnitude / 3600);
    text += ':';
    twoDigits(magnitude % 3600 / 60);
    return text;
}

Result<DbDateTime> parseDbDateTime(std::string_view text)
{
    const auto fields = readIsoTimeText(text);
    if (!fields)
        return badDateTime(text);
    const DbInstant wall{fields->wallClock.time_since_epoch()};
    // The file's form has no zone-less local value: without an offset a text is UTC.
    if (fields->zone != IsoTimeText::Zone::offset)
        return DbDateTime::utc(wall);
    const seconds offset = fields->offset;
    // Undoes the shift made when formatting: 10:30 with +01:30 is the instant 09:00 UTC.
    return DbDateTime::local(wall - offset, offset);
}

SqlValue toSqlValue(std::string_view text)
{
    return std::string(text);
}
// Without this overload a string literal would convert to bool before std::string_view and be
// stored as 1. The pointer must not be null.
SqlValue toSqlValue(const char *text)
{
    return std::string(text);
}
SqlValue toSqlValue(const std::string &text)
{
    return text;
}
SqlValue toSqlValue(std::int64_t number)
{
    return number;
}
// Keeps a plain int from being ambiguous between the 64-bit, double and bool overloads.
SqlValue toSqlValue(int number)
{
    return static_cast<std::int64_t>(number);
}
SqlValue toSqlValue(double number)
{
    return number;
}
SqlValue toSqlValue(bool flag)
{
    return std::int64_t{flag ? 1 : 0};
}

Result<SqlValue> toSqlValue(const DbDateTime &value)
{
    auto text = formatDbDateTime(value);
    if (!text)
        return text.failure();
    return SqlValue{std::move(text).value()};
}

SqlValue toSqlValue(const nlohmann::ordered_json &value)
{
    return BoundedJson::dump(value);
}

namespace {

Failure wrongClass(std::string_view column, const char *expected)
{
    return Failure::decoding("Column " + std::string(column) + " does not hold " + expected);
}

} // namespace

Result<std::string> readSqlText(const SqlValue &value, std::string_view column)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    return wrongClass(column, "text");
}

// A real is refused even when it is whole, so 3.0 does not pass as 3.
Result<std::int64_t> readSqlInteger(const SqlValue &value, std::string_view column)
{
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return *number;
    return wrongClass(column, "an integer");
}

Result<double> readSqlReal(const SqlValue &value, std::string_view column)
{
    if (const auto *number = std::get_if<double>(&value))
        return *number;
    // The integer 3 reads as 3.0; beyond 2^53 a double can no longer hold every integer, so the
    // result may be rounded.
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*number);
    return wrongClass(column, "a real");
}

Result<bool> readSqlBool(const SqlValue &value, std::string_view column)
{
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return *number != 0;
    return wrongClass(column, "a boolean");
}

Result<DbDateTime> readSqlDateTime(const SqlValue &value, std::string_view column)
{
    const auto *text = std::get_if<std::string>(&value);
    if (!text)
        return wrongClass(column, "a date-time text");
    // A text that does not parse fails with the text quoted, without the column name.
    return parseDbDateTime(*text);
}

Result<nlohmann::ordered_json> readSqlJson(const SqlValue &value, std::string_view column)
{
    const auto *text = std::get_if<std::string>(&value);
    if (!text)
        return wrongClass(column, "JSON text");
    auto parsed = BoundedJson::parse(*text);
    if (!parsed)
        return Failure::decoding("Column " + std::string(column) + " does not hold valid JSON: " +
                                 parsed.failure().message().value_or(""));
    return parsed;
}

} // namespace zavro
