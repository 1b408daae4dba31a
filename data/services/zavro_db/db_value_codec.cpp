#include "data/services/zavro_db/db_value_codec.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace zavro {

namespace {

using namespace std::chrono;

// Zero-padded decimal digits; a batch formats a date-time per row, so no printf here.
void appendDigits(std::string &out, long long value, int width)
{
    char buffer[24];
    int length = 0;
    do {
        buffer[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (length < width)
        buffer[length++] = '0';
    while (length > 0)
        out += buffer[--length];
}

void appendYear(std::string &out, int year)
{
    if (year < -9999 || year > 9999) {
        out += year < 0 ? '-' : '+';
        appendDigits(out, std::abs(year), 6);
    } else {
        if (year < 0)
            out += '-';
        appendDigits(out, std::abs(year), 4);
    }
}

// The wall-clock fields of an instant.
std::string wallClockText(DbInstant instant)
{
    const auto day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss<microseconds> time{instant - day};
    const auto micros = time.subseconds().count();
    std::string text;
    text.reserve(40);
    appendYear(text, static_cast<int>(date.year()));
    text += '-';
    appendDigits(text, static_cast<unsigned>(date.month()), 2);
    text += '-';
    appendDigits(text, static_cast<unsigned>(date.day()), 2);
    text += 'T';
    appendDigits(text, time.hours().count(), 2);
    text += ':';
    appendDigits(text, time.minutes().count(), 2);
    text += ':';
    appendDigits(text, time.seconds().count(), 2);
    text += '.';
    appendDigits(text, micros / 1000, 3);
    if (micros % 1000 != 0)
        appendDigits(text, micros % 1000, 3);
    return text;
}

Failure badDateTime(std::string_view text)
{
    return Failure::decoding("Invalid date-time text: \"" + std::string(text) + "\"");
}

struct Cursor
{
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    char peek() const { return done() ? '\0' : text[at]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++at;
        return true;
    }
    // Exactly `count` digits.
    std::optional<long long> digits(std::size_t count)
    {
        if (at + count > text.size())
            return std::nullopt;
        long long value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text[at + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        at += count;
        return value;
    }
};

// Splits a trailing offset off the text: optional blank, sign, hh, optionally [:]mm.
std::optional<seconds> takeTrailingOffset(std::string_view &text)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (const std::size_t length : {6u, 5u, 3u}) {
        if (text.size() < length)
            continue;
        const auto tail = text.substr(text.size() - length);
        const char sign = tail[0];
        if (sign != '+' && sign != '-')
            continue;
        bool shaped = isDigit(tail[1]) && isDigit(tail[2]);
        if (length == 6)
            shaped = shaped && tail[3] == ':' && isDigit(tail[4]) && isDigit(tail[5]);
        if (length == 5)
            shaped = shaped && isDigit(tail[3]) && isDigit(tail[4]);
        if (!shaped)
            continue;
        // The date's own "-" must not be taken for an offset: an offset follows a time.
        const auto head = text.substr(0, text.size() - length);
        if (head.find(':') == std::string_view::npos)
            continue;
        const int hours = (tail[1] - '0') * 10 + (tail[2] - '0');
        int minutes = 0;
        if (length == 6)
            minutes = (tail[4] - '0') * 10 + (tail[5] - '0');
        if (length == 5)
            minutes = (tail[3] - '0') * 10 + (tail[4] - '0');
        text = head;
        if (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        const seconds offset = hours * 3600s + minutes * 60s;
        return sign == '-' ? -offset : offset;
    }
    return std::nullopt;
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
    const auto magnitude = offset.count() < 0 ? -offset.count() : offset.count();
    std::string text = wallClockText(value.instant + offset);
    text += offset.count() < 0 ? " -" : " +";
    appendDigits(text, magnitude / 3600, 2);
    text += ':';
    appendDigits(text, magnitude % 3600 / 60, 2);
    return text;
}

Result<DbDateTime> parseDbDateTime(std::string_view whole)
{
    std::string_view text = whole;
    const auto offset = takeTrailingOffset(text);
    if (!offset && !text.empty() && (text.back() == 'Z' || text.back() == 'z'))
        text.remove_suffix(1);

    Cursor in{text};
    int sign = 1;
    std::optional<long long> year;
    if (in.peek() == '+' || in.peek() == '-') {
        sign = in.peek() == '-' ? -1 : 1;
        ++in.at;
        const auto save = in.at;
        year = in.digits(6);
        if (!year) {
            in.at = save;
            year = in.digits(4);
        }
    } else {
        year = in.digits(4);
    }
    if (!year || !in.take('-'))
        return badDateTime(whole);
    const auto month = in.digits(2);
    if (!month || !in.take('-'))
        return badDateTime(whole);
    const auto dayOfMonth = in.digits(2);
    if (!dayOfMonth)
        return badDateTime(whole);
    const year_month_day date{std::chrono::year{static_cast<int>(sign * *year)},
                              std::chrono::month{static_cast<unsigned>(*month)},
                              std::chrono::day{static_cast<unsigned>(*dayOfMonth)}};
    if (!date.ok())
        return badDateTime(whole);

    long long hour = 0, minute = 0, second = 0, micros = 0;
    if (!in.done()) {
        if (!in.take('T') && !in.take('t') && !in.take(' '))
            return badDateTime(whole);
        const auto h = in.digits(2);
        if (!h || !in.take(':'))
            return badDateTime(whole);
        const auto m = in.digits(2);
        if (!m)
            return badDateTime(whole);
        hour = *h;
        minute = *m;
        if (in.take(':')) {
            const auto s = in.digits(2);
            if (!s)
                return badDateTime(whole);
            second = *s;
            if (in.take('.') || in.take(',')) {
                long long scale = 100000;
                bool any = false;
                while (!in.done() && in.peek() >= '0' && in.peek() <= '9') {
                    micros += (in.peek() - '0') * scale;
                    scale /= 10;
                    ++in.at;
                    any = true;
                }
                if (!any)
                    return badDateTime(whole);
            }
        }
    }
    if (!in.done() || hour > 23 || minute > 59 || second > 59)
        return badDateTime(whole);

    const DbInstant wall =
        sys_days{date} + hours{hour} + minutes{minute} + seconds{second} + microseconds{micros};
    if (offset)
        return DbDateTime::local(wall - *offset, *offset);
    return DbDateTime::utc(wall);
}

SqlValue toSqlValue(std::string_view text)
{
    return std::string(text);
}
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
    return value.dump();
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
    return parseDbDateTime(*text);
}

Result<nlohmann::ordered_json> readSqlJson(const SqlValue &value, std::string_view column)
{
    const auto *text = std::get_if<std::string>(&value);
    if (!text)
        return wrongClass(column, "JSON text");
    auto parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (parsed.is_discarded())
        return Failure::decoding("Column " + std::string(column) + " does not hold valid JSON");
    return parsed;
}

} // namespace zavro
