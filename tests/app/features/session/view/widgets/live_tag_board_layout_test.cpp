/*
 * Checks the pure arithmetic of the live tag board with tables of inputs and expected results. One
 * function picks columns and rows for a grid of tags, the other shares the board's height among
 * sections or lets it scroll. No window or QML is needed.
 */
#include "app/features/session/view/widgets/live_tag_board_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace zavro;

TEST(LiveTagBoardLayout, ShapesTheGridForItsSizeAndTags)
{
    struct Case
    {
        const char *name;
        double width;
        double height;
        int tags;
        // Columns first, then rows: six tags in {3, 2} fill three columns and two rows.
        TagGridShape shape;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"wide enough for two rows", 600, 120, 6, {3, 2}},
        // 5 columns would leave rows of 30 px: widened to one row of 6.
        {"too low for two rows", 600, 60, 6, {6, 1}},
        {"one tag in a tall, narrow grid", 20, 800, 1, {1, 1}},
        {"one tag in a wide, low grid", 2000, 30, 1, {1, 1}},
        {"more columns than tags", 2000, 30, 3, {3, 1}},
        {"no tags", 600, 120, 0, {0, 0}},
        {"low rows with every tag in one row already", 600, 20, 4, {4, 1}},
        {"a width that is not a number", nan, 120, 4, {2, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(liveTagGridShape(c.width, c.height, c.tags), c.shape);
    }
}

TEST(LiveTagBoardLayout, SharesTheHeightByTagsUntilASectionWouldGetLessThanItsMinimum)
{
    struct Case
    {
        const char *name;
        std::vector<int> tags;
        double available;
        // Scrolling depends on the sum of the minimums and gaps, so a single share may be below
        // 84: one tag of eight gets 48 of 384 px. When the board scrolls, one tag gets 84 px and
        // each further tag adds 28, so two get 112 and four get 168.
        LiveTagBoardLayout layout;
    };
    const Case cases[] = {
        // 3 x 84 + 2 x 8 = 268 fits; 384 px are shared 2 : 5 : 1.
        {"fits", {2, 5, 1}, 400, {false, {96, 240, 48}}},
        {"a section without tags counts as one", {0, 3}, 200, {false, {48, 144}}},
        {"exactly the minimum", {1, 1}, 176, {false, {84, 84}}},
        {"one pixel short", {1, 1}, 175, {true, {84, 84}}},
        // 6 x 84 + 5 x 8 = 544 does not fit in 500.
        {"scrolls", {4, 1, 0, 2, 1, 1}, 500, {true, {168, 84, 84, 112, 84, 84}}},
        {"no sections", {}, 500, {false, {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = liveTagBoardLayout(c.tags, c.available);
        EXPECT_EQ(layout.scrolls, c.layout.scrolls);
        // Stops here on a different count, since the loop reads both lists with the same index.
        ASSERT_EQ(layout.heights.size(), c.layout.heights.size());
        for (std::size_t i = 0; i < layout.heights.size(); ++i)
            EXPECT_NEAR(layout.heights[i], c.layout.heights[i], 1e-9) << "section " << i;
    }
}
