/*
 * Turns an operator control's JSON into a form description and checks entered values against it.
 * `of` collects the required keys before it walks the properties, because each field looks itself
 * up in that list. `canSubmit` goes by the same list and not by the fields, so a required key that
 * names no field also needs a value. `formValueText` gives the select choices their text, and
 * `humanizeFieldKey` works on a key alone.
 */
#include "app/features/sport_engine/model/operator_control_form.h"

#include "core/json/json_members.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <algorithm>
#include <cctype>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

// A kind without a branch here falls through to `Text`, so a new picker shows as a one-line entry
// until it is added.
OperatorFieldEntry entryOf(const Json &schema)
{
    const auto *input = jsonMemberKeepingNull(schema, "x-input");
    if (!input || !input->is_string())
        return OperatorFieldEntry::Text;
    const auto &kind = input->get_ref<const std::string &>();
    if (kind == "textarea")
        return OperatorFieldEntry::TextArea;
    if (kind == "int")
        return OperatorFieldEntry::Int;
    if (kind == "select")
        return OperatorFieldEntry::Select;
    if (kind == "datetime")
        return OperatorFieldEntry::DateTime;
    if (kind == "party-picker")
        return OperatorFieldEntry::Party;
    if (kind == "athlete-picker")
        return OperatorFieldEntry::Athlete;
    if (kind == "roster-slot-picker")
        return OperatorFieldEntry::RosterSlot;
    if (kind == "last-session-action-picker")
        return OperatorFieldEntry::LastAction;
    return OperatorFieldEntry::Text;
}

std::vector<std::string> choicesOf(const Json &schema)
{
    std::vector<std::string> choices;
    const auto *values = jsonMemberKeepingNull(schema, "enum");
    if (!values || !values->is_array())
        return choices;
    // Duplicates stay and the JSON kind is lost: [1, "1", null, true] gives "1", "1", "true".
    for (const auto &value : *values) {
        if (auto text = formValueText(value))
            choices.push_back(std::move(*text));
    }
    return choices;
}

// Only an unset value, JSON null and blank text count as not given; 0, false and an empty list do
// count as given.
bool isGiven(const OperatorFormValue &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return false;
    if (const auto *json = std::get_if<JsonValue>(&value)) {
        if (json->isNull())
            return false;
        // `trimmed` works on Unicode white space, so a text of non-breaking spaces is blank too.
        if (json->get().is_string())
            return !QString::fromStdString(json->get().get<std::string>()).trimmed().isEmpty();
    }
    return true;
}

} // namespace

std::optional<std::string> formValueText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    // `dump` would put quotes around a text, so texts are taken out directly.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

OperatorControlForm OperatorControlForm::of(const Json &control)
{
    OperatorControlForm form;
    const auto *id = jsonMemberKeepingNull(control, "id");
    form.controlId = id && id->is_string() ? id->get<std::string>() : "unknown";
    const auto *kind = jsonMemberKeepingNull(control, "kind");
    form.kind = kind && kind->is_string() ? kind->get<std::string>() : "emit_action";
    const auto *schema = jsonMemberKeepingNull(control, "input_schema");
    // The form returned here has a control id and kind but no required keys, so `canSubmit`
    // accepts any values for it.
    if (!schema || !schema->is_object())
        return form;
    if (const auto *required = jsonMemberKeepingNull(*schema, "required");
        required && required->is_array()) {
        for (const auto &key : *required) {
            if (key.is_string())
                form.required.push_back(key.get<std::string>());
        }
    }
    // The required keys are already read at this point, so a form without fields can still refuse
    // to submit.
    const auto *properties = jsonMemberKeepingNull(*schema, "properties");
    if (!properties || !properties->is_object())
        return form;
    for (const auto &[key, fieldSchema] : properties->items()) {
        OperatorFormField field;
        field.key = key;
        field.entry = entryOf(fieldSchema);
        // Kept as JSON of whatever kind, so a language object is not narrowed to one language
        // here.
        if (const auto *title = jsonMemberKeepingNull(fieldSchema, "title"))
            field.title = JsonValue{*title};
        if (field.entry == OperatorFieldEntry::Select)
            field.choices = choicesOf(fieldSchema);
        field.required =
            std::find(form.required.begin(), form.required.end(), key) != form.required.end();
        form.fields.push_back(std::move(field));
    }
    return form;
}

bool OperatorControlForm::canSubmit(const OperatorFormValues &values) const
{
    return std::all_of(required.begin(), required.end(), [&](const std::string &key) {
        // The first entry with the key decides; a key without an entry counts as not given.
        const auto it = std::find_if(values.begin(), values.end(),
                                     [&](const auto &entry) { return entry.first == key; });
        return it != values.end() && isGiven(it->second);
    });
}

std::string humanizeFieldKey(std::string_view key)
{
    std::string text;
    std::string piece;
    // Empty pieces add no blank, so "_shot__zone" gives "Shot zone".
    const auto flush = [&] {
        if (piece.empty())
            return;
        if (!text.empty())
            text += ' ';
        text += piece;
        piece.clear();
    };
    for (const char c : key) {
        if (c == '_' || c == '-')
            flush();
        else
            piece += c;
    }
    // The last piece has no separator after it; without this call "shot_zone" would give "Shot".
    flush();
    // A key such as "__" comes back unchanged, and an empty key returns here before `text[0]` is
    // touched.
    if (text.empty())
        return std::string(key);
    // `toupper` is undefined for negative values, which a plain `char` of a non-ASCII text can
    // hold, hence the cast.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace zavro
