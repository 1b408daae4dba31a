#pragma once

#include "domain/models/scene/scene_v2.h"
#include "domain/models/scene/session_event.h"
#include "domain/models/session/session_enums.h"
#include "domain/models/session/video_v2.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// Where a session takes place. A venue with neither a label nor an address is not made.
struct SessionVenue
{
    std::optional<std::string> name;
    std::optional<std::string> address;
    std::optional<std::string> city;

    /// The non-empty ones of name and city joined with ", "; the address is not part of it.
    std::optional<std::string> displayLabel() const;

    bool operator==(const SessionVenue &) const = default;
};

struct SessionPitch
{
    std::optional<std::string> name;

    bool operator==(const SessionPitch &) const = default;
};

/// A "session" document as the session domain reads it; filled by `CrdtMaterializer`.
struct SessionV2
{
    std::string id;
    std::string title;
    SessionType sessionType = SessionType::Game;
    std::optional<std::string> homeEntityId;
    std::optional<std::string> awayEntityId;
    std::optional<std::string> opponentName;
    std::optional<std::string> analyzedTeamName;
    std::chrono::system_clock::time_point scheduledStart;
    std::int64_t expectedDurationMinutes = 90;
    bool isArchived = false;
    bool isDeleted = false;
    bool playerAccess = false;
    std::optional<std::string> competitionFixtureId;
    std::optional<SessionVenue> venue;
    std::optional<SessionPitch> pitch;
    /// Only scenes that are not deleted.
    std::vector<SceneV2> scenes;
    /// Only videos that are not purged and whose time line is usable.
    std::vector<VideoV2> videos;
    std::vector<SessionAction> sessionActions;

    /// The pitch's name, else the venue's label, else none.
    std::optional<std::string> locationLabel() const;
};

} // namespace zavro
