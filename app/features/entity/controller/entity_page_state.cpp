/*
 * Derives what the grid shows from the stored view state without changing that state.
 * filteredSceneContainers tests the tiles against the type filters, the search and relevance, then
 * sorts the survivors; groupedSceneContainers splits that sorted list into sections and so depends
 * on its order. Results hold copies of the tiles, so callers may keep or move them. New states
 * come from copyWith, which starts from the old one and replaces only the given fields.
 */
#include "app/features/entity/controller/entity_page_state.h"

#include "app/features/entity/model/scene_container_query.h"

#include <algorithm>

namespace zavro {

namespace {

/// The kinds' places in the grid; the my-scenes card and the collections share the last one,
/// so a stable sort keeps them as they were built.
int kindRank(const SceneContainerGridItem &item)
{
    if (std::holds_alternative<AddSessionContainer>(item))
        return 0;
    if (std::holds_alternative<InboxScenesContainer>(item))
        return 1;
    // The comparison in filteredSceneContainers tests for this same 2 to tell sessions apart, so
    // the two numbers have to change together.
    if (std::holds_alternative<SessionContainer>(item))
        return 2;
    return 3;
}

// Searches linearly because the filters are a vector that keeps the team's order. The pointer
// leads into that vector and holds only while it is unchanged; null means the type is not offered
// as a filter.
const TypeFilter *filterFor(const TypeFilters &filters, const std::string &key)
{
    const auto it = std::find_if(filters.begin(), filters.end(),
                                 [&](const auto &entry) { return entry.first == key; });
    return it == filters.end() ? nullptr : &it->second;
}

/// A tile with what its sort needs, computed once per tile instead of once per comparison.
struct SortEntry
{
    const SceneContainerGridItem *item = nullptr;
    int rank = 0;
    bool live = false;
    std::chrono::system_clock::time_point start;
};

} // namespace

bool EntityPageState::typeFilterActive() const
{
    return std::any_of(typeFilter.begin(), typeFilter.end(),
                       [](const auto &entry) { return entry.second.isActive; });
}

// Two selected types with showIrrelevant on give 3. The search text is not counted.
int EntityPageState::activeFilterCount() const
{
    const auto active = std::count_if(typeFilter.begin(), typeFilter.end(),
                                      [](const auto &entry) { return entry.second.isActive; });
    return static_cast<int>(active) + (showIrrelevant ? 1 : 0);
}

std::vector<SceneContainerGridItem>
EntityPageState::filteredSceneContainers(std::chrono::system_clock::time_point now) const
{
    // The query is prepared once for the whole pass; without one, both title and name checks are
    // skipped.
    const std::optional<SceneContainerQuery> search =
        query ? std::optional<SceneContainerQuery>(std::in_place, *query) : std::nullopt;
    // With no type selected, every type passes. Once "game" is selected and "training" is not,
    // training sessions drop out.
    const bool byType = typeFilterActive();

    std::vector<SortEntry> entries;
    entries.reserve(sceneContainers.size());
    for (const auto &item : sceneContainers) {
        // The entry points into sceneContainers, which this const method leaves alone, so sorting
        // moves small records and a tile is copied only when it has passed.
        SortEntry entry{&item, kindRank(item)};
        if (const auto *collection = std::get_if<CollectionContainer>(&item)) {
            if (collection->collection.deleted)
                continue;
            if (search && !search->matches(collection->collection.title))
                continue;
        } else if (const auto *session = std::get_if<SessionContainer>(&item)) {
            const auto &s = session->session;
            // Types not offered as filters are never hidden by them.
            if (byType) {
                const auto *filter = filterFor(typeFilter, s.type);
                if (filter && !filter->isActive)
                    continue;
            }
            if (search && !search->matches(s.name))
                continue;
            if (!showIrrelevant && !s.isRelevantAt(now))
                continue;
            entry.live = s.statusAt(now) == SessionStatus::Live;
            entry.start = s.startTime;
        }
        // The add, inbox and my-scenes cards arrive here untested, so a search that matches
        // nothing still leaves them in the result.
        entries.push_back(entry);
    }

    std::stable_sort(entries.begin(), entries.end(), [](const SortEntry &a, const SortEntry &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        // Outside the sessions, equal ranks compare as equal and the stable sort keeps their
        // order. Sessions go by live first, then by later start: a live one from 10:00 precedes
        // finished ones from 12:00 and 09:00, in that order.
        if (a.rank != 2)
            return false;
        if (a.live != b.live)
            return a.live;
        return a.start > b.start;
    });

    std::vector<SceneContainerGridItem> result;
    result.reserve(entries.size());
    for (const auto &entry : entries)
        result.push_back(*entry.item);
    return result;
}

std::vector<SceneContainerGroup>
EntityPageState::groupedSceneContainers(std::chrono::system_clock::time_point now) const
{
    SceneContainerGroup sessions{SceneContainerGroupKind::Sessions, {}};
    SceneContainerGroup collections{SceneContainerGroupKind::Collections, {}};
    SceneContainerGroup inbox{SceneContainerGroupKind::Inbox, {}};
    std::vector<SceneContainerGridItem> myScenes;
    for (auto &item : filteredSceneContainers(now)) {
        if (std::holds_alternative<AddSessionContainer>(item) ||
            std::holds_alternative<SessionContainer>(item))
            sessions.items.push_back(std::move(item));
        else if (std::holds_alternative<MyScenesContainer>(item))
            myScenes.push_back(std::move(item));
        else if (std::holds_alternative<CollectionContainer>(item))
            collections.items.push_back(std::move(item));
        else
            inbox.items.push_back(std::move(item));
    }
    // My scenes and the collections share a rank, so the card may stand anywhere among them; it is
    // gathered apart and put in front here.
    collections.items.insert(collections.items.begin(), myScenes.begin(), myScenes.end());

    std::vector<SceneContainerGroup> groups;
    for (auto *group : {&sessions, &collections, &inbox})
        if (!group->items.empty())
            groups.push_back(std::move(*group));
    return groups;
}

EntityPageState EntityPageState::copyWith(EntityPageStateCopy copy) const
{
    EntityPageState next = *this;
    if (copy.isLoading)
        next.isLoading = *copy.isLoading;
    if (copy.typeFilter)
        next.typeFilter = std::move(*copy.typeFilter);
    if (copy.sceneContainers)
        next.sceneContainers = std::move(*copy.sceneContainers);
    if (copy.sceneContainerTypeConfigs)
        next.sceneContainerTypeConfigs = std::move(*copy.sceneContainerTypeConfigs);
    if (copy.showIrrelevant)
        next.showIrrelevant = *copy.showIrrelevant;
    // The outer optional says whether the field was given, the inner one is its new value. A copy
    // made with cleared() passes this test and stores none, while an untouched field fails it and
    // keeps the old slug.
    if (copy.sportSlug)
        next.sportSlug = std::move(*copy.sportSlug);
    if (copy.query)
        next.query = std::move(*copy.query);
    if (copy.sessionPendingDownloadDecision)
        next.sessionPendingDownloadDecision = std::move(*copy.sessionPendingDownloadDecision);
    if (copy.pendingSessionName)
        next.pendingSessionName = std::move(*copy.pendingSessionName);
    if (copy.autoDownloadBudgetBlockedCount)
        next.autoDownloadBudgetBlockedCount = *copy.autoDownloadBudgetBlockedCount;
    return next;
}

} // namespace zavro
