/*
 * Computes side bar widths and the transition between two sets of bars. buildSideBars turns the
 * open menu path into bars with limits and starting widths, updateSideBarStates merges such a list
 * into the displayed states, and dragSideBar changes one displayed width. No state is kept here
 * between calls; the caller holds the list.
 */
#include "app/shared/side_bars/side_bar_layout.h"

#include "app/shared/side_bars/side_bar_menu_item.h"

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

/// The layout's budget share of the window.
constexpr double budgetShare = 0.7;

SideBarState stateFor(const SideBar &bar)
{
    return SideBarState{bar, false, false, bar.width, std::nullopt};
}

} // namespace

std::vector<SideBar>
buildSideBars(const std::vector<std::shared_ptr<SideBarMenuItem>> &openPath, double fullWidth,
              const std::map<std::string, double> &remembered,
              const std::function<std::optional<double>(const std::string &)> &storedWidth)
{
    double fixedWidth = 0;
    int resizable = 0;
    for (const auto &item : openPath) {
        if (item->isFixed())
            fixedWidth += item->minimumWidth();
        else
            ++resizable;
    }
    // For a width of 2000, one fixed item of 300 and two resizable ones, the budget is 1400 − 300
    // = 1100 and each share 550. Fixed items wider than 70% give 0, not a negative budget.
    const double budget = std::max(0.0, budgetShare * fullWidth - fixedWidth);
    const double share = resizable == 0 ? 0.0 : budget / resizable;

    std::vector<SideBar> bars;
    bars.reserve(openPath.size());
    for (const auto &item : openPath) {
        const double minimum = item->minimumWidth();
        // The share never pushes the maximum below the minimum: a minimum of 600 with a share of
        // 550 gives 600, and the bar cannot be resized.
        const double maximum = item->isFixed()
                                   ? item->maximumWidth()
                                   : std::max(minimum, std::min(item->maximumWidth(), share));
        std::optional<double> start;
        if (const auto it = remembered.find(item->id()); it != remembered.end())
            start = it->second;
        if (!start && storedWidth)
            start = storedWidth(item->id());
        if (!start)
            start = item->initialWidth();
        // A NaN or infinite width falls back to the minimum, not to the next source.
        double width = start && std::isfinite(*start) ? *start : minimum;
        // A fixed item's maximum can lie below its minimum; it is shown at its minimum.
        width = std::max(minimum, std::min(width, maximum));
        bars.push_back(SideBar{item->id(), width, minimum, maximum});
    }
    return bars;
}

SideBarStatesUpdate updateSideBarStates(const std::vector<SideBarState> &current,
                                        const std::vector<SideBar> &next)
{
    std::vector<SideBarState> open;
    for (const auto &state : current)
        if (!state.closing)
            open.push_back(state);

    // Compares all bars but the last. It indexes open by the size of next, so the size test must
    // come before the call.
    const auto firstMatch = [&] {
        for (std::size_t i = 0; i + 1 < next.size(); ++i)
            if (open[i].bar.id != next[i].id)
                return false;
        return true;
    };
    if (open.size() == next.size() && next.size() >= 2 && open.back().bar.id != next.back().id &&
        firstMatch()) {
        // From a, b to a, c: a keeps its live width and takes its new limits, while c opens at
        // once at b's width with b's id as previous content. States that were already closing are
        // dropped here.
        SideBarStatesUpdate update{{}, true};
        for (std::size_t i = 0; i + 1 < next.size(); ++i) {
            auto state = open[i];
            state.bar = next[i];
            update.states.push_back(state);
        }
        const auto &replaced = open.back();
        update.states.push_back(
            SideBarState{next.back(), false, true, replaced.width, replaced.bar.id});
        return update;
    }

    SideBarStatesUpdate update;
    // Index of the first displayed state not yet placed. With a, b, c displayed and a, c wanted, c
    // is found at 2, b is emitted as closing, and queue becomes 3.
    std::size_t queue = 0;
    for (const auto &bar : next) {
        std::size_t match = queue;
        while (match < current.size() && current[match].bar.id != bar.id)
            ++match;
        if (match == current.size()) {
            // queue stays put, so the next bar is still searched for among the same displayed
            // states.
            update.states.push_back(stateFor(bar));
            continue;
        }
        for (; queue < match; ++queue) {
            auto skipped = current[queue];
            skipped.closing = true;
            update.states.push_back(skipped);
        }
        const auto &matched = current[match];
        // closing is reset, so a bar that returns while animating out opens again from its live
        // width.
        update.states.push_back(
            SideBarState{bar, false, matched.startOpen, matched.width, matched.previousContentId});
        queue = match + 1;
    }
    for (; queue < current.size(); ++queue) {
        auto left = current[queue];
        left.closing = true;
        update.states.push_back(left);
    }
    return update;
}

bool dragSideBar(std::vector<SideBarState> &states, std::size_t index, double dx, double available)
{
    if (index >= states.size() || !std::isfinite(dx))
        return false;
    double total = 0;
    for (const auto &state : states)
        total += state.width;
    // The width changes by −dx, and so does the total: bars of 900 in all dragged by −50 need 950.
    if (total - dx > available)
        return false;
    auto &state = states[index];
    // std::clamp requires its lower bound not to exceed the upper, and a fixed bar's maximum can
    // lie below its minimum.
    const double width = std::clamp(state.width - dx, state.bar.minimumWidth,
                                    std::max(state.bar.minimumWidth, state.bar.maximumWidth));
    // A bar already at its limit comes back unchanged, which counts as no change.
    if (width == state.width)
        return false;
    state.width = width;
    return true;
}

} // namespace zavro
