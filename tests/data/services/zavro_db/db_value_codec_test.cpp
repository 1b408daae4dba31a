/*
 * Pins down how dates, booleans and JSON are turned into stored SQL values and read back. Dates
 * are tested in both directions: a writing table that also parses its own output, and a reading
 * table with looser spellings and refused input. Expected dates are built from UTC instants by
 * codecInstant, with the offset passed separately for local values.
 */
#include "data/services/zavro_db/db_value_codec.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace std::chrono;

namespace {

// The parts are taken as UTC. The year may be negative, and micros is the whole fraction: 123000
// means .123 seconds.
DbInstant codecInstant(int y, unsigned m, unsigned d, int hh, int mm, int ss, int micros = 0)
{
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss} +
           microseconds{micros};
}

} // namespace

TEST(DbDateTime, WritesTheFileForm)
{
    struct Case
    {
        DbDateTime value;
        const char *text;
    };
    // The fraction has three digits unless microseconds need six: 123000 gives .123, 123456 gives
    // .123456. Local cases hold the UTC instant and print the wall time: 15:30 with an offset of
    // -330 minutes becomes 10:00 -05:30. Years 12345 and -1 take a sign and six digits.
    const Case cases[] = {
        {DbDateTime::utc(codecInstant(2024, 3, 1, 10, 0, 0)), "2024-03-01T10:00:00.000Z"},
        {DbDateTime::utc(codecInstant(2024, 3, 1, 10, 0, 0, 123000)), "2024-03-01T10:00:00.123Z"},
        {DbDateTime::utc(codecInstant(2024, 3, 1, 10, 0, 0, 123456)),
         "2024-03-01T10:00:00.123456Z"},
        {DbDateTime::local(codecInstant(2024, 3, 1, 9, 0, 0), hours{1}),
         "2024-03-01T10:00:00.000 +01:00"},
        {DbDateTime::local(codecInstant(2024, 3, 1, 15, 30, 0), -minutes{330}),
         "2024-03-01T10:00:00.000 -05:30"},
        {DbDateTime::utc(codecInstant(12345, 1, 2, 3, 4, 5)), "+012345-01-02T03:04:05.000Z"},
        {DbDateTime::utc(codecInstant(-1, 1, 2, 3, 4, 5)), "-000001-01-02T03:04:05.000Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto text = formatDbDateTime(c.value);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(text.value(), c.text);
        // Every written form reads back as the same instant in the same zone form.
        const auto back = parseDbDateTime(text.value());
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.value(), c.value);
    }
}

TEST(DbDateTime, RefusesALocalOffsetWithSeconds)
{
    // 3630 seconds is one hour and 30 seconds, which an offset written as hours and minutes can't
    // hold; the failure must quote the number.
    const auto text =
        formatDbDateTime(DbDateTime::local(codecInstant(2024, 3, 1, 9, 0, 0), seconds{3630}));
    ASSERT_FALSE(text.ok());
    EXPECT_NE(text.failure().message()->find("3630"), std::string::npos);
}

TEST(DbDateTime, ReadsOffsetsAsLocalAndEverythingElseAsUtc)
{
    struct Case
    {
        const char *text;
        std::optional<DbDateTime> value;
    };
    // The offset is subtracted to get the instant: 10:00 +0100 is 09:00 UTC and 10:00 -02 is 12:00
    // UTC. A bare date means midnight UTC, and nullopt marks text that must be refused.
    const Case cases[] = {
        {"2024-03-01T10:00:00.000",
         DbDateTime::utc(codecInstant(2024, 3, 1, 10, 0, 0))}, // no "Z": UTC
        {"2024-03-01T10:00:00Z", DbDateTime::utc(codecInstant(2024, 3, 1, 10, 0, 0))},
        {"2024-03-01 10:00:00.5", DbDateTime::utc(codecInstant(2024, 3, 1, 10, 0, 0, 500000))},
        {"2024-03-01T10:00:00+0100",
         DbDateTime::local(codecInstant(2024, 3, 1, 9, 0, 0), hours{1})},
        {"2024-03-01T10:00:00 -02",
         DbDateTime::local(codecInstant(2024, 3, 1, 12, 0, 0), -hours{2})},
        {"2024-03-01", DbDateTime::utc(codecInstant(2024, 3, 1, 0, 0, 0))},
        {"-0001-01-02T03:04:05Z", DbDateTime::utc(codecInstant(-1, 1, 2, 3, 4, 5))}, // older files
        {"2024-03-01T10:00:00 +24:00", std::nullopt},
        {"2024-02-30T10:00:00Z", std::nullopt}, // no such day
        {"2024-03-01T25:00:00Z", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseDbDateTime(c.text);
        // valueOrNull turns a failed parse into an empty optional, so accepted and refused cases
        // share one comparison.
        EXPECT_EQ(parsed.valueOrNull(), c.value);
    }
}

TEST(DbStoredValues, BooleansAreZeroAndOneAndReadAnyNonZeroAsTrue)
{
    EXPECT_EQ(toSqlValue(true), SqlValue{std::int64_t{1}});
    EXPECT_EQ(toSqlValue(false), SqlValue{std::int64_t{0}});
    EXPECT_FALSE(readSqlBool(std::int64_t{0}, "flag").value());
    EXPECT_TRUE(readSqlBool(std::int64_t{7}, "flag").value());
    // Text is refused even when it spells a number.
    EXPECT_FALSE(readSqlBool(std::string("1"), "flag").ok());
}

TEST(DbStoredValues, JsonTravelsAsItsText)
{
    // An ordered_json keeps insertion order, so "b" stays before "a" in the text; the default json
    // type would sort the keys.
    const nlohmann::ordered_json value = {{"b", 1}, {"a", {true, nullptr}}};
    const auto stored = toSqlValue(value);
    EXPECT_EQ(std::get<std::string>(stored), R"({"b":1,"a":[true,null]})");
    EXPECT_EQ(readSqlJson(stored, "payload").value(), value);
    // Malformed text has to come back as a failed result, not as an exception.
    EXPECT_FALSE(readSqlJson(std::string("{broken"), "payload").ok());
}
