#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// One field of a sport definition's set-up ("setup" → "fields" element).
struct SetupField
{
    std::string key;
    /// Label texts by language code, in the order given.
    std::vector<std::pair<std::string, std::string>> label;
    /// "text" and "lineup-picker" are shown; other kinds are kept but not shown.
    std::string inputKind;
    /// What the value applies to; a line-up names its "SET_LINEUP" action's party here.
    std::string appliesTo;
    /// The definition's line-up positions for a "lineup-picker" field; empty for any other.
    std::vector<std::string> positions;
    bool bench = false;

    /// The party id of "SET_LINEUP[party_id=<id>]" in the applies-to text (case matters).
    std::optional<std::string> lineupPartyId() const;

    bool operator==(const SetupField &) const = default;
};

/// What a sport definition asks for before its match starts: a line-up per team, a few texts.
struct MatchSetupSchema
{
    std::vector<SetupField> fields;

    bool isEmpty() const { return fields.empty(); }
    /// The first "lineup-picker" field, or none.
    const SetupField *lineupField() const;

    /// Never fails: a definition without a usable set-up gives the empty schema, and fields
    /// without text key, input kind or applies-to are skipped.
    static MatchSetupSchema parse(const nlohmann::ordered_json &definition);

    bool operator==(const MatchSetupSchema &) const = default;
};

/// The line-up slot ids of a party: starting position `index` and bench place `index`.
std::string lineupSlotId(const std::string &partyId, std::size_t index);
std::string benchSlotId(const std::string &partyId, std::size_t index);

} // namespace zavro
