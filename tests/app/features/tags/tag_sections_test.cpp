/*
 * Checks the functions that prepare tags for display: natural name comparison, grouping into
 * sections, and splitting a chip label over two lines. They work on plain values without a window
 * or repository, so each test feeds in a table or list and compares the result. The comparison
 * matters to the grouping too, because names within a section follow the same natural order.
 */
#include "app/features/tags/tag_chip_label.h"
#include "app/features/tags/tag_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zavro;

namespace {

// The colour is the same for each category made here, so only the test that changes it on purpose
// can tell two categories apart by it.
TagCategory sectionsCategory(std::string uuid, std::string name,
                             std::optional<std::string> type = {})
{
    return TagCategory{std::move(uuid), std::move(name), 0xff2196f3, true, std::move(type)};
}

// Each tag holds its own copy of the category, so grouping has to compare values, not addresses.
Tag sectionsTag(std::string uuid, std::string name, TagCategory of)
{
    return Tag{std::move(uuid), std::move(name), std::move(of), std::nullopt};
}

std::vector<std::string> namesOf(const TagSection &section)
{
    std::vector<std::string> names;
    for (const auto &t : section.tags)
        names.push_back(t.name);
    return names;
}

} // namespace

TEST(TagSections, ComparesNamesWithDigitRunsByValue)
{
    struct Case
    {
        const char *a;
        const char *b;
        int sign;
    };
    const Case cases[] = {
        {"Tag 2", "Tag 10", -1},
        {"Tag 10", "tag 1", -1}, // upper case before lower case, whatever the numbers
        {"Tag 9", "Tag 9a", -1},
        {"a100b", "a99c", 1},
        {"Tag 2", "Tag 2", 0},
        {"Tag 02", "Tag 2", -1}, // one value, told apart by the plain order
        {"x 99999999999999999999999", "x 100000000000000000000000", -1}, // no overflow
        {"", "a", -1},
        {"Ä", "Z", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string{c.a} + " vs " + c.b);
        const int ab = compareNamesNaturally(c.a, c.b);
        const int ba = compareNamesNaturally(c.b, c.a);
        // Only the sign of the result counts, so any positive number becomes 1 and any negative
        // one -1. The swapped call must give the opposite sign, as sorting needs a consistent
        // order.
        EXPECT_EQ((ab > 0) - (ab < 0), c.sign);
        EXPECT_EQ((ba > 0) - (ba < 0), -c.sign);
    }
}

TEST(TagSections, GroupsByWholeCategoryInCategoryOrderWithNamesInNaturalOrder)
{
    const auto plays = sectionsCategory("c-plays", "Plays");
    const auto custom = sectionsCategory("c-custom", "Mine", "custom");
    const auto defence = sectionsCategory("c-def", "Defence", "defence");
    // The same uuid in another colour is another category as far as the board can tell.
    auto recoloured = plays;
    recoloured.color = 0xffff0000;

    const std::vector<Tag> tags = {
        sectionsTag("t1", "Tag 10", plays),  sectionsTag("t2", "Block", defence),
        sectionsTag("t3", "tag 1", plays),   sectionsTag("t4", "Own", custom),
        sectionsTag("t5", "Tag 2", plays),   sectionsTag("t6", "Red", recoloured),
        sectionsTag("t7", "Steal", defence),
    };
    const auto sections = tagSectionsOf(tags);

    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0].category, plays);
    // 2 comes before 10 by value, and "tag 1" is last because upper case sorts before lower case.
    EXPECT_EQ(namesOf(sections[0]), (std::vector<std::string>{"Tag 2", "Tag 10", "tag 1"}));
    EXPECT_EQ(sections[1].category, recoloured);
    // "Own" stands after "Block" in the input, yet its section comes first: sections follow the
    // category order, not the order of first appearance.
    EXPECT_EQ(sections[2].category, custom);
    EXPECT_EQ(sections[3].category, defence);
    EXPECT_EQ(namesOf(sections[3]), (std::vector<std::string>{"Block", "Steal"}));
    EXPECT_TRUE(tagSectionsOf({}).empty());
}

TEST(TagSections, SplitsChipLabelsAtTheSpaceNearestTheMiddle)
{
    struct Case
    {
        const char *name;
        const char *label;
    };
    // In "Free kick left", 14 characters long, the spaces are at 4 and 9. The middle is 7, so the
    // split falls at 9, which is 2 away instead of 3.
    const Case cases[] = {
        {"Free kick left", "Free kick\nleft"},
        {"Ecke li", "Ecke li"}, // the right part is too short
        {"Tor", "Tor"},
        {"  Tor  ", "Tor"},
        {"Long throw", "Long\nthrow"}, // no space after the middle: the last one before it
        {"abc  def", "abc\ndef"},      // parts are trimmed
        {"Wing attack right side", "Wing attack\nright side"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitAtMaxSpace(QString::fromUtf8(c.name)), QString::fromUtf8(c.label));
    }
}
