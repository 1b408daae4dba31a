#pragma once

#include "domain/models/session/session_v2.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zavro {

/// One scene of a game against the opponent, as its row shows it.
struct OpponentSceneRow
{
    std::string sceneId;
    /// The scene's title, else its stored time of day as "HH:MM" (UTC, never converted).
    std::string title;
    /// The game's title and the whole seconds ("12s"), joined by " · "; empty without either.
    std::string subtitle;
    /// The first three tags as stored.
    std::vector<std::string> chips;
    bool operator==(const OpponentSceneRow &) const = default;
};

/// What the opponent page's body shows once the sessions are there.
struct OpponentPageContent
{
    enum class Body { NoGames, NoScenes, Scenes };
    Body body = Body::NoGames;
    /// The games against the opponent, in the order of the sessions.
    std::int64_t gameCount = 0;
    /// All their scenes that are not deleted, newest first.
    std::vector<OpponentSceneRow> scenes;
    bool operator==(const OpponentPageContent &) const = default;
};

/// The games among `sessions` in which `opponentId` is the home or the away team, and their
/// scenes. Training and analysis sessions never count.
OpponentPageContent opponentPageContentOf(const std::vector<SessionV2> &sessions,
                                          const std::string &opponentId);

/// "HH:MM" of a time point read in UTC.
std::string storedTimeOfDay(std::chrono::system_clock::time_point at);

} // namespace zavro
