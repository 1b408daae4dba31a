#pragma once

#include "app/features/session/session_page_event.h"
#include "app/features/session/session_page_state.h"

#include <set>
#include <string>
#include <vector>

namespace zavro {

/// Folds the filter and tagging-focus events into a loaded page. Stateless and pure.
/// - A focus keeps only the session's own scene tag categories; a focus on every one is no focus.
/// - The tags offered for tagging are the focused categories' (all while there is no focus).
class SessionPageFilterReducer
{
public:
    static SessionPageLoaded reduce(SessionPageLoaded state,
                                    SessionPageFilterTagSelectionChanged event);
    static SessionPageLoaded reduce(SessionPageLoaded state,
                                    SessionPageFilterSessionActionsToggled event);
    static SessionPageLoaded reduce(SessionPageLoaded state,
                                    SessionPageFilterFavoritesToggled event);
    static SessionPageLoaded reduce(SessionPageLoaded state, SessionPageFilterHiddenToggled event);
    static SessionPageLoaded reduce(SessionPageLoaded state,
                                    SessionPageTaggingFocusSuppressionToggled event);

    /// The focus (as stored, possibly stale) applied to the state's session.
    static SessionPageLoaded withTaggingFocus(SessionPageLoaded state,
                                              const std::set<std::string> &storedFocus);
    /// The tag categories a session offers for tagging.
    static std::set<std::string> sceneCategoryUuids(const std::vector<Tag> &sceneTags);
    /// The focus with the category switched; empty when it would leave no category at all.
    static std::set<std::string> toggledFocus(const SessionPageLoaded &state,
                                              const std::string &categoryUuid);
};

} // namespace zavro
