/*
 * Checks that a segment key survives the trip from text to value and back, and that keys sort
 * field by field. Parsing yields a result that holds either a key or a failure, so each case tests
 * for success before it reads one or the other.
 */
#include "domain/models/playback/segment_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zavro;

TEST(SegmentKey, ParsesFromTheRightAndRejectsMalformedTexts)
{
    struct Case
    {
        const char *text;
        std::optional<SegmentKey> expected;
    };
    // The last two parts are the numbers and whatever precedes them is the track id, so "a:b:1:2"
    // gives track "a:b". Signs and spaces are refused.
    const Case cases[] = {
        {"a:b:1:2", SegmentKey{"a:b", 1, 2}},
        {"cam-7:0:152", SegmentKey{"cam-7", 0, 152}},
        {"1:2", std::nullopt},    // two parts
        {":1:2", std::nullopt},   // empty track id
        {"t:-1:2", std::nullopt}, // negative
        {"t:x:2", std::nullopt},  // not a number
        {"t:1:", std::nullopt},
        {"t: 1:2", std::nullopt},
        {"t:+1:2", std::nullopt},
        {"t:1:99999999999999999999", std::nullopt}, // would overflow
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = SegmentKey::parse(c.text);
        if (!c.expected) {
            ASSERT_FALSE(parsed.ok());
            EXPECT_EQ(parsed.failure().message(), "Invalid SegmentKey");
            continue;
        }
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(*parsed, *c.expected);
        EXPECT_EQ(parsed->encoded(), c.text);
    }
}

TEST(SegmentKey, OrdersByTrackThenDiscontinuityThenMediaSequence)
{
    // 9 must come before 10, which a comparison of the encoded texts would reverse.
    std::vector<SegmentKey> keys{{"b", 0, 0}, {"a", 1, 0}, {"a", 0, 9}, {"a", 0, 10}};
    std::sort(keys.begin(), keys.end());
    const std::vector<SegmentKey> expected{{"a", 0, 9}, {"a", 0, 10}, {"a", 1, 0}, {"b", 0, 0}};
    EXPECT_EQ(keys, expected);
}
