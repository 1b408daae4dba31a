#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

enum class HandballSide { Home, Away };

/// One line-up or bench slot of the handball cockpit, with the player's running counts.
struct HandballPlayer
{
    /// The slot's "id"; empty when absent.
    std::string slotId;
    /// The party under which the slot is listed.
    std::string partyId;
    std::string position;
    std::string number;
    std::string name;
    std::int64_t goals = 0;
    std::int64_t saves = 0;
    std::int64_t hapi = 0;
    std::int64_t shots = 0;

    bool operator==(const HandballPlayer &) const = default;
};

/// One column of the cockpit's grid: the home slot at that index and the away slot opposite.
struct HandballColumn
{
    /// The home slot's position; empty without a home slot.
    std::string label;
    std::optional<HandballPlayer> home;
    std::optional<HandballPlayer> away;

    bool operator==(const HandballColumn &) const = default;
};

/// What the handball cockpit shows, read from the session's UI manifest on every change.
/// Missing or mistyped values fall back to their defaults (0, empty, false, none); a manifest
/// without a line-up grid gives a grid without columns. Only the first widget of each type
/// counts.
struct HandballCockpitData
{
    std::int64_t homeScore = 0;
    std::int64_t awayScore = 0;
    /// Whole seconds of the clock's "elapsed" (a real number is truncated).
    std::int64_t elapsedSeconds = 0;
    bool running = false;
    std::string clockText = "00:00";
    /// The clock's current segment: a text, or a language object resolved for the UI.
    std::optional<std::string> segmentLabel;
    /// None without a possession widget; a party other than the away one counts as home.
    std::optional<HandballSide> possession;
    /// One per slot of the first party's line-up.
    std::vector<HandballColumn> columns;
    std::vector<HandballPlayer> homeBench;
    std::vector<HandballPlayer> awayBench;

    /// `languageCode` resolves a segment label given by language.
    static HandballCockpitData parse(const nlohmann::ordered_json &manifest,
                                     std::string_view languageCode);

    /// Slot id to "number name" of every column's home and then away slot, column by column;
    /// a later slot of the same id wins. Bench slots are not in it.
    std::map<std::string, std::string> eventLogNames() const;

    bool operator==(const HandballCockpitData &) const = default;
};

/// "mm:ss" of whole seconds: minutes truncated towards zero and padded to two digits at least,
/// seconds always 0 to 59 (also for negative values): 59 → "00:59", 6000 → "100:00",
/// -5 → "00:55".
std::string formatHandballClock(std::int64_t seconds);

/// The handball line of a player's card: the saves of a goalkeeper ("TW"), else the goals with
/// the shot percentage, one decimal ("2 (66.7%)"; "0 (0.0%)" without shots).
std::string handballStatText(const HandballPlayer &player);

} // namespace zavro
