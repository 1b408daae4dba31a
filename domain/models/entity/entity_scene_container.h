#pragma once

#include "domain/models/session/media.h"
#include "domain/models/session/session_enums.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// One entry of an entity's list of scene containers (a session card): the session's id, its
/// shown name and its type key ("game", "training", "analysis"), which also keys the entity's
/// container configurations. Sessions are its one kind (`EntitySession`).
struct EntitySceneContainer
{
    std::string uuid;
    std::string name;
    std::string type;
    std::chrono::system_clock::time_point startTime;
    std::int64_t expectedDurationMinutes = 90;
    bool isArchived = false;
    bool hasMedia = false;
    /// Released to the team's players.
    bool playerAccess = false;
    std::optional<std::string> opponentName;
    std::optional<std::string> analyzedTeamName;
    std::optional<std::string> locationLabel;
    /// The recorded spans of the session's videos; a change means its videos may have changed.
    std::vector<MediaInterval> videoIntervals;
    std::optional<std::string> thumbnail;
    std::optional<std::string> thumbnailCacheKey;

    bool operator==(const EntitySceneContainer &) const = default;
    /// "EntitySession(uuid: …, type: …, …)" over every field, for logs.
    std::string toString() const;

    /// Archived whatever the time; else planned, live or finished by the session's live window.
    SessionStatus statusAt(std::chrono::system_clock::time_point now) const;
    /// Worth showing under the relevance filter: it has media, or it starts strictly within
    /// (now − 24 h, now + 48 h).
    bool isRelevantAt(std::chrono::system_clock::time_point now) const;
    /// `isRelevantAt` by the device clock.
    bool isRelevant() const;
    /// The analysed team and the opponent joined with " – ", empty parts left out; none when
    /// both are absent or empty.
    std::optional<std::string> analysisMatchup() const;
    /// The card's title: an analysis's matchup, else a non-empty opponent, else the name.
    std::string displayName() const;
};

/// A session as an entity's page lists it.
using EntitySession = EntitySceneContainer;

} // namespace zavro
