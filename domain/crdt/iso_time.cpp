/*
 * Converts between ISO-8601 text, epoch milliseconds and system clock time points. Parsing moves
 * one cursor from left to right over the date, an optional time and an optional zone, and gives up
 * at the first piece that does not fit. A text with a zone becomes an instant by chrono arithmetic
 * alone, while one without goes through Qt, which knows the rules of the local zone. Formatting
 * works in UTC and does not depend on the machine's zone.
 */
#include "domain/crdt/iso_time.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zavro {

namespace {

using namespace std::chrono;

// Reads forward over text it does not own, so the characters must outlive the cursor. A read that
// fails leaves the position where it was, which lets the parser try one separator after another.
class Cursor
{
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    /// Exactly `count` digits.
    std::optional<int> digits(int count)
    {
        // Checking the length first lets the loop index the text without a test per character.
        if (m_pos + static_cast<std::size_t>(count) > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = m_text[m_pos + static_cast<std::size_t>(i)];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        m_pos += static_cast<std::size_t>(count);
        return value;
    }
    /// One or more digits as a fraction of a second, in microseconds (digits past six are dropped).
    std::optional<int> fractionMicros()
    {
        int micros = 0;
        int count = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            // Digits past the sixth are still consumed, so the zone after them is found:
            // "1234567Z" gives 123456 and leaves "Z".
            if (count < 6)
                micros = micros * 10 + (peek() - '0');
            ++count;
            ++m_pos;
        }
        if (count == 0)
            return std::nullopt;
        // Short fractions are scaled up to microseconds: "5" is multiplied by ten five times and
        // gives 500000.
        for (int i = count; i < 6; ++i)
            micros *= 10;
        return micros;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

std::optional<IsoTime> parseIsoTime(std::string_view text)
{
    Cursor in(text);
    const auto year = in.digits(4);
    if (!year || !in.take('-'))
        return std::nullopt;
    const auto month = in.digits(2);
    if (!month || !in.take('-'))
        return std::nullopt;
    const auto day = in.digits(2);
    if (!day)
        return std::nullopt;
    // The date type accepts numbers that form no real day; ok() below turns down 2023-02-29 or
    // month 13.
    const year_month_day date{std::chrono::year{*year},
                              std::chrono::month{static_cast<unsigned>(*month)},
                              std::chrono::day{static_cast<unsigned>(*day)}};
    // A nanosecond time point spans the years 1678 to 2261; a year outside cannot be held.
    if (!date.ok() || *year < 1678 || *year > 2261)
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, micros = 0;
    // The time is optional and defaults to midnight. A zone may also follow the date directly, as
    // in "2024-03-01Z".
    if (in.take('T') || in.take('t') || in.take(' ')) {
        const auto h = in.digits(2);
        if (!h || !in.take(':'))
            return std::nullopt;
        const auto m = in.digits(2);
        if (!m)
            return std::nullopt;
        hour = *h;
        minute = *m;
        if (in.take(':')) {
            const auto s = in.digits(2);
            if (!s)
                return std::nullopt;
            second = *s;
            if (in.take('.') || in.take(',')) {
                const auto f = in.fractionMicros();
                if (!f)
                    return std::nullopt;
                micros = *f;
            }
        }
        // Second 60 is turned down as well, so a leap second does not parse.
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }

    std::optional<minutes> offset;
    if (in.take('Z') || in.take('z')) {
        offset = minutes{0};
    } else if (in.peek() == '+' || in.peek() == '-') {
        // The comma expression consumes the plus sign before it yields 1; without that the hour
        // digits would not be next.
        const int sign = in.take('-') ? -1 : (in.take('+'), 1);
        const auto h = in.digits(2);
        if (!h)
            return std::nullopt;
        // The colon is optional, and so are the minutes at the end of the text: "+01" means 60
        // minutes, "+0130" and "+01:30" both mean 90.
        in.take(':');
        const auto m = in.atEnd() ? std::optional<int>{0} : in.digits(2);
        if (!m || *h > 23 || *m > 59)
            return std::nullopt;
        offset = minutes{sign * (*h * 60 + *m)};
    }
    // Without this check a valid beginning followed by other text would pass.
    if (!in.atEnd())
        return std::nullopt;

    if (offset) {
        // The offset is subtracted because it says how far the written clock is ahead of UTC:
        // 10:00 with "+01:00" is 09:00 UTC.
        const auto utc = sys_days{date} + hours{hour} + minutes{minute} + seconds{second}
                         + microseconds{micros} - *offset;
        return IsoTime{time_point_cast<system_clock::duration>(utc), true};
    }
    // A wall-clock time of the local zone.
    const QDateTime local(QDate(*year, *month, *day), QTime(hour, minute, second, micros / 1000),
                          Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    // QTime holds whole milliseconds only, so the rest is added here: of 123456 microseconds, 123
    // milliseconds went through Qt and 456 microseconds are added now.
    const auto instant = system_clock::time_point{} + milliseconds{local.toMSecsSinceEpoch()}
                         + microseconds{micros % 1000};
    return IsoTime{instant, false};
}

system_clock::time_point timeFromEpochMillis(std::int64_t millis)
{
    // In nanoseconds the limit is 9.0e18, just under the 64-bit maximum of about 9.22e18. The
    // clamp has to come before the conversion, which would otherwise overflow on a large stamp.
    constexpr std::int64_t limit = 9'000'000'000'000;
    return system_clock::time_point{} + milliseconds{std::clamp(millis, -limit, limit)};
}

std::string formatIsoTimeUtc(system_clock::time_point time)
{
    const auto micros = time_point_cast<microseconds>(time);
    // Rounding down instead of toward zero keeps the time of day positive before 1970: one
    // millisecond before the epoch is 1969-12-31 at 23:59:59.999.
    const auto day = floor<days>(micros);
    const year_month_day date{day};
    const hh_mm_ss<microseconds> clock{micros - day};
    const auto fraction = clock.subseconds().count();
    char buffer[64];
    // The fraction counts microseconds within the second: 120000 is written as "120", 120001 as
    // "120001".
    if (fraction % 1000 == 0) {
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                      static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                      static_cast<int>(clock.minutes().count()),
                      static_cast<int>(clock.seconds().count()), static_cast<int>(fraction / 1000));
    } else {
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%06dZ",
                      static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                      static_cast<int>(clock.minutes().count()),
                      static_cast<int>(clock.seconds().count()), static_cast<int>(fraction));
    }
    return buffer;
}

} // namespace zavro
