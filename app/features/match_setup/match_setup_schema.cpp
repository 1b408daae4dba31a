/*
 * Reads the set-up fields out of a sport definition's JSON and derives the ids that tie a line-up
 * to its party. `parse()` drops incomplete fields and copies the line-up capability's positions
 * into the line-up fields. Key lookups go through one helper that answers null for a missing key
 * or a non-object, so malformed input gives less data instead of an exception. The slot id
 * functions number a party's places by position index.
 */
#include "app/features/match_setup/match_setup_schema.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

// The result points into `object` and is valid only as long as that value lives unchanged.
const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

/// The text positions of the line-up capability's config, which "capabilities" holds either as
/// a map by capability id or as a list of capabilities with their "id".
std::vector<std::string> resolvePositions(const Json &definition)
{
    std::vector<std::string> positions;
    const auto *capabilities = member(definition, "capabilities");
    const Json *lineup = nullptr;
    if (capabilities && capabilities->is_object()) {
        lineup = member(*capabilities, "lineup");
        if (lineup && !lineup->is_object())
            lineup = nullptr;
    } else if (capabilities && capabilities->is_array()) {
        // Elements that are no objects, or whose "id" is not text, are passed over; the first
        // match wins.
        const auto it = std::find_if(capabilities->begin(), capabilities->end(), [](const Json &c) {
            const auto *id = member(c, "id");
            return id && id->is_string() && *id == "lineup";
        });
        if (it != capabilities->end())
            lineup = &*it;
    }
    const auto *config = lineup ? member(*lineup, "config") : nullptr;
    const auto *list = config ? member(*config, "positions") : nullptr;
    if (!list || !list->is_array())
        return positions;
    // Entries that are not text are dropped and later ones move up: ["Keeper", 4, "Striker"] gives
    // "Keeper" at index 0 and "Striker" at 1. The slot ids use these indexes.
    for (const auto &position : *list) {
        if (position.is_string())
            positions.push_back(position.get<std::string>());
    }
    return positions;
}

} // namespace

std::optional<std::string> SetupField::lineupPartyId() const
{
    static constexpr std::string_view marker = "SET_LINEUP[party_id=";
    // In "SET_LINEUP[party_id=p1]" the id starts at 20 and the bracket is at 22, which gives "p1".
    // An empty id does not end the search: "SET_LINEUP[party_id=] SET_LINEUP[party_id=p2]" gives
    // "p2".
    for (auto at = appliesTo.find(marker); at != std::string::npos;
         at = appliesTo.find(marker, at + 1)) {
        const auto start = at + marker.size();
        const auto end = appliesTo.find(']', start);
        if (end != std::string::npos && end > start)
            return appliesTo.substr(start, end - start);
    }
    return std::nullopt;
}

const SetupField *MatchSetupSchema::lineupField() const
{
    const auto it = std::find_if(fields.begin(), fields.end(), [](const SetupField &field) {
        return field.inputKind == "lineup-picker";
    });
    // Points into `fields`, so it must not be kept beyond a change to the vector or the life of
    // the schema.
    return it == fields.end() ? nullptr : &*it;
}

MatchSetupSchema MatchSetupSchema::parse(const Json &definition)
{
    MatchSetupSchema schema;
    const auto *setup = member(definition, "setup");
    const auto *fields = setup ? member(*setup, "fields") : nullptr;
    if (!fields || !fields->is_array())
        return schema;
    const auto positions = resolvePositions(definition);
    for (const auto &element : *fields) {
        const auto *key = member(element, "key");
        const auto *input = member(element, "x-input");
        const auto *applies = member(element, "applies_to");
        // A missing or non-text member skips this field alone; the others keep their order.
        if (!key || !key->is_string() || !input || !input->is_string() || !applies ||
            !applies->is_string())
            continue;
        SetupField field;
        field.key = key->get<std::string>();
        field.inputKind = input->get<std::string>();
        field.appliesTo = applies->get<std::string>();
        if (const auto *label = member(element, "label"); label && label->is_object()) {
            // Ordered JSON keeps the definition's order, which matters because the launcher falls
            // back to the first label.
            for (const auto &[language, text] : label->items()) {
                if (text.is_string())
                    field.label.emplace_back(language, text.get<std::string>());
            }
        }
        if (field.inputKind == "lineup-picker")
            field.positions = positions;
        // Only the boolean true turns the bench on; a missing key, a number or the text "true"
        // leaves it off.
        const auto *bench = member(element, "x-bench");
        field.bench = bench && bench->is_boolean() && bench->get<bool>();
        schema.fields.push_back(std::move(field));
    }
    return schema;
}

// Party "p1" with index 2 gives "p1:2" here and "p1:bench:2" for the bench, so a party's starting
// and bench ids do not clash.
std::string lineupSlotId(const std::string &partyId, std::size_t index)
{
    return partyId + ":" + std::to_string(index);
}

std::string benchSlotId(const std::string &partyId, std::size_t index)
{
    return partyId + ":bench:" + std::to_string(index);
}

} // namespace zavro
