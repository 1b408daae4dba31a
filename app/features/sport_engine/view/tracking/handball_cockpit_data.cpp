/*
 * Turns the manifest's widget list into a plain value that the cockpit can compare and show.
 * Parsing picks the bindings of four kinds of widget, takes the two parties from the line-up's key
 * order, and builds players by joining each slot with the metrics stored under its id. Lookups
 * pass null on from step to step, so a missing branch ends in a default instead of an error. The
 * two formatting functions at the end depend on their arguments alone.
 */
#include "app/features/sport_engine/view/tracking/handball_cockpit_data.h"

#include "app/features/sport_engine/model/binding_resolver.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

/// The bindings of the first widget of one of `types`; none when that widget has no map there.
const Json *bindingsOf(const Json *widgets, std::initializer_list<std::string_view> types)
{
    if (!widgets || !widgets->is_array())
        return nullptr;
    for (const auto &entry : *widgets) {
        if (!entry.is_object())
            continue;
        const auto type = bindingResolver.stringOf(&entry, "type");
        if (!type)
            continue;
        for (const auto wanted : types) {
            // The search ends at the first widget of a wanted type even if it has no bindings; a
            // later widget of that type is not tried.
            if (*type == wanted)
                return bindingResolver.mapOf(&entry, "bindings");
        }
    }
    return nullptr;
}

std::int64_t metricOf(const Json *metrics, std::string_view name, const std::string &slotId)
{
    // Metrics are nested by metric name, then by slot id: the goals of slot "h7" are at
    // metrics["goals"]["h7"]. A player without an entry counts 0.
    const auto *values = bindingResolver.mapOf(metrics, name);
    return bindingResolver.intOf(values, slotId).value_or(0);
}

HandballPlayer playerFromSlot(const Json &slot, const std::string &party, const Json *metrics)
{
    HandballPlayer player;
    player.slotId = bindingResolver.stringOf(&slot, "id").value_or("");
    player.partyId = party;
    player.position = bindingResolver.stringOf(&slot, "position").value_or("");
    player.number = bindingResolver.stringOf(&slot, "number").value_or("");
    player.name = bindingResolver.stringOf(&slot, "name").value_or("");
    player.goals = metricOf(metrics, "goals", player.slotId);
    player.saves = metricOf(metrics, "saves", player.slotId);
    player.hapi = metricOf(metrics, "hapi", player.slotId);
    player.shots = metricOf(metrics, "shots", player.slotId);
    return player;
}

} // namespace

HandballCockpitData HandballCockpitData::parse(const Json &manifest, std::string_view languageCode)
{
    HandballCockpitData data;
    const auto *widgets = bindingResolver.listOf(&manifest, "widgets");
    const auto *score = bindingsOf(widgets, {"LargeScorePanel"});
    const auto *clock = bindingsOf(widgets, {"ClockDisplay"});
    // A grid of either spelling: the live tagging page shows the cockpit for both.
    const auto *grid = bindingsOf(widgets, {"lineup_grid", "LineupGrid"});
    const auto *roster = bindingResolver.mapOf(grid, "roster");
    const auto *lineup = bindingResolver.mapOf(roster, "lineup");
    const auto *bench = bindingResolver.mapOf(roster, "bench");
    const auto *metrics = bindingResolver.mapOf(grid, "metrics");

    std::optional<std::string> home;
    std::optional<std::string> away;
    if (lineup) {
        // The first key of the line-up is the home party and the second the away party. This rests
        // on ordered_json keeping the document's order; plain nlohmann::json sorts its keys, so
        // parties "b", "a" would change sides.
        auto it = lineup->begin();
        if (it != lineup->end())
            home = (it++).key();
        if (it != lineup->end())
            away = it.key();
    }
    // An index past the end of a party's list, or an entry that is not an object, gives no player,
    // and the column stays in place with that side empty.
    const auto playerOf = [&](const std::optional<std::string> &party,
                              std::size_t index) -> std::optional<HandballPlayer> {
        const auto *slots = party ? bindingResolver.listOf(lineup, *party) : nullptr;
        if (!slots || index >= slots->size() || !(*slots)[index].is_object())
            return std::nullopt;
        return playerFromSlot((*slots)[index], *party, metrics);
    };
    // The home list alone sets the number of columns: with 7 home and 6 away slots the seventh
    // column has no away player, and with 6 home and 7 away slots the seventh away slot gets no
    // column.
    if (const auto *homeSlots = home ? bindingResolver.listOf(lineup, *home) : nullptr) {
        for (std::size_t i = 0; i < homeSlots->size(); ++i) {
            HandballColumn column;
            column.home = playerOf(home, i);
            column.away = playerOf(away, i);
            column.label = column.home ? column.home->position : std::string();
            data.columns.push_back(std::move(column));
        }
    }

    data.elapsedSeconds = bindingResolver.intOf(clock, "elapsed").value_or(0);
    data.running = bindingResolver.boolOf(clock, "running").value_or(false);
    if (clock) {
        if (const auto it = clock->find("current_segment_label"); it != clock->end())
            data.segmentLabel = resolveManifestLabel(languageCode, *it);
    }
    // Without a current party the possession stays unset. When the line-up names no away party,
    // whatever party is given counts as home.
    if (const auto current =
            bindingResolver.stringOf(bindingsOf(widgets, {"PossessionArrow"}), "current_party_id"))
        data.possession = away && *current == *away ? HandballSide::Away : HandballSide::Home;

    data.homeScore = bindingResolver.intOf(score, "home_value").value_or(0);
    data.awayScore = bindingResolver.intOf(score, "away_value").value_or(0);
    // Fixed at parse time from the projected seconds; it does not move with the seconds counted
    // later by the ticker.
    data.clockText = formatHandballClock(data.elapsedSeconds);

    const auto benchOf = [&](const std::optional<std::string> &party) {
        std::vector<HandballPlayer> players;
        const auto *slots = party ? bindingResolver.listOf(bench, *party) : nullptr;
        if (!slots)
            return players;
        // Entries that are not objects are dropped and the following ones move up, unlike in the
        // line-up, where the index ties the home and away slots together.
        for (const auto &slot : *slots) {
            if (slot.is_object())
                players.push_back(playerFromSlot(slot, *party, metrics));
        }
        return players;
    };
    data.homeBench = benchOf(home);
    data.awayBench = benchOf(away);
    return data;
}

std::map<std::string, std::string> HandballCockpitData::eventLogNames() const
{
    std::map<std::string, std::string> names;
    for (const auto &column : columns) {
        for (const auto *player : {&column.home, &column.away}) {
            if (*player)
                names[(*player)->slotId] = (*player)->number + " " + (*player)->name;
        }
    }
    return names;
}

std::string formatHandballClock(std::int64_t seconds)
{
    const auto minutes = seconds / 60; // truncated towards zero
    // In C++ the remainder takes the sign of the dividend, so -5 leaves -5 here and adding 60
    // makes it 55. For 125 the minutes are 2 and the rest is 5, which gives "02:05".
    auto rest = seconds % 60;
    if (rest < 0)
        rest += 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(minutes),
                  static_cast<long long>(rest));
    return text;
}

std::string handballStatText(const HandballPlayer &player)
{
    if (player.position == "TW")
        return std::to_string(player.saves);
    // The check on shots keeps a player without any from dividing by zero. With 3 goals from 8
    // shots the value is 37.5 and the text "3 (37.5%)".
    const double percent = player.shots > 0 ? 100.0 * static_cast<double>(player.goals) /
                                                  static_cast<double>(player.shots)
                                            : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%lld (%.1f%%)", static_cast<long long>(player.goals),
                  percent);
    return text;
}

} // namespace zavro
