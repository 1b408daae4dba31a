/*
 * Checks the conversion between ISO 8601 text and system clock time points in both directions.
 * Parsing is compared as whole microseconds since the epoch, with separate checks for text with
 * and without a zone. Formatting is checked at two precisions, along with the upper limit for
 * epoch milliseconds.
 */
#include "domain/crdt/iso_time.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;

namespace {

// The cast drops anything finer than a microsecond, so .123456789 compares as 123456.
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
        // Empty means the text must be rejected. An offset is subtracted to reach UTC: 10:00 at
        // +01:00 is 09:00Z, 3600 s less than the first row, while -0130 gives 11:30Z, 5400 s more.
        std::optional<std::int64_t> epochMicros;
    };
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
    // Qt works out the expected instant from the machine's own zone, so the test holds wherever it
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
    // An oversized count is clamped to 9'000'000'000'000 ms instead of overflowing a finer clock
    // tick.
    EXPECT_EQ(timeFromEpochMillis(std::numeric_limits<std::int64_t>::max()),
              system_clock::time_point{} + milliseconds{9'000'000'000'000});
}
