/*
 * Inspects operator control JSON to tell whether a tap can record at once, which field picks a
 * player and which party the control fixes. Nothing is stored; the functions read the caller's
 * JSON and return copies. The quick-tap check and the field search share `isAthletePicker`, so
 * they agree on what a player field is, and `athleteFieldForEventType` runs that search over two
 * lists of controls.
 */
#include "app/features/sport_engine/model/operator_control.h"

#include "core/json/json_members.h"

#include <nlohmann/json.hpp>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

bool isAthletePicker(const Json &schema)
{
    const auto *input = jsonMemberKeepingNull(schema, "x-input");
    return input && input->is_string() && *input == "athlete-picker";
}

} // namespace

bool OperatorControl::isQuickTapControl(const Json &control)
{
    // A missing "kind" counts as "emit_action"; a present one of another text or another JSON kind
    // rules the quick tap out.
    const auto *kind = jsonMemberKeepingNull(control, "kind");
    if (kind && !(kind->is_string() && *kind == "emit_action"))
        return false;
    const auto *schema = jsonMemberKeepingNull(control, "input_schema");
    if (!schema)
        return true;
    // Any entry blocks the quick tap, even when the required key is itself an athlete picker.
    if (const auto *required = jsonMemberKeepingNull(*schema, "required");
        required && required->is_array() && !required->empty())
        return false;
    const auto *properties = jsonMemberKeepingNull(*schema, "properties");
    if (!properties || !properties->is_object())
        return true;
    // An athlete picker alone passes, a picker next to a "textarea" field does not, and an empty
    // object passes because the loop finds nothing to refuse.
    for (const auto &[key, field] : properties->items()) {
        if (!isAthletePicker(field))
            return false;
    }
    return true;
}

std::optional<std::string> OperatorControl::athleteFieldOf(const Json &control)
{
    const auto *schema = jsonMemberKeepingNull(control, "input_schema");
    const auto *properties = schema ? jsonMemberKeepingNull(*schema, "properties") : nullptr;
    if (!properties || !properties->is_object())
        return std::nullopt;
    for (const auto &[key, field] : properties->items()) {
        if (isAthletePicker(field))
            return key;
    }
    return std::nullopt;
}

std::optional<std::string> OperatorControl::athleteFieldForEventType(std::string_view eventType,
                                                                     const Json *sportDefinition,
                                                                     const Json *manifest)
{
    // The array order is the precedence: index 0 is the definition, index 1 the manifest. A list
    // that is absent stays null and is skipped below.
    const Json *lists[2] = {nullptr, nullptr};
    if (sportDefinition) {
        if (const auto *ui = jsonMemberKeepingNull(*sportDefinition, "ui"); ui && ui->is_object())
            lists[0] = jsonMemberKeepingNull(*ui, "operator_controls");
    }
    if (manifest)
        lists[1] = jsonMemberKeepingNull(*manifest, "operator_controls");
    for (const auto *list : lists) {
        if (!list || !list->is_array())
            continue;
        for (const auto &control : *list) {
            const auto *emits = jsonMemberKeepingNull(control, "emits");
            // The `is_string` test has to come first, since `get_ref` throws on another kind.
            if (!emits || !emits->is_string() || emits->get_ref<const std::string &>() != eventType)
                continue;
            if (auto field = athleteFieldOf(control))
                return field;
        }
    }
    return std::nullopt;
}

std::optional<std::string> OperatorControl::controlPartyId(const Json &control)
{
    const auto *fixed = jsonMemberKeepingNull(control, "fixed_metadata");
    const auto *party = fixed ? jsonMemberKeepingNull(*fixed, "party_id") : nullptr;
    if (!party || !party->is_string() || party->get_ref<const std::string &>().empty())
        return std::nullopt;
    return party->get<std::string>();
}

} // namespace zavro
