#pragma once

#include "domain/models/scene/session_event.h"
#include "domain/models/tag/tag.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

struct Session;

/// The user's narrowing of a session's event list plus the tagging focus it applies. Lives only
/// as long as the page; the focus itself is stored per team elsewhere.
struct SessionEventFilter
{
    /// Sorted by uuid without repeats (see withFilterTags); empty is no tag filter.
    std::vector<Tag> filterTags;
    bool showSessionActions = true;
    bool showOnlyFavorites = false;
    /// Scenes whose tags are all hidden for the session are listed anyway.
    bool showHiddenTags = false;
    /// The normalised tagging focus; empty is no focus.
    std::set<std::string> focusCategoryUuids;
    /// The list ignores the focus for the moment; the tagging board keeps it.
    bool focusSuppressed = false;

    /// A copy whose filter tags are `tags` in canonical order.
    SessionEventFilter withFilterTags(std::vector<Tag> tags) const;
    bool hasActiveFocus() const { return !focusSuppressed && !focusCategoryUuids.empty(); }

    bool operator==(const SessionEventFilter &) const = default;
};

/// The visible events of a session, in the session's order, with the counts the menus show.
struct FilterResult
{
    std::vector<SessionEvent> events;
    std::size_t totalEventsCount = 0;
    std::size_t totalScenesCount = 0;
    std::size_t visibleScenesCount = 0;

    bool operator==(const FilterResult &) const = default;
};

/// Whether one event passes the filter. The selected event always does; a session action exactly
/// when actions are shown; a scene when it passes the focus, the tag filter (categories together,
/// tags of one category as alternatives), the implicit hiding of the session's hidden tags and
/// the favourites switch.
bool isSessionEventVisible(const SessionEvent &event, const SessionEventFilter &filter,
                           const std::set<std::string> &hiddenSceneListTagIds,
                           const std::optional<std::string> &selectedEvent);

FilterResult filterSessionEvents(const Session &session, const SessionEventFilter &filter,
                                 const std::optional<std::string> &selectedEvent);

} // namespace zavro
