/*
 * Turns ISO-8601 text into points in time and back. Reading has two stages: a cursor walks the
 * text from year to zone and yields wall-clock fields plus an optional zone, then that zone is
 * applied, with Qt resolving times of the local zone. Text that does not fit gives an empty
 * result. Writing splits a time into day and time of day and appends padded digits; the UTC form
 * is the wall-clock form plus a Z.
 */
#include "core/time/iso_time.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstdlib>

namespace zavro {

namespace {

using namespace std::chrono;

// Years a microsecond count holds with room to spare; six-digit years past it are refused rather
// than overflowing.
constexpr long long maxYear = 200000;

// A failed read leaves the position where it was, so a caller can try another form at the same
// place, as readYear does with six and then four digits. It holds only a view, so the text must
// outlive it.
class Cursor
{
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    // At the end this yields a NUL, which equals none of the characters the callers pass to
    // take(), so take() needs no bounds check of its own.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool takeEither(char a, char b) { return take(a) || take(b); }
    /// Exactly `count` digits.
    std::optional<long long> digits(std::size_t count)
    {
        // Checked before the loop, which indexes the text without looking at its end.
        if (m_pos + count > m_text.size())
            return std::nullopt;
        long long value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = m_text[m_pos + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        m_pos += count;
        return value;
    }
    /// One or more digits as a fraction of a second, in microseconds (digits past six dropped).
    std::optional<long long> fractionMicros()
    {
        long long micros = 0;
        int count = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            // Later digits are still consumed, so the cursor ends up at the zone, but they no
            // longer count: .1234569 gives 123456, cut and not rounded.
            if (count < 6)
                micros = micros * 10 + (peek() - '0');
            ++count;
            ++m_pos;
        }
        if (count == 0)
            return std::nullopt;
        // Scales short fractions up to microseconds: .5 reads as 5 and is multiplied by ten five
        // times, giving 500000.
        for (int i = count; i < 6; ++i)
            micros *= 10;
        return micros;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

std::optional<long long> readYear(Cursor &in)
{
    if (in.peek() == '+' || in.peek() == '-') {
        const long long sign = in.take('-') ? -1 : (in.take('+'), 1);
        // Six digits must be tried first: with four first, +012024 would read as year 120 and
        // leave "24" where the dash belongs.
        auto year = in.digits(6);
        // Files written before years were always six digits with a sign hold "-YYYY".
        if (!year)
            year = in.digits(4);
        if (!year || *year > maxYear)
            return std::nullopt;
        return sign * *year;
    }
    return in.digits(4);
}

// Zero-padded decimal digits; the database formats a date-time per row, so no printf here.
void appendDigits(std::string &out, long long value, int width)
{
    // Digits come out lowest first and are copied back in reverse: 7 at width 3 is stored as 7, 0,
    // 0 and written as 007. The value must not be negative, and the width is a minimum, so longer
    // numbers are not cut.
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

} // namespace

std::optional<IsoTimeText> readIsoTimeText(std::string_view text)
{
    Cursor in(text);
    const auto year = readYear(in);
    if (!year || !in.take('-'))
        return std::nullopt;
    const auto month = in.digits(2);
    if (!month || !in.take('-'))
        return std::nullopt;
    const auto day = in.digits(2);
    if (!day)
        return std::nullopt;
    // Month and day have two digits and so fit their chrono types unchanged; ok() then refuses
    // month 13 or 30 February.
    const year_month_day date{std::chrono::year{static_cast<int>(*year)},
                              std::chrono::month{static_cast<unsigned>(*month)},
                              std::chrono::day{static_cast<unsigned>(*day)}};
    if (!date.ok())
        return std::nullopt;

    // Parts that the text leaves out stay zero, so a date alone means midnight.
    long long hour = 0, minute = 0, second = 0, micros = 0;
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
            if (in.takeEither('.', ',')) {
                const auto f = in.fractionMicros();
                if (!f)
                    return std::nullopt;
                micros = *f;
            }
        }
        // The digits cannot be negative, so upper bounds are enough. A leap second written as 60
        // is refused as well.
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }

    IsoTimeText result;
    result.wallClock =
        local_days{date} + hours{hour} + minutes{minute} + seconds{second} + microseconds{micros};
    if (in.takeEither('Z', 'z')) {
        result.zone = IsoTimeText::Zone::utc;
    } else {
        in.take(' ');
        if (in.peek() == '+' || in.peek() == '-') {
            const int sign = in.take('-') ? -1 : (in.take('+'), 1);
            const auto h = in.digits(2);
            if (!h)
                return std::nullopt;
            const bool colon = in.take(':');
            // Minutes may be missing only when the text ends right after the hours: +05 is five
            // hours, while "+05:" still demands two digits and fails.
            const auto m = (in.atEnd() && !colon) ? std::optional<long long>{0} : in.digits(2);
            if (!m || *h > 23 || *m > 59)
                return std::nullopt;
            result.zone = IsoTimeText::Zone::offset;
            // The sign covers hours and minutes together: -05:30 becomes -(5 * 60 + 30) = -330
            // minutes.
            result.offset = minutes{sign * (*h * 60 + *m)};
        }
    }
    if (!in.atEnd())
        return std::nullopt;
    return result;
}

std::optional<IsoTime> parseIsoTime(std::string_view text)
{
    const auto fields = readIsoTimeText(text);
    if (!fields)
        return std::nullopt;
    // A nanosecond time point spans the years 1678 to 2261; a time outside cannot be held.
    const auto year = static_cast<int>(year_month_day{floor<days>(fields->wallClock)}.year());
    // This has to come before the cast to the clock's finer unit, which could overflow. Testing
    // whole years leaves months to spare at both ends, so applying an offset of up to 23:59 stays
    // in range.
    if (year < 1678 || year > 2261)
        return std::nullopt;
    if (fields->zone != IsoTimeText::Zone::none) {
        // Local time is UTC plus the offset, so the offset is subtracted: 12:00+02:00 is 10:00
        // UTC.
        const auto utc =
            sys_time<microseconds>{fields->wallClock.time_since_epoch()} - fields->offset;
        return IsoTime{time_point_cast<system_clock::duration>(utc), true};
    }
    // A wall-clock time of the local zone.
    const auto day = floor<days>(fields->wallClock);
    const year_month_day date{day};
    const hh_mm_ss<microseconds> clock{fields->wallClock - day};
    // QTime holds no more than milliseconds, so the fraction is split: of 123456 microseconds, 123
    // ms go through Qt and the remaining 456 are added back to the instant below.
    const auto micros = clock.subseconds().count();
    const QDateTime local(
        QDate(static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
              static_cast<unsigned>(date.day())),
        QTime(static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
              static_cast<int>(clock.seconds().count()), static_cast<int>(micros / 1000)),
        Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    const auto instant = system_clock::time_point{} + milliseconds{local.toMSecsSinceEpoch()} +
                         microseconds{micros % 1000};
    return IsoTime{instant, false};
}

void appendIsoWallClock(std::string &out, local_time<microseconds> time)
{
    // Rounding down, not towards zero, keeps the time of day positive before 1970: one hour before
    // the epoch is the previous day at 23:00.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<microseconds> clock{time - day};
    const auto micros = clock.subseconds().count();
    const int year = static_cast<int>(date.year());
    // Year 12024 becomes +012024 and year -44 becomes -000044, forms that readYear takes with its
    // six-digit branch. The sign is written here because appendDigits takes no negative values.
    if (year < 0 || year > 9999) {
        out += year < 0 ? '-' : '+';
        appendDigits(out, std::abs(year), 6);
    } else {
        appendDigits(out, year, 4);
    }
    out += '-';
    appendDigits(out, static_cast<unsigned>(date.month()), 2);
    out += '-';
    appendDigits(out, static_cast<unsigned>(date.day()), 2);
    out += 'T';
    appendDigits(out, clock.hours().count(), 2);
    out += ':';
    appendDigits(out, clock.minutes().count(), 2);
    out += ':';
    appendDigits(out, clock.seconds().count(), 2);
    out += '.';
    appendDigits(out, micros / 1000, 3);
    // The last three digits appear only when they are not all zero: 123000 gives .123, 123456
    // gives .123456 and 500 gives .000500.
    if (micros % 1000 != 0)
        appendDigits(out, micros % 1000, 3);
}

std::string formatIsoTimeUtc(system_clock::time_point time)
{
    std::string text;
    text.reserve(32);
    // The UTC count is relabelled as a local time just to share the writer; no zone conversion
    // takes place.
    appendIsoWallClock(
        text, local_time<microseconds>{time_point_cast<microseconds>(time).time_since_epoch()});
    text += 'Z';
    return text;
}

system_clock::time_point timeFromEpochMillis(std::int64_t millis)
{
    // On a clock that counts nanoseconds this limit is 9e18, just under the 64-bit maximum of
    // about 9.22e18. Clamping comes before the conversion, which would otherwise overflow.
    constexpr std::int64_t limit = 9'000'000'000'000;
    return system_clock::time_point{} + milliseconds{std::clamp(millis, -limit, limit)};
}

} // namespace zavro
