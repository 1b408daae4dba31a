/*
 * Turns the box's JSON answers about remote-control input into typed records, with one public
 * parse function per answer. Those functions run their readers inside `guarded`, which demands a
 * JSON object at the top and turns a StrictKeyViolated thrown at any depth into none. The readers
 * nest through `listOf`: devices hold buttons, buttons hold bindings, actions hold params and
 * params hold entity options. Two kinds of failure stay apart: a reader that returns none drops
 * its own entry, while a throw from a strict reader abandons the whole answer. No state is kept
 * between calls.
 */
#include "data/services/remote/box/recorder_input_parsing.h"

#include "core/json/json_members.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

/// A strict key held another JSON type: the whole answer is unusable.
class StrictKeyViolated : public std::runtime_error
{
public:
    explicit StrictKeyViolated(const char *key)
        : std::runtime_error(std::string(key) + " has the wrong type")
    {}
};

// The pointer leads into `object`, so it is good only while that JSON lives unchanged. A key that
// holds null gives a pointer to a null value, not nullptr, so callers that treat null as absent
// must test for both.
const Json *find(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

/// A text, or none when absent or null; any other type fails the answer.
std::optional<std::string> strictText(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw StrictKeyViolated(key);
    return value->get<std::string>();
}

// Same rule as `strictText`, for a boolean: absent or null is none, while 1 or "true" throws and
// is not converted.
std::optional<bool> strictBool(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_boolean())
        throw StrictKeyViolated(key);
    return value->get<bool>();
}

// Integers and floats both pass and come back as double, so 5 gives 5.0; the text "5" throws.
std::optional<double> strictNumber(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_number())
        throw StrictKeyViolated(key);
    return value->get<double>();
}

/// The text under `key` when it is one; none for absence or any other type.
const std::string *textOf(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    // Points at the string inside the JSON without copying it, so callers must copy what they
    // keep.
    return value && value->is_string() ? &value->get_ref<const std::string &>() : nullptr;
}

// None here makes the calling reader skip its entry. A wrong type counts as missing and does not
// throw; `nonEmpty` also refuses "".
std::optional<std::string> requiredText(const Json &object, const char *key, bool nonEmpty)
{
    const std::string *text = textOf(object, key);
    if (!text || (nonEmpty && text->empty()))
        return std::nullopt;
    return *text;
}

// Lenient counterpart of `strictBool`: absent, null, 1 and "true" are all false, and nothing
// throws.
bool isTrue(const Json &object, const char *key)
{
    const Json *value = find(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

// Elements of any JSON type are kept in their text form, so the result has the list's length and
// order. Callers check first that `list` is an array.
std::vector<std::string> textForms(const Json &list)
{
    std::vector<std::string> texts;
    texts.reserve(list.size());
    for (const auto &element : list)
        texts.push_back(jsonTextForm(element));
    return texts;
}

// The result is ordered by key, because std::map sorts; the order in the answer is lost.
std::map<std::string, std::string> textMap(const Json &object)
{
    std::map<std::string, std::string> texts;
    for (const auto &[key, value] : object.items())
        texts.emplace(key, jsonTextForm(value));
    return texts;
}

/// Only the entries whose value is a text.
std::map<std::string, std::string> languageTexts(const Json &object, const char *key)
{
    std::map<std::string, std::string> texts;
    const Json *value = find(object, key);
    // A missing or ill-typed map of languages is an empty map here and does not fail the answer.
    if (!value || !value->is_object())
        return texts;
    for (const auto &[language, text] : value->items())
        if (text.is_string())
            texts.emplace(language, text.get<std::string>());
    return texts;
}

/// Reads every object of the list under `key` with `read`; entries it refuses are skipped.
template <typename T, typename Read>
std::vector<T> listOf(const Json &object, const char *key, Read &&read)
{
    std::vector<T> records;
    const Json *list = find(object, key);
    // Absent, null and non-list values give the same empty result, so the caller cannot tell them
    // from an empty list.
    if (!list || !list->is_array())
        return records;
    records.reserve(list->size());
    for (const auto &entry : *list) {
        if (!entry.is_object())
            continue;
        // With `readAction`, the list [{"id": "a"}, 7, {"id": ""}] gives one record: 7 is no
        // object and the empty id is refused. A StrictKeyViolated from `read` is not caught here
        // and goes on up to `guarded`.
        if (auto record = read(entry))
            records.push_back(std::move(*record));
    }
    return records;
}

// All four members must be texts, but only the id must be non-empty; "" is accepted for the name,
// vid and pid.
std::optional<RecorderInputProfile> readProfile(const Json &entry)
{
    auto id = requiredText(entry, "profile_id", true);
    auto name = requiredText(entry, "name", false);
    auto vid = requiredText(entry, "vid", false);
    auto pid = requiredText(entry, "pid", false);
    if (!id || !name || !vid || !pid)
        return std::nullopt;
    return RecorderInputProfile{std::move(*id), std::move(*name), std::move(*vid), std::move(*pid)};
}

std::optional<RecorderInputActionEntityOptions> readEntityOptions(const Json &entry)
{
    auto id = requiredText(entry, "id", true);
    if (!id)
        return std::nullopt;
    RecorderInputActionEntityOptions options;
    const std::string *name = textOf(entry, "name");
    // The id doubles as the name when none is given. This copy must come before the next line
    // moves the id away.
    options.name = name ? *name : *id;
    options.id = std::move(*id);
    if (const std::string *org = textOf(entry, "org_name"); org && !org->empty())
        options.orgName = *org;
    if (const Json *values = find(entry, "values"); values && values->is_array())
        options.values = textForms(*values);
    if (const Json *labels = find(entry, "value_labels"); labels && labels->is_object())
        options.valueLabels = textMap(*labels);
    return options;
}

// Lenient and strict keys are mixed here: a "type" that is not a text is ignored, while a "min"
// given as a text fails the whole answer. The value of "options_source" is not kept; it is read so
// that a wrong type there fails the answer too.
std::optional<RecorderInputActionParam> readParam(const Json &entry)
{
    auto key = requiredText(entry, "key", true);
    if (!key)
        return std::nullopt;
    RecorderInputActionParam param;
    param.key = std::move(*key);
    if (const std::string *type = textOf(entry, "type"))
        param.type = *type;
    param.required = isTrue(entry, "required");
    param.min = strictNumber(entry, "min");
    param.max = strictNumber(entry, "max");
    // A default of any JSON type is taken over as it stands, an explicit null included; an absent
    // key leaves the member untouched.
    if (const Json *value = find(entry, "default"))
        param.defaultValue = *value;
    if (const Json *values = find(entry, "values"); values && values->is_array())
        param.values = textForms(*values);
    if (const Json *labels = find(entry, "value_labels"); labels && labels->is_object())
        param.valueLabels = textMap(*labels);
    param.multi = isTrue(entry, "multi");
    // Assigned only when the key holds a list, so otherwise the member keeps its initial value.
    if (const Json *entities = find(entry, "entities"); entities && entities->is_array())
        param.entities =
            listOf<RecorderInputActionEntityOptions>(entry, "entities", readEntityOptions);
    (void)strictText(entry, "options_source");
    return param;
}

// The id is checked before the strict keys, so an entry without one is skipped even when its
// "confirm_hint" has a wrong type. In an entry with an id, a wrong type in "confirm_hint" or
// "label_key" fails the whole answer.
std::optional<RecorderInputAction> readAction(const Json &entry)
{
    auto id = requiredText(entry, "id", true);
    if (!id)
        return std::nullopt;
    RecorderInputAction action;
    action.id = std::move(*id);
    action.labels = languageTexts(entry, "labels");
    action.descriptions = languageTexts(entry, "descriptions");
    action.params = listOf<RecorderInputActionParam>(entry, "params", readParam);
    action.confirmHint = strictText(entry, "confirm_hint");
    (void)strictText(entry, "label_key");
    return action;
}

// Gesture and action id must be present as texts, yet either may be empty.
std::optional<RecorderInputBinding> readBinding(const Json &entry)
{
    auto gesture = requiredText(entry, "gesture", false);
    auto action = requiredText(entry, "action_id", false);
    if (!gesture || !action)
        return std::nullopt;
    RecorderInputBinding binding;
    binding.gesture = std::move(*gesture);
    binding.actionId = std::move(*action);
    if (const std::string *scope = textOf(entry, "scope"))
        binding.scope = *scope;
    if (const Json *params = find(entry, "params"); params && params->is_object())
        binding.params = *params;
    const Json *enabled = find(entry, "enabled");
    // A binding is on unless the box says a literal false: absent, null, 0 and "false" all leave
    // it enabled.
    binding.enabled = !(enabled && enabled->is_boolean() && !enabled->get<bool>());
    return binding;
}

std::optional<RecorderInputButton> readButton(const Json &entry)
{
    auto key = requiredText(entry, "button_key", true);
    if (!key)
        return std::nullopt;
    RecorderInputButton button;
    button.buttonKey = std::move(*key);
    button.name = strictText(entry, "name");
    // Stays optional, so a box that does not say is kept apart from one that answers false.
    button.supportsHold = strictBool(entry, "supports_hold");
    button.bindings = listOf<RecorderInputBinding>(entry, "bindings", readBinding);
    return button;
}

std::optional<RecorderInputDevice> readDevice(const Json &entry)
{
    auto key = requiredText(entry, "device_key", true);
    if (!key)
        return std::nullopt;
    RecorderInputDevice device;
    const std::string *name = textOf(entry, "name");
    // Copies the key as the fallback name, so it has to run before the key is moved on the next
    // line.
    device.name = name ? *name : *key;
    device.deviceKey = std::move(*key);
    // An empty custom name is treated like a missing one.
    if (const std::string *custom = textOf(entry, "custom_name"); custom && !custom->empty())
        device.customName = *custom;
    device.online = isTrue(entry, "online");
    // Buttons carry strict keys of their own: a single button whose "name" is a number fails the
    // answer for every device.
    device.buttons = listOf<RecorderInputButton>(entry, "buttons", readButton);
    device.profileId = strictText(entry, "profile_id");
    device.instanceKind = strictText(entry, "instance_kind");
    (void)strictText(entry, "profile_source");
    (void)strictText(entry, "instance_ref");
    return device;
}

std::optional<RecorderInputScopeOrg> readScopeOrg(const Json &entry)
{
    auto id = requiredText(entry, "id", true);
    if (!id)
        return std::nullopt;
    const std::string *name = textOf(entry, "name");
    // The shown name is settled while `id` still holds its text; the return below moves it out.
    std::string shown = name ? *name : *id;
    return RecorderInputScopeOrg{std::move(*id), std::move(shown)};
}

std::optional<RecorderInputScopeEntity> readScopeEntity(const Json &entry)
{
    auto id = requiredText(entry, "id", true);
    if (!id)
        return std::nullopt;
    const std::string *name = textOf(entry, "name");
    std::string shown = name ? *name : *id;
    // "org_id" is strict: absent or null gives an entity without an org, any other non-text fails
    // the whole answer.
    return RecorderInputScopeEntity{std::move(*id), std::move(shown), strictText(entry, "org_id")};
}

// The strict "name" is read before the required members are judged, so a wrong type there fails
// the answer even when "scope" or "source" is missing.
std::optional<RecorderInputActiveScope> readActiveScope(const Json &entry)
{
    auto scope = requiredText(entry, "scope", true);
    auto source = requiredText(entry, "source", false);
    auto name = strictText(entry, "name");
    if (!scope || !source)
        return std::nullopt;
    return RecorderInputActiveScope{std::move(*scope), std::move(*source), std::move(name)};
}

// An event needs a numeric cursor and a text "button_key", although the button key itself is not
// stored. "supports_hold" is read just for its type.
std::optional<RecorderInputLearnEvent> readLearnEvent(const Json &entry)
{
    const Json *cursor = find(entry, "cursor");
    if (!cursor || !cursor->is_number() || !textOf(entry, "button_key"))
        return std::nullopt;
    (void)strictBool(entry, "supports_hold");
    RecorderInputLearnEvent event;
    // JSON such as 41.0 parses as a float, so both number forms are accepted. The fraction is cut
    // toward zero: 41.9 gives 41.
    if (cursor->is_number_float()) {
        const double value = cursor->get<double>();
        if (!std::isfinite(value))
            return std::nullopt;
        event.cursor = static_cast<std::int64_t>(std::trunc(value));
    } else {
        event.cursor = cursor->get<std::int64_t>();
    }
    if (const std::string *device = textOf(entry, "device_key"))
        event.deviceKey = *device;
    return event;
}

// Catches StrictKeyViolated alone; any other exception passes through to the caller.
template <typename T, typename Read> std::optional<T> guarded(const Json &answer, Read &&read)
{
    if (!answer.is_object())
        return std::nullopt;
    try {
        return read(answer);
    } catch (const StrictKeyViolated &) {
        return std::nullopt;
    }
}

} // namespace

// An object without "profiles" gives an empty vector. None means that the answer was not an
// object, since `readProfile` reads no strict key.
std::optional<std::vector<RecorderInputProfile>> parseRecorderInputProfiles(const Json &answer)
{
    return guarded<std::vector<RecorderInputProfile>>(answer, [](const Json &object) {
        return listOf<RecorderInputProfile>(object, "profiles", readProfile);
    });
}

// One wrong type under a strict key, in an action or in one of its params, loses the whole list.
std::optional<std::vector<RecorderInputAction>> parseRecorderInputActions(const Json &answer)
{
    return guarded<std::vector<RecorderInputAction>>(answer, [](const Json &object) {
        return listOf<RecorderInputAction>(object, "actions", readAction);
    });
}

std::optional<RecorderInputDevicesSnapshot> parseRecorderInputDevices(const Json &answer)
{
    return guarded<RecorderInputDevicesSnapshot>(answer, [](const Json &object) {
        RecorderInputDevicesSnapshot snapshot;
        snapshot.devices = listOf<RecorderInputDevice>(object, "devices", readDevice);
        // Without a "scopes" object both scope lists keep their initial state and the devices are
        // still returned.
        if (const Json *scopes = find(object, "scopes"); scopes && scopes->is_object()) {
            snapshot.scopes.orgs = listOf<RecorderInputScopeOrg>(*scopes, "orgs", readScopeOrg);
            snapshot.scopes.entities =
                listOf<RecorderInputScopeEntity>(*scopes, "entities", readScopeEntity);
        }
        // An active scope that lacks "scope" or "source" becomes none without touching the rest of
        // the snapshot.
        if (const Json *active = find(object, "active_scope"); active && active->is_object())
            snapshot.activeScope = readActiveScope(*active);
        return snapshot;
    });
}

std::optional<RecorderInputLearnEvents> parseRecorderInputLearnEvents(const Json &answer)
{
    return guarded<RecorderInputLearnEvents>(answer, [](const Json &object) {
        RecorderInputLearnEvents events;
        // An "enabled" that is missing or not a boolean reads as false, and the events are read
        // either way.
        events.enabled = isTrue(object, "enabled");
        events.events = listOf<RecorderInputLearnEvent>(object, "events", readLearnEvent);
        return events;
    });
}

} // namespace zavro
