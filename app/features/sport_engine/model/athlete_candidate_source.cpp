/*
 * Builds the players an athlete field can offer from the session's line-up actions and the team's
 * roster. `forSession` reduces the actions once to one line-up per party and puts them in a
 * `State` that the source, its copies and its running coroutines share. The synchronous readers
 * look only at that state and the roster cache. `candidatesFor` and `resolve` may also await
 * `loadRoster`, which writes the loaded roster back into the state, where a later `find` sees it.
 * Line-up players are taken before roster players, so for an id in both the line-up's name and
 * number win.
 */
#include "app/features/sport_engine/model/athlete_candidate_source.h"

#include "app/shared/services/entity_roster_cache.h"
#include "domain/models/scene/session_event.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

using Json = nlohmann::ordered_json;

std::string AthleteCandidate::label() const
{
    // An empty number counts as none: "" with "Anna" gives "Anna", not "# Anna". With the name
    // empty too, the label is empty.
    if (!number || number->empty())
        return name;
    return name.empty() ? "#" + *number : "#" + *number + " " + name;
}

namespace {

/// A line-up player as the "SET_LINEUP" metadata gives it.
struct LineupPlayer
{
    std::string name;
    std::optional<std::string> number;
    std::optional<std::string> rosterSlotId;

    // A member of the wrong kind leaves its field at the default, so a player without a usable
    // name or number still gives an entry.
    static LineupPlayer fromMetadata(const Json &player)
    {
        LineupPlayer read;
        if (const auto it = player.find("name"); it != player.end() && it->is_string())
            read.name = it->get<std::string>();
        if (const auto it = player.find("number"); it != player.end()) {
            if (it->is_string())
                read.number = it->get<std::string>();
            else if (it->is_number())
                read.number = it->dump(); // 7 stays 7, 7.5 keeps its decimals
        }
        // An empty id counts as no link. Otherwise the player would become a candidate with an
        // empty id and could make its party the own one.
        if (const auto it = player.find("roster_slot_id");
            it != player.end() && it->is_string() && !it->get_ref<const std::string &>().empty())
            read.rosterSlotId = it->get<std::string>();
        return read;
    }
};

using Lineups = std::vector<std::pair<std::string, std::vector<LineupPlayer>>>;

/// The latest line-up of each party, by timestamp; a party keeps the place its first line-up gave
/// it.
Lineups latestLineups(const std::vector<SessionAction> &actions)
{
    // Pointers into `actions`, used only during this call, so sorting moves no action.
    std::vector<const SessionAction *> lineups;
    for (const auto &action : actions) {
        if (action.eventType == "SET_LINEUP")
            lineups.push_back(&action);
    }
    // Stable, so of two line-ups with the same start time the one later in `actions` is applied
    // last and wins.
    std::stable_sort(lineups.begin(), lineups.end(),
                     [](const auto *a, const auto *b) { return a->startTime < b->startTime; });
    Lineups parties;
    for (const auto *action : lineups) {
        const auto party = action->metadata.find("party_id");
        const auto players = action->metadata.find("players");
        // A malformed action is passed over and leaves the party's earlier line-up standing; an
        // empty "players" list is valid and replaces it with an empty one.
        if (party == action->metadata.end() || !party->second.get().is_string() ||
            players == action->metadata.end() || !players->second.get().is_array())
            continue;
        std::vector<LineupPlayer> read;
        for (const auto &player : players->second.get()) {
            if (player.is_object())
                read.push_back(LineupPlayer::fromMetadata(player));
        }
        const auto id = party->second.get().get<std::string>();
        const auto it = std::find_if(parties.begin(), parties.end(),
                                     [&](const auto &entry) { return entry.first == id; });
        // Replacing in place keeps the party's position, on which `ownPartyId` relies: line-ups
        // for p2, p1, p2 give the order p2, p1, with p2 holding its second line-up.
        if (it != parties.end())
            it->second = std::move(read);
        else
            parties.emplace_back(id, std::move(read));
    }
    return parties;
}

std::vector<AthleteCandidate> linkedPlayers(const std::vector<LineupPlayer> &players)
{
    std::vector<AthleteCandidate> candidates;
    for (const auto &player : players) {
        // A candidate is identified by its roster slot id, so players without one cannot be
        // offered.
        if (player.rosterSlotId)
            candidates.push_back({*player.rosterSlotId, player.name, player.number});
    }
    return candidates;
}

} // namespace

struct AthleteCandidateSource::State
{
    std::string entityId;
    std::shared_ptr<EntityRosterCache> roster;
    // Filled in `forSession` before the state is shared and not changed afterwards, so pointers
    // into it hold as long as the state lives.
    Lineups lineups;
    /// The roster this source loaded; it stays at hand after a sign-out empties the cache.
    std::optional<std::vector<AthleteCandidate>> loaded;

    // Null for a party without a line-up, which differs from a party whose line-up is empty.
    const std::vector<LineupPlayer> *lineupOf(const std::string &partyId) const
    {
        const auto it = std::find_if(lineups.begin(), lineups.end(),
                                     [&](const auto &entry) { return entry.first == partyId; });
        return it == lineups.end() ? nullptr : &it->second;
    }
};

namespace {

std::vector<AthleteCandidate> candidatesOf(const std::vector<EntityRosterSlot> &slots)
{
    std::vector<AthleteCandidate> candidates;
    for (const auto &slot : slots)
        candidates.push_back({slot.id, slot.name, slot.number});
    return candidates;
}

/// The team's roster through the cache; empty without a roster service and after a failed
/// fetch, which the next call tries again.
QCoro::Task<std::vector<AthleteCandidate>>
loadRoster(std::shared_ptr<AthleteCandidateSource::State> state)
{
    // `state` is taken by value, so the coroutine keeps it alive while it waits, even when the
    // source is gone.
    if (!state->roster)
        co_return std::vector<AthleteCandidate>{};
    auto loading = state->roster->load(state->entityId);
    const auto loaded = co_await std::move(loading);
    // A failed load leaves `state->loaded` as it was, so a roster from an earlier load can still
    // be found.
    if (!loaded)
        co_return std::vector<AthleteCandidate>{};
    auto roster = candidatesOf(loaded.value());
    // Stored before returning because `resolve` drops the returned list and reads the roster
    // through `find`.
    state->loaded = roster;
    co_return roster;
}

} // namespace

AthleteCandidateSource AthleteCandidateSource::forSession(std::string entityId,
                                                          const std::vector<SessionAction> &actions,
                                                          std::shared_ptr<EntityRosterCache> roster)
{
    auto state = std::make_shared<State>();
    state->entityId = std::move(entityId);
    state->roster = std::move(roster);
    state->lineups = latestLineups(actions);
    return AthleteCandidateSource(std::move(state));
}

std::vector<AthleteCandidate> AthleteCandidateSource::lineupOf(const std::string &partyId) const
{
    const auto *players = m_state->lineupOf(partyId);
    return players ? linkedPlayers(*players) : std::vector<AthleteCandidate>{};
}

std::string AthleteCandidateSource::ownPartyId() const
{
    // Goes by the order of each party's first line-up. Without linked players the fallback makes
    // "p1" the party that is offered the roster.
    for (const auto &[party, players] : m_state->lineups) {
        if (std::any_of(players.begin(), players.end(),
                        [](const LineupPlayer &player) { return player.rosterSlotId.has_value(); }))
            return party;
    }
    return "p1";
}

QCoro::Task<std::vector<AthleteCandidate>>
AthleteCandidateSource::candidatesFor(std::string partyId) const
{
    // The caller's source may be destroyed while this waits, so the state is copied into the
    // coroutine and `self` is used in place of `this`.
    auto state = m_state;
    const AthleteCandidateSource self(state);
    auto candidates = self.lineupOf(partyId);
    // Another party gets its line-up alone, and no roster load is started for it.
    if (partyId != self.ownPartyId())
        co_return candidates;
    auto loading = loadRoster(state);
    const auto roster = co_await std::move(loading);
    // Compares ids only: line-up a, b and roster b, c give a, b, c, with b as the line-up has it.
    for (const auto &player : roster) {
        const bool listed = std::any_of(
            candidates.begin(), candidates.end(),
            [&](const AthleteCandidate &candidate) { return candidate.id == player.id; });
        if (!listed)
            candidates.push_back(player);
    }
    co_return candidates;
}

std::optional<AthleteCandidate> AthleteCandidateSource::find(const std::string &id) const
{
    for (const auto &[party, players] : m_state->lineups) {
        for (const auto &candidate : linkedPlayers(players)) {
            if (candidate.id == id)
                return candidate;
        }
    }
    // A roster this source loaded goes before the cache, even when it is empty; the cache is asked
    // only when nothing was loaded.
    auto roster = m_state->loaded;
    if (!roster && m_state->roster) {
        if (const auto cached = m_state->roster->fresh(m_state->entityId))
            roster = candidatesOf(*cached);
    }
    if (roster) {
        for (const auto &candidate : *roster) {
            if (candidate.id == id)
                return candidate;
        }
    }
    return std::nullopt;
}

QCoro::Task<std::optional<AthleteCandidate>> AthleteCandidateSource::resolve(std::string id) const
{
    auto state = m_state;
    const AthleteCandidateSource self(state);
    if (auto found = self.find(id))
        co_return found;
    auto loading = loadRoster(state);
    // The result is not needed here: a successful load has put the roster into the shared state,
    // where the second `find` looks. After a failed one that `find` has only what is at hand.
    co_await std::move(loading);
    co_return self.find(id);
}

} // namespace zavro
