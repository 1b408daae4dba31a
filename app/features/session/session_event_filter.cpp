/*
 * Decides which events of a session its list shows and counts them for the menus. One predicate
 * judges a single event, and the list filter runs it over the session's events in order, so both
 * give the same answer for the same input. A scene has to pass the focus, the tag filter, the
 * implicit hiding and the favourites switch in turn. Nothing here changes the session or the
 * filter it is given.
 */
#include "app/features/session/session_event_filter.h"

#include "domain/models/session/session.h"

#include <algorithm>
#include <utility>

namespace zavro {

namespace {

bool hasTag(const Scene &scene, const std::string &uuid)
{
    return std::any_of(scene.tags.begin(), scene.tags.end(),
                       [&](const Tag &tag) { return tag.uuid == uuid; });
}

bool passesFocus(const Scene &scene, const SessionEventFilter &filter)
{
    if (!filter.hasActiveFocus())
        return true;
    // One tag from any focus category is enough, so an untagged scene fails while a focus is
    // active.
    return std::any_of(scene.tags.begin(), scene.tags.end(), [&](const Tag &tag) {
        return filter.focusCategoryUuids.contains(tag.category.uuid);
    });
}

bool passesTagFilter(const Scene &scene, const SessionEventFilter &filter)
{
    // Tags of one category are alternatives; every category with filter tags must be met. The
    // filter holds a handful of tags, so grouping on each call costs nothing next to the scan.
    std::vector<bool> categoryDone(filter.filterTags.size(), false);
    for (std::size_t i = 0; i < filter.filterTags.size(); ++i) {
        if (categoryDone[i])
            continue;
        const TagCategory &category = filter.filterTags[i].category;
        bool met = false;
        // Starts at i because an earlier tag of this category would already have marked i as done.
        // With filter tags A1, B1, A2 the first round covers A1 and A2, the second B1, and the
        // third is skipped; a scene tagged A2 and B1 passes, one tagged only A1 fails at B.
        for (std::size_t j = i; j < filter.filterTags.size(); ++j) {
            if (!(filter.filterTags[j].category == category))
                continue;
            // Marked even when the category is already met, or a later round would judge its
            // remaining tags alone and wrongly demand them.
            categoryDone[j] = true;
            met = met || hasTag(scene, filter.filterTags[j].uuid);
        }
        if (!met)
            return false;
    }
    return true;
}

bool hiddenImplicitly(const Scene &scene, const SessionEventFilter &filter,
                      const std::set<std::string> &hidden)
{
    // An untagged scene must leave here: the loop below would find no visible tag and count it as
    // hidden.
    if (filter.showHiddenTags || hidden.empty() || scene.tags.empty())
        return false;
    for (const auto &tag : scene.tags) {
        if (!hidden.contains(tag.uuid))
            return false;
    }
    // A scene whose tags are all hidden still shows when the user filters for one of them.
    for (const auto &tag : scene.tags) {
        if (std::find(filter.filterTags.begin(), filter.filterTags.end(), tag) !=
            filter.filterTags.end())
            return false;
    }
    return true;
}

} // namespace

SessionEventFilter SessionEventFilter::withFilterTags(std::vector<Tag> tags) const
{
    // The fixed order makes equal choices compare equal whatever order they were picked in, and
    // puts repeats side by side, as unique drops only neighbours: b, a, b becomes a, b.
    std::sort(tags.begin(), tags.end(), [](const Tag &a, const Tag &b) { return a.uuid < b.uuid; });
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    auto copy = *this;
    copy.filterTags = std::move(tags);
    return copy;
}

bool isSessionEventVisible(const SessionEvent &event, const SessionEventFilter &filter,
                           const std::set<std::string> &hiddenSceneListTagIds,
                           const std::optional<std::string> &selectedEvent)
{
    // Comes before every filter so that the selected event does not vanish from the list when the
    // filter changes.
    if (selectedEvent && sessionEventUuid(event) == *selectedEvent)
        return true;
    const auto *scene = std::get_if<Scene>(&event);
    if (!scene)
        return filter.showSessionActions;
    if (!passesFocus(*scene, filter) || !passesTagFilter(*scene, filter) ||
        hiddenImplicitly(*scene, filter, hiddenSceneListTagIds))
        return false;
    return !filter.showOnlyFavorites || scene->favorite;
}

FilterResult filterSessionEvents(const Session &session, const SessionEventFilter &filter,
                                 const std::optional<std::string> &selectedEvent)
{
    FilterResult result;
    result.totalEventsCount = session.events.size();
    for (const auto &event : session.events) {
        const bool isScene = std::holds_alternative<Scene>(event);
        // Totals are counted before the filter, visible scenes after it. Three scenes and two
        // actions with actions switched off give 5 events in total, 3 scenes in total and 3
        // visible.
        result.totalScenesCount += isScene ? 1 : 0;
        if (!isSessionEventVisible(event, filter, session.hiddenSceneListTagIds, selectedEvent))
            continue;
        result.visibleScenesCount += isScene ? 1 : 0;
        result.events.push_back(event);
    }
    return result;
}

} // namespace zavro
