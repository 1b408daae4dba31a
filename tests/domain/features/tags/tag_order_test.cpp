/*
 * Checks the ordering of tag categories and of the tags within them. Categories compare by type
 * group first and by name second; tags compare by category first and by their own name second. The
 * category test looks at single pairs in both directions, and the tag test sorts a whole list with
 * the comparison.
 */
#include "domain/features/tags/tag_order.h"

#include "domain/models/tag/tag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zavro;

namespace {

TagCategory category(std::string name, std::optional<std::string> type = std::nullopt)
{
    // Braces evaluate their elements from left to right, so the id is built from the name before
    // the name is moved away.
    return TagCategory{"c-" + name, std::move(name), 0xFF000000u, true, std::move(type)};
}

int sign(int value)
{
    // Reduces a comparison result to -1, 0 or 1, so the test depends on its sign and not on its
    // size.
    return (value > 0) - (value < 0);
}

TEST(TagOrder, ComparesCategoriesByTypeGroupThenName)
{
    struct Case
    {
        TagCategory a;
        TagCategory b;
        int expected;
    };
    // Untyped comes first, then "custom", then the other types by their text. That is why "A" of
    // type "zone" follows "Z" of type "phase": the name counts only within one type.
    const Case cases[] = {
        {category("Abwehr"), category("Angriff"), -1},                  // both untyped: by name
        {category("Zone", "custom"), category("Angriff", "custom"), 1}, // same type: by name
        {category("Zone"), category("Angriff", "custom"), -1},          // untyped first
        {category("Angriff", "custom"), category("Abwehr"), 1},
        {category("Zone", "custom"), category("Angriff", "player"), -1}, // then "custom"
        {category("Angriff", "player"), category("Zone", "custom"), 1},
        {category("A", "zone"), category("Z", "phase"), 1}, // then by type text
        {category("Zone"), category("angle"), -1},          // UTF-16: Z before a
        {category("Same"), category("Same"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a.toString() + " vs " + c.b.toString());
        EXPECT_EQ(sign(compareTagCategories(c.a, c.b)), c.expected);
        // Swapping the sides must flip the sign; std::sort needs a consistent order.
        EXPECT_EQ(sign(compareTagCategories(c.b, c.a)), -c.expected);
    }
}

TEST(TagOrder, SortsTagsByCategoryThenName)
{
    // By name alone these three would sort in the opposite order: Anything, Mine, Phase.
    const auto untyped = category("Phase");
    const auto custom = category("Mine", "custom");
    const auto other = category("Anything", "other");
    std::vector<Tag> tags = {
        {"1", "b", other, std::nullopt},   {"2", "a", custom, std::nullopt},
        {"3", "Z", untyped, std::nullopt}, {"4", "a", untyped, std::nullopt},
        {"5", "a", other, std::nullopt},
    };
    // std::sort is not stable, but no two tags here share both category and name, so the result is
    // unique.
    std::sort(tags.begin(), tags.end(),
              [](const Tag &a, const Tag &b) { return compareTags(a, b) < 0; });
    std::vector<std::string> order;
    for (const auto &tag : tags)
        order.push_back(tag.uuid);
    EXPECT_EQ(order, (std::vector<std::string>{"3", "4", "2", "5", "1"}));
}

} // namespace
