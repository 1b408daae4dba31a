#pragma once

#include "app/features/sport_engine/controller/operator_control_cubit.h"

#include "crdt/json/json_value.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// How a form field of an operator control is entered, from its "x-input" (compared exactly;
/// a kind not listed, or none, is a one-line text).
enum class OperatorFieldEntry {
    Text,
    TextArea,
    Int,
    Select,
    DateTime,
    Party,
    Athlete,
    RosterSlot,
    LastAction,
};

/// One field of an operator control's "input_schema", in display order.
struct OperatorFormField
{
    std::string key;
    OperatorFieldEntry entry = OperatorFieldEntry::Text;
    /// The field's "title" as given (a text or a language object); none without one.
    std::optional<JsonValue> title;
    /// The choices of a "select" field: the "enum" elements in order, those without a value left
    /// out, the others as their text form.
    std::vector<std::string> choices;
    bool required = false;

    bool operator==(const OperatorFormField &) const = default;
};

/// One of the session's recent actions as the operator views offer them, newest first.
struct OperatorRecentAction
{
    std::string id;
    std::string eventType;
    /// A display text of its time; may be empty.
    std::string timestamp;

    bool operator==(const OperatorRecentAction &) const = default;
};

/// The form an operator control asks for before it records: read leniently from the control,
/// so a malformed control gives a smaller form, never a failure.
struct OperatorControlForm
{
    /// "id" when it is text, else "unknown".
    std::string controlId;
    /// "kind" when it is text, else "emit_action".
    std::string kind;
    /// "input_schema" → "properties", in their order; a value that is no object is a text field.
    std::vector<OperatorFormField> fields;
    /// The text elements of "input_schema" → "required", also keys that name no field.
    std::vector<std::string> required;

    static OperatorControlForm of(const nlohmann::ordered_json &control);

    bool isTombstone() const { return kind == "tombstone"; }
    /// Every required key holds a value; a text counts only when it is not blank.
    bool canSubmit(const OperatorFormValues &values) const;

    bool operator==(const OperatorControlForm &) const = default;
};

/// A manifest value as a form stores and shows it: a text as it is, any other value but null in
/// its JSON text form ("7", "true"); none for null.
std::optional<std::string> formValueText(const nlohmann::ordered_json &value);

/// A field key made readable: split at "_" and "-", empty pieces dropped, joined by blanks, the
/// first character upper-cased ("shot_zone" → "Shot zone"); a key that gives nothing stays.
std::string humanizeFieldKey(std::string_view key);

} // namespace zavro
