/*
 * Keeps a flat list of line-up slots for the parties, starters and optional bench, and fills them
 * from the configuration or from later operations. init creates the slots party by party; their
 * number and order stay fixed afterwards, and operations only rewrite fields inside them. apply is
 * a copy followed by applyInPlace, so both share one set of rules. readModel regroups the flat
 * list by party for display and predicates.
 */
#include "sport_engine/capabilities/roster.h"

#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/capability_values.h"
#include "sport_engine/capabilities/reducer_context.h"
#include "sport_engine/predicates/evaluation_context.h"

#include <nlohmann/json.hpp>

#include <iterator>
#include <vector>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

// Keeps the order and any duplicates of the list; entries that are not text or are empty are
// dropped, and a value that is not a list gives an empty one.
Json nonEmptyTexts(const Json &list)
{
    Json texts = Json::array();
    if (!list.is_array())
        return texts;
    for (const auto &value : list) {
        if (value.is_string() && !value.get_ref<const std::string &>().empty())
            texts.push_back(value);
    }
    return texts;
}

Json makeSlot(std::string id, const Json &party, Json position, const Json &entry)
{
    Json slot = Json::object();
    slot["id"] = std::move(id);
    slot["party_id"] = party;
    slot["position"] = std::move(position);
    slot["number"] = textOrNull(fieldOf(entry, "number"));
    slot["name"] = textOrNull(fieldOf(entry, "name"));
    return slot;
}

// Builds the public form of a slot. It leaves out the party, and includes "roster_slot_id" only
// when the slot holds a text there: makeSlot does not create that key, "set_lineup" does.
Json subjectOf(const Json &slot)
{
    const Json &id = fieldOf(slot, "id");
    Json subject = Json::object();
    // Appended with room for every key: they are distinct, so none needs looking up.
    auto &members = subject.get_ref<Json::object_t &>();
    members.reserve(5);
    members.emplace_back("id", id.is_string() ? id : Json(""));
    members.emplace_back("position", textOrNull(fieldOf(slot, "position")));
    members.emplace_back("number", textOrNull(fieldOf(slot, "number")));
    members.emplace_back("name", textOrNull(fieldOf(slot, "name")));
    if (const Json &rosterSlot = fieldOf(slot, "roster_slot_id"); rosterSlot.is_string())
        members.emplace_back("roster_slot_id", rosterSlot);
    return subject;
}

// Adds `subject` to the list of `party` in `byParty`, creating the list on first use.
void appendTo(Json &byParty, const std::string &party, Json subject)
{
    auto &lists = byParty.get_ref<Json::object_t &>();
    auto list = lists.find(party);
    if (list == lists.end()) {
        lists.emplace_back(party, Json::array());
        // emplace_back may reallocate the underlying vector and invalidate `list`, so the iterator
        // is taken again from the end, where the new entry sits.
        list = std::prev(lists.end());
    }
    list->second.push_back(std::move(subject));
}

} // namespace

const std::string &Roster::type() const
{
    static const std::string name = "Roster";
    return name;
}

Json Roster::init(const Json &config, const ReducerContext &context) const
{
    Json parties = nonEmptyTexts(fieldOf(config, "parties"));
    // The parties of the context are used only when the configuration leaves no usable name.
    if (parties.empty()) {
        for (const auto &party : partyIds(context.parties()))
            parties.push_back(party);
    }
    const Json positions = nonEmptyTexts(fieldOf(config, "positions"));
    // Only the JSON boolean true switches the bench on; a number 1 or a text does not compare
    // equal to it.
    const bool bench = fieldOf(config, "bench") == true;
    const Json &lineups = fieldOf(config, "lineups");
    Json slots = Json::array();
    for (const auto &party : parties) {
        const std::string &id = party.get_ref<const std::string &>();
        const Json &entries = fieldOf(lineups, id);
        // A party with no line-up, or with one that is too short, gets the null value here, so its
        // slots are still created and merely lack a number and name.
        const auto entry = [&](std::size_t index) -> const Json & {
            return entries.is_array() && index < entries.size() ? entries[index] : nullJson();
        };
        for (std::size_t i = 0; i < positions.size(); ++i)
            slots.push_back(makeSlot(id + ":" + std::to_string(i), party, positions[i], entry(i)));
        if (!bench)
            continue;
        // Bench entries follow the starters in the same configured list. With 2 positions, entries
        // 0 and 1 fill "A:0" and "A:1", and entries 2 and 3 fill "A:bench:0" and "A:bench:1". The
        // position stays null, which is how readModel tells bench slots from starters.
        for (std::size_t j = 0; j < positions.size(); ++j)
            slots.push_back(makeSlot(id + ":bench:" + std::to_string(j), party, Json(),
                                     entry(positions.size() + j)));
    }
    Json state = Json::object();
    state["parties"] = std::move(parties);
    state["positions"] = positions;
    state["bench"] = bench;
    state["slots"] = std::move(slots);
    return state;
}

Json Roster::apply(const Json &state, const Json &action, const std::string &op, const Json &args,
                   const ReducerContext &context) const
{
    Json next = state;
    applyInPlace(next, action, op, args, context);
    return next;
}

// Returns true only if a slot field really got a new value. Arguments of the wrong type return
// false before anything is written, so a refused operation leaves the state untouched.
bool Roster::applyInPlace(Json &state, const Json &action, const std::string &op, const Json &args,
                          const ReducerContext &) const
{
    if (!state.is_object())
        return false;
    const auto found = state.find("slots");
    if (found == state.end() || !found->is_array())
        return false;
    Json &slots = *found;
    bool changed = false;
    // Slot values are texts or null; a key the slot lacks is a change even when set to null.
    const auto setField = [&changed](Json &slot, const char *key, Json value) {
        const auto current = slot.find(key);
        if (current != slot.end() && current->type() == value.type() && *current == value)
            return;
        slot[key] = std::move(value);
        changed = true;
    };
    if (op == "set_lineup") {
        const Json party = resolveArg(action, args, "party_id");
        const Json players = resolveArg(action, args, "players");
        if (!party.is_string() || !players.is_array())
            return false;
        // Holds pointers into `players`, which must stay alive and unchanged until the slots are
        // filled. Entries that are not objects are skipped and later players move up: for [p0,
        // null, p1], p1 takes the party's second slot.
        std::vector<const Json *> lineup;
        for (const auto &player : players) {
            if (player.is_object())
                lineup.push_back(&player);
        }
        std::size_t index = 0;
        for (auto &slot : slots) {
            if (!slot.is_object() || fieldOf(slot, "party_id") != party)
                continue;
            // `index` counts only the slots of this party, in the order init made them, so
            // starters are filled before the bench. Slots beyond the end of the line-up keep their
            // old values.
            if (index < lineup.size()) {
                const Json &player = *lineup[index];
                // The three fields are replaced together, so a key the player lacks does not keep
                // the previous player's value.
                for (const char *key : {"number", "name", "roster_slot_id"})
                    setField(slot, key, textOrNull(fieldOf(player, key)));
            }
            ++index;
        }
    } else if (op == "substitute") {
        const Json slotId = resolveArg(action, args, "slot_id");
        if (!slotId.is_string())
            return false;
        const Json number = resolveArg(action, args, "number");
        const Json name = resolveArg(action, args, "name");
        for (auto &slot : slots) {
            if (!slot.is_object() || fieldOf(slot, "id") != slotId)
                continue;
            // A null number or name means "leave as it is", so one of the two can be changed
            // alone.
            if (!number.is_null())
                setField(slot, "number", textOrNull(number));
            if (!name.is_null())
                setField(slot, "name", textOrNull(name));
        }
    }
    return changed;
}

Json Roster::readModel(const Json &state) const
{
    const bool bench = fieldOf(state, "bench") == true;
    Json lineup = Json::object();
    Json subjects = Json::array();
    Json benches = Json::object();
    const Json &slots = fieldOf(state, "slots");
    for (const auto &slot : slots.is_array() ? slots : emptyJsonList()) {
        if (!slot.is_object())
            continue;
        const Json &party = fieldOf(slot, "party_id");
        const std::string partyId = party.is_string() ? party.get<std::string>() : std::string();
        Json subject = subjectOf(slot);
        // Without a bench each slot belongs to the line-up, even one with no position. With a
        // bench, a missing position sends the slot to the bench lists.
        if (!bench || fieldOf(slot, "position").is_string())
            appendTo(lineup, partyId, subject);
        else
            appendTo(benches, partyId, subject);
        // The flat list has starters and bench together in slot order. The subject is moved here
        // because this is its last use; the grouped lists above received copies.
        subjects.push_back(std::move(subject));
    }
    Json model = Json::object();
    model["lineup"] = std::move(lineup);
    model["subjects"] = std::move(subjects);
    // The key is left out when the bench is off, so readers can tell a roster without a bench from
    // one whose bench lists are empty.
    if (bench)
        model["bench"] = std::move(benches);
    return model;
}

Json Roster::uiContribution() const
{
    return singleWidgetContribution("__default_lineup_grid", "lineup_grid",
                                    R"({"roster": "capabilities.__self"})");
}

} // namespace zavro
