#pragma once

#include "crdt/json/json_value.h"
#include "domain/models/scene/scene_visibility.h"
#include "domain/models/tag/tag.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

/// A tagged span of a session's timeline. Immutable value; equality compares every field, tags in
/// order (tags compare by uuid) and roster slots as a set.
struct Scene
{
    std::chrono::system_clock::time_point startTime;
    /// The scene document's id.
    std::string uuid;
    std::chrono::milliseconds duration{0};
    /// In the order of the scene's tag-id set.
    std::vector<Tag> tags;
    /// The user id of the scene's creator.
    std::string ownerId;
    SceneVisibility visibility = SceneVisibility::Entity;
    std::set<std::string> rosterSlotIds;
    std::optional<std::string> name;
    bool favorite = false;

    std::chrono::system_clock::time_point end() const { return startTime + duration; }

    bool operator==(const Scene &) const = default;
    std::string toString() const;
};

/// A match event (a period start, a lineup, a shot) at one point of a session's timeline: it has
/// no length, so it ends where it starts.
struct SessionAction
{
    /// The "session_action" document's id.
    std::string uuid;
    std::chrono::system_clock::time_point startTime;
    /// The sport definition's event type, "PERIOD_START", "SET_LINEUP", ...
    std::string eventType;
    std::optional<std::string> periodRef;
    std::optional<std::string> entityId;
    /// Free metadata; plain JSON values by key.
    std::map<std::string, JsonValue> metadata;
    std::int64_t schemaVersion = 1;
    /// The source that owns an imported action; such an action is read-only here.
    std::optional<std::string> managedBy;
    std::optional<std::string> managedSourceId;
    std::optional<std::string> managedSourceHlc;
    std::optional<std::string> name;

    std::chrono::milliseconds duration() const { return std::chrono::milliseconds{0}; }
    std::chrono::system_clock::time_point end() const { return startTime; }
    /// Exactly "PERIOD_START", case-sensitive.
    bool isPeriodStart() const { return eventType == "PERIOD_START"; }
    /// Owned by another source: `managedBy` present and not empty.
    bool isSourceManaged() const { return managedBy.has_value() && !managedBy->empty(); }

    bool operator==(const SessionAction &) const = default;
    std::string toString() const;
};

/// An event of a session's timeline: a scene or a session action.
using SessionEvent = std::variant<Scene, SessionAction>;

std::chrono::system_clock::time_point sessionEventStart(const SessionEvent &event);
std::chrono::system_clock::time_point sessionEventEnd(const SessionEvent &event);
const std::string &sessionEventUuid(const SessionEvent &event);
std::string sessionEventText(const SessionEvent &event);

} // namespace zavro
