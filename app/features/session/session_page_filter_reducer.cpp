/*
 * Each event handler takes the page state by value, changes its filter and hands the copy back.
 * Tagging focus takes two steps: toggledFocus works out a new set of category uuids, and
 * withTaggingFocus fits a stored set to the session, then writes it to the filter together with
 * the tags it lets through.
 */
#include "app/features/session/session_page_filter_reducer.h"

#include <algorithm>
#include <iterator>

namespace zavro {

SessionPageLoaded SessionPageFilterReducer::reduce(SessionPageLoaded state,
                                                   SessionPageFilterTagSelectionChanged event)
{
    state.sessionEventFilter = state.sessionEventFilter.withFilterTags(std::move(event.tags));
    return state;
}

SessionPageLoaded SessionPageFilterReducer::reduce(SessionPageLoaded state,
                                                   SessionPageFilterSessionActionsToggled)
{
    state.sessionEventFilter.showSessionActions = !state.sessionEventFilter.showSessionActions;
    return state;
}

SessionPageLoaded SessionPageFilterReducer::reduce(SessionPageLoaded state,
                                                   SessionPageFilterFavoritesToggled)
{
    state.sessionEventFilter.showOnlyFavorites = !state.sessionEventFilter.showOnlyFavorites;
    return state;
}

SessionPageLoaded SessionPageFilterReducer::reduce(SessionPageLoaded state,
                                                   SessionPageFilterHiddenToggled event)
{
    // An event that carries a value sets it, so repeating show = true leaves hidden tags shown;
    // without a value the current flag flips.
    state.sessionEventFilter.showHiddenTags =
        event.show.value_or(!state.sessionEventFilter.showHiddenTags);
    return state;
}

SessionPageLoaded SessionPageFilterReducer::reduce(SessionPageLoaded state,
                                                   SessionPageTaggingFocusSuppressionToggled)
{
    state.sessionEventFilter.focusSuppressed = true;
    return state;
}

std::set<std::string>
SessionPageFilterReducer::sceneCategoryUuids(const std::vector<Tag> &sceneTags)
{
    std::set<std::string> all;
    for (const auto &tag : sceneTags)
        all.insert(tag.category.uuid);
    return all;
}

SessionPageLoaded
SessionPageFilterReducer::withTaggingFocus(SessionPageLoaded state,
                                           const std::set<std::string> &storedFocus)
{
    const auto sceneTags = state.session().availableSceneTags();
    const auto all = sceneCategoryUuids(sceneTags);
    std::set<std::string> focus;
    // Both inputs are sorted sets, as set_intersection requires. Stored uuids the session does not
    // have drop out: stored {A, X} with categories {A, B} gives {A}. If none match, the focus is
    // empty and every scene tag is offered.
    std::set_intersection(storedFocus.begin(), storedFocus.end(), all.begin(), all.end(),
                          std::inserter(focus, focus.end()));
    // A focus on every category is no focus.
    if (focus.size() == all.size())
        focus.clear();
    std::vector<Tag> tagging;
    for (const auto &tag : sceneTags) {
        if (focus.empty() || focus.contains(tag.category.uuid))
            tagging.push_back(tag);
    }
    state.taggingTags = std::move(tagging);
    state.sessionEventFilter.focusCategoryUuids = std::move(focus);
    return state;
}

std::set<std::string> SessionPageFilterReducer::toggledFocus(const SessionPageLoaded &state,
                                                             const std::string &categoryUuid)
{
    // No focus means all categories are active, so the first toggle takes one away: with A, B and
    // C, toggling B gives {A, C}. Toggling B again gives all three, which withTaggingFocus turns
    // back into no focus.
    auto active = state.taggingFocus().empty()
                      ? sceneCategoryUuids(state.session().availableSceneTags())
                      : state.taggingFocus();
    if (!active.erase(categoryUuid))
        active.insert(categoryUuid);
    return active;
}

} // namespace zavro
