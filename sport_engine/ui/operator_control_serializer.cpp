/*
 * Validates one control and copies it into a fresh object, so keys outside the fixed set are left
 * behind. The `id` is checked first because the later messages quote it; then `kind` decides which
 * further field is required. A control that breaks a rule gives no partial result, since each
 * failure throws before the output is built.
 */
#include "sport_engine/ui/operator_control_serializer.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zavro {

using Json = nlohmann::ordered_json;

Json OperatorControlSerializer::serialise(const Json &control) const
{
    // Gives null when the key is absent; a key that holds JSON null still gives a pointer. The
    // pointers refer into `control`.
    const auto find = [&](const char *key) -> const Json * {
        const auto it = control.find(key);
        return it == control.end() ? nullptr : &*it;
    };
    const Json *id = find("id");
    if (!id || !id->is_string() || id->get_ref<const std::string &>().empty())
        throw std::invalid_argument("Operator control: `id` must be a non-empty string");
    const std::string idText = id->get<std::string>();
    const Json *kind = find("kind");
    const bool knownKind =
        kind && kind->is_string() && (*kind == "emit_action" || *kind == "tombstone");
    if (!knownKind) {
        // A missing kind is reported as null, the text `undo` without quotes, and the number 5 as
        // 5.
        const std::string got = !kind               ? "null"
                                : kind->is_string() ? kind->get<std::string>()
                                                    : kind->dump();
        throw std::invalid_argument("Operator control " + idText +
                                    ": `kind` must be one of emit_action|tombstone (got: " + got +
                                    ")");
    }
    if (*kind == "emit_action") {
        const Json *emits = find("emits");
        if (!emits || !emits->is_string() || emits->get_ref<const std::string &>().empty())
            throw std::invalid_argument("Operator control " + idText +
                                        ": `emit_action` requires a non-empty `emits` field");
    } else {
        const Json *schema = find("input_schema");
        const Json *properties = nullptr;
        if (schema && schema->is_object()) {
            const auto it = schema->find("properties");
            if (it != schema->end() && it->is_object())
                properties = &*it;
        }
        // Only the presence of the property is checked; its schema may hold anything.
        if (!properties || !properties->contains("target_session_action_id"))
            throw std::invalid_argument(
                "Operator control " + idText +
                ": `tombstone` requires `target_session_action_id` in input_schema.properties");
    }
    Json out = Json::object();
    out["id"] = idText;
    out["kind"] = *kind;
    const Json *label = find("label");
    out["label"] = label && label->is_object() ? *label : Json::object();
    // A key present with null is copied as null, and `emits` on a tombstone is copied without a
    // check.
    for (const char *key : {"emits", "fixed_metadata", "input_schema", "visible_when"})
        if (const Json *value = find(key))
            out[key] = *value;
    return out;
}

} // namespace zavro
