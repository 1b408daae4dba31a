/*
 * Checks one field list used in two directions: readRecordRow fills a record from a row, and
 * writeRecordText turns a record into display text. Both tests pass the same probeFields to these
 * functions, so a field's name, order and secrecy are stated once for reading and printing. The
 * rows are built in memory, with no database behind them.
 */
#include "data/services/zavro_db/dao/typed_table.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zavro;

namespace {

// The printing test fills this aggregate by position, so the member order has to match its
// initializer.
struct Probe
{
    std::string userId;
    std::optional<std::string> accessNote;
    std::int64_t seenCount = 0;
    std::optional<DbDateTime> lastSeenAt;
};

// Both parameters are generic, so the list can take a reading or a printing visitor. The names
// given are member names; reading turns lastSeenAt into the column last_seen_at.
const auto probeFields = [](auto &r, auto &v) {
    v.field("userId", r.userId)
        .secret("accessNote", r.accessNote)
        .field("seenCount", r.seenCount)
        .field("lastSeenAt", r.lastSeenAt);
};

// Names and values pair up by position, so both lists need the same order and length.
SqlRow rowOf(std::vector<std::string> names, std::vector<SqlValue> values)
{
    return SqlRow(std::make_shared<const std::vector<std::string>>(std::move(names)),
                  std::move(values));
}

} // namespace

TEST(TypedTable, AFieldListReadsTheSnakeCaseColumnOfEachField)
{
    const auto read = readRecordRow<Probe>(
        rowOf({"user_id", "access_note", "seen_count", "last_seen_at"},
              {std::string("u1"), std::string("n"), std::int64_t{3}, SqlNull{}}),
        probeFields);
    ASSERT_TRUE(read.ok()) << read.failure().toString();
    EXPECT_EQ(read->userId, "u1");
    EXPECT_EQ(read->accessNote, std::optional<std::string>("n"));
    EXPECT_EQ(read->seenCount, 3);
    EXPECT_FALSE(read->lastSeenAt.has_value());

    // A column named after the field itself is not the stored one.
    const auto camel =
        readRecordRow<Probe>(rowOf({"userId", "access_note", "seen_count", "last_seen_at"},
                                   {std::string("u1"), SqlNull{}, std::int64_t{3}, SqlNull{}}),
                             probeFields);
    ASSERT_FALSE(camel.ok());
    // The failure must name the column that was looked for, not the field.
    EXPECT_NE(camel.failure().toString().find("user_id"), std::string::npos);
}

TEST(TypedTable, AFieldListPrintsASecretMaskedAndAnAbsentOneAsNull)
{
    // An absent secret prints as null rather than masked, so the text still shows whether a value
    // was there.
    const std::pair<std::optional<std::string>, const char *> cases[] = {
        {std::string("hunter2"),
         "Probe(userId: u1, accessNote: [REDACTED], seenCount: 2, lastSeenAt: null)"},
        {std::nullopt, "Probe(userId: u1, accessNote: null, seenCount: 2, lastSeenAt: null)"},
    };
    for (const auto &[note, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(writeRecordText("Probe", Probe{"u1", note, 2, std::nullopt}, probeFields),
                  expected);
    }
}
