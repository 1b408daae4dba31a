/*
 * Checks ISO 8601 timestamps on two levels. parseIsoTime gives a point in time plus a flag telling
 * whether the text named a zone, while readIsoTimeText gives the wall clock, zone kind and offset
 * as written, without applying the offset. Tables pair a text with a count of microseconds, and an
 * empty optional means the text must be refused. The writing side is checked against fixed UTC
 * texts and, for wall clocks, by reading the written text back.
 */
#include "core/time/iso_time.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;

namespace {

// The tick of system_clock differs between standard libraries, so the cast to microseconds gives
// the tables one unit on every platform.
std::int64_t epochMicros(const IsoTime &time)
{
    return duration_cast<microseconds>(time.time.time_since_epoch()).count();
}

} // namespace

TEST(IsoTime, ParsesEveryAcceptedFormAndRejectsTheRest)
{
    struct Case
    {
        const char *text;
        std::optional<std::int64_t> epochMicros;
    };
    // Offsets are subtracted to reach UTC: 10:00 at -0130 is 11:30 UTC, 5400 seconds more than the
    // first case. Nine fraction digits are cut, not rounded, so .123456789 ends in 123456.
    const Case cases[] = {
        {"2024-03-01T10:00:00Z", 1709287200000000},
        {"2024-03-01T10:00:00.123Z", 1709287200123000},
        {"2024-03-01T10:00:00.123456789Z", 1709287200123456},
        {"2024-03-01T10:00:00+01:00", 1709283600000000},
        {"2024-03-01T10:00:00-0130", 1709292600000000},
        {"2024-03-01 10:00:00Z", 1709287200000000},
        {"2024-03-01T10:00Z", 1709287200000000},
        {"2024-02-30T10:00:00Z", std::nullopt},
        {"2024-03-01T24:00:00Z", std::nullopt},
        {"2024-03-01T10:00:00Zjunk", std::nullopt},
        {"9999-01-01T00:00:00Z", std::nullopt}, // beyond what a time point holds
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseIsoTime(c.text);
        // Comparing optionals lets one check cover both a wrong value and a text that was wrongly
        // accepted or refused.
        EXPECT_EQ(parsed ? std::optional(epochMicros(*parsed)) : std::nullopt, c.epochMicros);
        if (parsed) {
            EXPECT_TRUE(parsed->hasZone);
        }
    }
}

TEST(IsoTime, AZoneLessTextIsTheLocalWallClock)
{
    const auto parsed = parseIsoTime("2024-03-01T10:00:00");
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->hasZone);
    // Qt works out the expected instant in the zone of the machine, so the test holds wherever it
    // runs.
    const QDateTime local(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime);
    EXPECT_EQ(duration_cast<milliseconds>(parsed->time.time_since_epoch()).count(),
              local.toMSecsSinceEpoch());
}

TEST(IsoTime, FormatsUtcWithMillisecondsOrMicroseconds)
{
    const auto at = system_clock::time_point{} + milliseconds{1709287200123};
    EXPECT_EQ(formatIsoTimeUtc(at), "2024-03-01T10:00:00.123Z");
    EXPECT_EQ(formatIsoTimeUtc(at + microseconds{4}), "2024-03-01T10:00:00.123004Z");
    // The largest input is held at a limit instead of overflowing: 9'000'000'000'000 ms is 9e18
    // ns, just under the 9.22e18 that a signed 64-bit count can hold.
    EXPECT_EQ(timeFromEpochMillis(std::numeric_limits<std::int64_t>::max()),
              system_clock::time_point{} + milliseconds{9'000'000'000'000});
}

TEST(IsoTimeText, ReadsTheFieldsAndZoneOfEveryForm)
{
    using Zone = IsoTimeText::Zone;
    struct Case
    {
        const char *text;
        std::optional<std::int64_t> wallMicros; // wall clock as if it were UTC
        Zone zone;
        int offsetMinutes;
    };
    constexpr std::int64_t tenOClock = 1709287200000000;
    // The offset is reported but leaves the wall clock alone, so 10:00 at +01:00 still counts as
    // tenOClock. A bare date means midnight, ten hours or 36000000000 µs earlier.
    const Case cases[] = {
        {"2024-03-01T10:00:00", tenOClock, Zone::none, 0},
        {"2024-03-01t10:00:00z", tenOClock, Zone::utc, 0},
        {"2024-03-01T10:00:00 +01:00", tenOClock, Zone::offset, 60},
        {"2024-03-01T10:00:00-02", tenOClock, Zone::offset, -120},
        {"2024-03-01T10:00:00,5+0530", tenOClock + 500000, Zone::offset, 330},
        {"2024-03-01", tenOClock - 36000000000, Zone::none, 0},
        {"+012345-01-02T03:04:05Z", -1, Zone::utc, 0}, // checked below by year
        {"2024-03-01T10:00:00+01:", std::nullopt, Zone::none, 0},
        {"2024-03-01T10:00:00+24:00", std::nullopt, Zone::none, 0},
        {"2024-03-01T10:60", std::nullopt, Zone::none, 0},
        {"2024-03-01T10", std::nullopt, Zone::none, 0},
        {"+999999-01-01", std::nullopt, Zone::none, 0}, // past what a microsecond count holds
        {"2024-3-1", std::nullopt, Zone::none, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto fields = readIsoTimeText(c.text);
        ASSERT_EQ(fields.has_value(), c.wallMicros.has_value());
        if (!fields)
            continue;
        EXPECT_EQ(fields->zone, c.zone);
        EXPECT_EQ(fields->offset, minutes{c.offsetMinutes});
        // A negative count is a marker, not a time: such a case compares only the year.
        if (*c.wallMicros >= 0) {
            EXPECT_EQ(fields->wallClock.time_since_epoch().count(), *c.wallMicros);
        } else {
            EXPECT_EQ(int(year_month_day{floor<days>(fields->wallClock)}.year()), 12345);
        }
    }
}

TEST(IsoTimeText, WrittenWallClocksReadBack)
{
    for (const int year : {-1, 0, 1970, 9999, 10000, 123456}) {
        SCOPED_TRACE(year);
        // Years outside 0 to 9999 don't fit four plain digits, and the 5 µs would be lost if the
        // text stopped at milliseconds.
        const local_time<microseconds> time =
            local_days{std::chrono::year{year} / 2 / 3} + hours{4} + microseconds{5};
        std::string text;
        appendIsoWallClock(text, time);
        const auto back = readIsoTimeText(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->wallClock, time);
    }
}
