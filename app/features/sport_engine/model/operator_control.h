#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// Questions about one operator control of the manifest ("operator_controls" element): what a
/// tap on it does and which of its fields names a player. Pure functions over the JSON.
struct OperatorControl
{
    /// The form fields whose key has a meaning of its own.
    static constexpr std::string_view targetSessionActionField = "target_session_action_id";
    static constexpr std::string_view operatorNoteField = "operator_note";

    /// A tap records at once: an emit-action control whose form asks for nothing required and
    /// whose fields, if any, are all athlete pickers.
    static bool isQuickTapControl(const nlohmann::ordered_json &control);
    /// The first field of the form, in display order, that picks an athlete.
    static std::optional<std::string> athleteFieldOf(const nlohmann::ordered_json &control);
    /// The athlete field of the control that emits `eventType`: the definition's own controls
    /// first (they include those the manifest hides at the moment), then the manifest's; a
    /// control without one is passed over for a later one that has one.
    static std::optional<std::string>
    athleteFieldForEventType(std::string_view eventType,
                             const nlohmann::ordered_json *sportDefinition,
                             const nlohmann::ordered_json *manifest);
    /// "fixed_metadata" → "party_id" when that is non-empty text.
    static std::optional<std::string> controlPartyId(const nlohmann::ordered_json &control);
};

} // namespace zavro
