#pragma once

#include "domain/models/scene/session_event.h"
#include "domain/models/session/media.h"
#include "domain/models/tag/tag.h"

#include "crdt/json/json_value.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// An event configuration of the entity hub; carried along, empty in every watched session.
struct EventConfig
{
    JsonValue value;

    bool operator==(const EventConfig &) const = default;
};

/// A session as the workspace shows it: its videos and its events, oldest first.
struct Session
{
    std::string name;
    std::string sessionId;
    std::chrono::system_clock::time_point startTime;
    std::int64_t expectedDurationMinutes = 90;
    bool isArchived = false;
    std::vector<Tag> availableTags;
    std::vector<Media> media;
    std::vector<SessionEvent> events;
    std::vector<EventConfig> eventConfigs;
    std::optional<Media> livestream;
    std::set<std::string> hiddenSceneListTagIds;

    /// The tags offered for tagging: taggable category, not the "Session" category and not of the
    /// "custom-opponent" type, in list order.
    std::vector<Tag> availableSceneTags() const;

    bool operator==(const Session &) const = default;
};

} // namespace zavro
