#pragma once

#include <vector>

namespace zavro {

/// The smallest height a section of the live tag board gets before the board scrolls.
inline constexpr double liveTagSectionMinHeight = 84;
inline constexpr double liveTagSectionGap = 8;
/// What each tag after the first adds to a section's height once the board scrolls.
inline constexpr double liveTagSectionHeightPerTag = 28;
/// The width-to-height ratio a tag button aims at.
inline constexpr double liveTagCellAspect = 2.6;
/// Below this a row of buttons is too low to hit while watching play; the grid widens first.
inline constexpr double liveTagMinRowHeight = 40;

/// The columns and rows of a section's tag grid.
struct TagGridShape
{
    int columns = 0;
    int rows = 0;

    bool operator==(const TagGridShape &) const = default;
};

/// The grid for `tagCount` buttons in `width` x `height`: as many columns as make the cells about
/// 2.6 times as wide as high when the area is shared equally, one to `tagCount` of them, widened
/// while the rows would be lower than 40 px. No tags give an empty grid, and a size that is not
/// positive and finite counts as a one-pixel square.
TagGridShape liveTagGridShape(double width, double height, int tagCount);

/// How the sections of the live tag board are stacked.
struct LiveTagBoardLayout
{
    /// The sections do not fit at their smallest height and sit in a scroll view.
    bool scrolls = false;
    /// The height of each section, in order; 8 px lie between them.
    std::vector<double> heights;

    bool operator==(const LiveTagBoardLayout &) const = default;
};

/// The layout for sections of the given numbers of tags in `availableHeight`: when every section
/// gets at least 84 px they share the height (after the gaps) in proportion to their tags, a
/// section without tags counting as one; otherwise each is 84 px plus 28 px per further tag and
/// the board scrolls.
LiveTagBoardLayout liveTagBoardLayout(const std::vector<int> &tagCounts, double availableHeight);

} // namespace zavro
