#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class SideBarMenuItem;

/// One bar as the menu hands it to the bars view: its starting width and its limits, the
/// maximum already cut to the width budget.
struct SideBar
{
    std::string id;
    double width = 0;
    double minimumWidth = 0;
    double maximumWidth = 0;

    bool isResizable() const { return minimumWidth < maximumWidth; }
    bool operator==(const SideBar &) const = default;
};

/// The live state of one displayed bar.
struct SideBarState
{
    SideBar bar;
    /// Animating out; removed when the pending timer fires.
    bool closing = false;
    /// Shown at full width at once, without its opening animation.
    bool startOpen = false;
    double width = 0;
    /// The bar whose content lies underneath while this one's slides in.
    std::optional<std::string> previousContentId;

    bool operator==(const SideBarState &) const = default;
};

/// The bars of an open path, window edge first, for a menu `fullWidth` wide. Fixed items keep
/// their minimum; the resizable ones share 0.7 × fullWidth minus the fixed ones, each at least
/// its minimum. A bar starts at the width this menu remembers for it, else the stored one
/// (`storedWidth`), else the item's initial width, else its minimum, clamped to its limits.
std::vector<SideBar>
buildSideBars(const std::vector<std::shared_ptr<SideBarMenuItem>> &openPath, double fullWidth,
              const std::map<std::string, double> &remembered,
              const std::function<std::optional<double>(const std::string &)> &storedWidth);

/// What a new list of bars does to the displayed ones.
struct SideBarStatesUpdate
{
    std::vector<SideBarState> states;
    /// The innermost bar switched in place: the pending timer clears the previous contents;
    /// otherwise it removes the closing bars.
    bool inPlaceSwitch = false;
};

/// Matches the new bars against the displayed ones: a bar that stays open keeps its width, one
/// that goes closes, one that comes opens; swapping only the innermost bar of two or more reuses
/// its width and slides the new content over the old.
SideBarStatesUpdate updateSideBarStates(const std::vector<SideBarState> &current,
                                        const std::vector<SideBar> &next);

/// A drag of the handle of bar `index` by `dx` (positive to the right, i.e. towards the window
/// edge): the width moves by −dx within the bar's limits, unless all bars together would then be
/// wider than `available`. False when nothing changed.
bool dragSideBar(std::vector<SideBarState> &states, std::size_t index, double dx, double available);

} // namespace zavro
