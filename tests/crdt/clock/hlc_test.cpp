/*
 * Checks the stamp type itself: its text form of milliseconds, counter and node id joined by
 * colons, the strictness of the parser, and the ordering that decides which of two writes is
 * newer.
 */
#include "crdt/clock/hlc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace zavro;

TEST(Hlc, ParsesTheTextFormAndRefusesTheRest)
{
    struct Case
    {
        std::string text;
        std::optional<Hlc> expected;
    };
    // Only the first two colons separate parts, so "1:2:a:b" has the node id "a:b". Numbers must
    // be plain digits without sign or space, may have any count of leading zeros, and may reach
    // 9223372036854775807 but not one more. An empty node id is accepted with the all-zero stamp
    // and refused with 1:0.
    const Case cases[] = {
        {"0000000000042:000007:device_0a1b2c3d4e5f", Hlc{42, 7, "device_0a1b2c3d4e5f"}},
        {"5:7:x", Hlc{5, 7, "x"}},
        {"0000000000000:000000:", Hlc{}},
        {"1:2:a:b", Hlc{1, 2, "a:b"}},
        {"0000000000001:000000:", std::nullopt},
        {"12a:000001:n", std::nullopt},
        {"-1:000001:n", std::nullopt},
        {"+1:000001:n", std::nullopt},
        {" 1:000001:n", std::nullopt},
        {"1::n", std::nullopt},
        {"1:2", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999:000001:n", std::nullopt}, // past 64 bits
        {"9223372036854775807:9223372036854775807:n",
         Hlc{9'223'372'036'854'775'807, 9'223'372'036'854'775'807, "n"}},
        {"9223372036854775808:000001:n", std::nullopt},
        {"1:9223372036854775808:n", std::nullopt},
        {"0000000000000000000000042:0000000000000000000000007:n", Hlc{42, 7, "n"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Hlc::parse(c.text);
        if (c.expected) {
            ASSERT_TRUE(parsed.ok()) << parsed.failure().toString();
            EXPECT_EQ(parsed.value(), *c.expected);
        } else {
            ASSERT_FALSE(parsed.ok());
            // The message quotes the refused text in full.
            EXPECT_EQ(parsed.failure().message(), "Invalid HLC string: " + c.text);
        }
    }
}

TEST(Hlc, TextFormPadsButNeverCuts)
{
    EXPECT_EQ((Hlc{42, 7, "device_0a1b2c3d4e5f"}.toString()),
              "0000000000042:000007:device_0a1b2c3d4e5f");
    EXPECT_EQ((Hlc{1, 2, "a:b"}.toString()), "0000000000001:000002:a:b");
    // A counter of seven digits is wider than the padding and is written whole. Cutting it to six
    // would turn it into a different stamp.
    EXPECT_EQ((Hlc{1, 1234567, "n"}.toString()), "0000000000001:1234567:n");
    EXPECT_EQ((Hlc{12345678901234, 0, "n"}.toString()), "12345678901234:000000:n");
    EXPECT_EQ(Hlc{}.toString(), "0000000000000:000000:");
}

TEST(Hlc, OrdersByMillisThenCounterThenNodeIdInUtf16)
{
    // Later parts count only when the earlier ones are equal: the higher counter 9 and node "z"
    // can't make up for the smaller milliseconds.
    EXPECT_LT((Hlc{1, 9, "z"}), (Hlc{2, 0, "a"}));
    EXPECT_LT((Hlc{2, 9, "z"}), (Hlc{2, 10, "a"})); // numeric, not textual
    EXPECT_LT((Hlc{2, 0, "device_a"}), (Hlc{2, 0, "device_b"}));
    // U+FF5E sorts after U+1F600 in UTF-16 (the surrogate D83D comes first), before it in UTF-8.
    EXPECT_GT((Hlc{2, 0, "\xEF\xBD\x9E"}), (Hlc{2, 0, "\xF0\x9F\x98\x80"}));
    EXPECT_EQ((Hlc{2, 0, "n"}.compareTo(Hlc{2, 0, "n"})), 0);
}
