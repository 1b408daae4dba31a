/*
 * Computes the heights of stacked tag sections and the button grid inside one section, purely from
 * counts and lengths. The two public functions do not call each other and keep no state.
 */
#include "app/features/session/view/widgets/live_tag_board_layout.h"

#include <algorithm>
#include <cmath>

namespace zavro {
namespace {

double usable(double length)
{
    return std::isfinite(length) && length > 0 ? length : 1.0;
}

// Rounds up so that a partly filled last row counts: 7 tags in 3 columns give 9 / 3 = 3 rows.
int rowsFor(int tagCount, int columns)
{
    return (tagCount + columns - 1) / columns;
}

} // namespace

TagGridShape liveTagGridShape(double width, double height, int tagCount)
{
    if (tagCount <= 0)
        return {};
    const double w = usable(width);
    const double h = usable(height);
    // An equal share of the area is width times height, and height is width / 2.6, so the width is
    // the root of share times 2.6.
    const double cellWidth = std::sqrt(w * h / tagCount * liveTagCellAspect);
    // The rounded count may be 0 in a tall, narrow grid or exceed the tags in a wide, low one.
    const double ideal = std::round(w / cellWidth);
    int columns = int(std::clamp(ideal, 1.0, double(tagCount)));
    int rows = rowsFor(tagCount, columns);
    // For 10 tags in 520 x 100 the start is 4 columns with 3 rows of 33.3 px; a fifth column gives
    // 2 rows of 50 px.
    while (rows > 1 && h / rows < liveTagMinRowHeight && columns < tagCount) {
        ++columns;
        rows = rowsFor(tagCount, columns);
    }
    return {columns, rows};
}

LiveTagBoardLayout liveTagBoardLayout(const std::vector<int> &tagCounts, double availableHeight)
{
    const auto n = double(tagCounts.size());
    if (tagCounts.empty())
        return {};
    LiveTagBoardLayout layout;
    const double gaps = (n - 1) * liveTagSectionGap;
    // Negated so that a NaN height, for which the comparison is false, scrolls instead of
    // spreading NaN into the heights.
    if (!(n * liveTagSectionMinHeight + gaps <= availableHeight)) {
        layout.scrolls = true;
        for (const int count : tagCounts)
            layout.heights.push_back(liveTagSectionMinHeight +
                                     liveTagSectionHeightPerTag * std::max(count - 1, 0));
        return layout;
    }
    double weights = 0;
    for (const int count : tagCounts)
        weights += std::max(count, 1);
    const double shared = availableHeight - gaps;
    // Counts 2, 1 and 0 in 416 px leave 400 px after the gaps and weigh 4 in total, giving 200,
    // 100 and 100.
    for (const int count : tagCounts)
        layout.heights.push_back(shared * std::max(count, 1) / weights);
    return layout;
}

} // namespace zavro
