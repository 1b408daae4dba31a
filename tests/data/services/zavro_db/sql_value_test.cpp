/*
 * Checks the helpers that turn lists of values into SQL text and arguments to bind. Values are the
 * integers 0, 1, 2 and so on, so a lost, doubled or moved value shows up when lists are compared.
 * The placeholder test fixes the format that the padding test then takes as its expected text.
 */
#include "data/services/zavro_db/sql_value.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zavro;

TEST(SqlPlaceholders, GivesOneMarkPerValue)
{
    EXPECT_EQ(sqlPlaceholders(0), "");
    EXPECT_EQ(sqlPlaceholders(1), "?");
    EXPECT_EQ(sqlPlaceholders(3), "?,?,?");
}

TEST(ChunkSqlArgs, KeepsEveryStatementUnderTheVariableLimit)
{
    struct Case
    {
        std::size_t values;
        std::size_t reserved;
        std::size_t limit;
        std::vector<std::size_t> chunkSizes;
    };
    // The reserved variables come off the limit first: 1000 values with 1 reserved under 999 leave
    // room for 998 a chunk, so the sizes are 998 and 2. An empty list gives no chunk at all, not
    // one empty chunk.
    const Case cases[] = {
        {0, 0, 999, {}},          {999, 0, 999, {999}}, {1000, 0, 999, {999, 1}},
        {1000, 1, 999, {998, 2}}, {5, 2, 4, {2, 2, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.values);
        SqlArgs values;
        for (std::size_t i = 0; i < c.values; ++i)
            values.emplace_back(static_cast<std::int64_t>(i));
        const auto chunks = chunkSqlArgs(values, c.reserved, c.limit);
        std::vector<std::size_t> sizes;
        SqlArgs joined;
        for (const auto &chunk : chunks) {
            sizes.push_back(chunk.size());
            joined.insert(joined.end(), chunk.begin(), chunk.end());
        }
        EXPECT_EQ(sizes, c.chunkSizes);
        EXPECT_EQ(joined, values); // nothing lost, nothing reordered
    }
    // Four reserved variables under a limit of four leave no room for even one value, so no chunk
    // size could work and the call throws.
    EXPECT_THROW(chunkSqlArgs({std::int64_t{1}}, 4, 4), std::invalid_argument);
}

TEST(PadSqlList, PadsToAPowerOfTwoWithTheLastValueAndKeepsTheListInOrder)
{
    struct Case
    {
        std::size_t values;
        std::size_t padded;
    };
    const Case cases[] = {{0, 0}, {1, 1},     {2, 2},     {3, 4},
                          {5, 8}, {128, 128}, {129, 256}, {500, 512}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.values);
        SqlArgs values;
        for (std::size_t i = 0; i < c.values; ++i)
            values.emplace_back(static_cast<std::int64_t>(i));
        // padSqlList grows the list in place, so the copy keeps what the caller passed in.
        const SqlArgs original = values;
        const auto marks = padSqlList(values);
        EXPECT_EQ(marks, sqlPlaceholders(c.padded));
        ASSERT_EQ(values.size(), c.padded);
        EXPECT_TRUE(std::equal(original.begin(), original.end(), values.begin()));
        // With 5 values padded to 8, indexes 5, 6 and 7 must repeat the last value, 4. For the
        // empty list the loop does not run, so back() is not called on an empty vector.
        for (std::size_t i = c.values; i < c.padded; ++i)
            EXPECT_EQ(values[i], original.back()) << i;
    }
}

TEST(QuoteSqlIdentifier, DoublesQuotes)
{
    EXPECT_EQ(quoteSqlIdentifier("user_settings"), "\"user_settings\"");
    EXPECT_EQ(quoteSqlIdentifier("a\"b"), "\"a\"\"b\"");
}
