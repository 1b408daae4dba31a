#pragma once

#include "domain/features/roster/my_roster_snapshot.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

struct CrdtDocument;

/// One scene in which a coach tagged one of the user's approved roster slots.
struct HighlightItem
{
    std::string sceneId;
    /// Empty when the scene has none.
    std::string title;
    /// The team of the scene itself; empty when unknown.
    std::string entityName;
    std::chrono::system_clock::time_point timestamp;
    /// The first of the user's approved slots that the scene tags, in the scene's order.
    std::optional<MyRosterSlot> matchingSlot;
    std::optional<std::string> notes;
    bool operator==(const HighlightItem &) const = default;
};

/// The highlights among `scenes`, newest first: scenes not deleted, not of a deleted session, not
/// of the user's own personal team (the scene's team, else its session's), that tag one of
/// `snapshot`'s approved slots. A scene without a readable timestamp is placed by the time of
/// its creation stamp; a scene document that does not read is left out.
std::vector<HighlightItem> highlightsFrom(const std::vector<CrdtDocument> &scenes,
                                          const std::vector<CrdtDocument> &entities,
                                          const std::vector<CrdtDocument> &sessions,
                                          const MyRosterSnapshot &snapshot,
                                          const std::optional<std::string> &personalEntityId);

} // namespace zavro
