#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

// The box's remote controls as its admin input API describes them. Plain immutable values;
// the box's ids, action parameters and error codes are passed through as they come.

struct RecorderInputActionEntityOptions
{
    std::string id;
    std::string name;
    std::optional<std::string> orgName;
    std::vector<std::string> values;
    std::map<std::string, std::string> valueLabels;
    bool operator==(const RecorderInputActionEntityOptions &) const = default;
};

struct RecorderInputActionParam
{
    std::string key;
    std::string type = "string";
    bool required = false;
    std::optional<double> min;
    std::optional<double> max;
    /// As the box sent it; null when it sent none.
    nlohmann::ordered_json defaultValue;
    std::optional<std::vector<std::string>> values;
    std::optional<std::map<std::string, std::string>> valueLabels;
    bool multi = false;
    /// Per-team option values; none when the parameter has no team options.
    std::optional<std::vector<RecorderInputActionEntityOptions>> entities;

    bool hasDefault() const { return !defaultValue.is_null(); }
    /// The label of an option value, else the value itself.
    std::string labelForValue(const std::string &value) const;
    bool operator==(const RecorderInputActionParam &) const = default;
};

struct RecorderInputAction
{
    std::string id;
    std::map<std::string, std::string> labels;
    std::map<std::string, std::string> descriptions;
    std::vector<RecorderInputActionParam> params;
    /// "destructive" asks before binding.
    std::optional<std::string> confirmHint;

    /// The label in `language`, else the English one, else the id.
    std::string label(const std::string &language) const;
    /// The description in `language`, else the English one, else empty.
    std::string description(const std::string &language) const;
    bool operator==(const RecorderInputAction &) const = default;
};

struct RecorderInputBinding
{
    std::string gesture;
    std::string actionId;
    /// "org:<id>" or "entity:<id>"; empty when the box sent none.
    std::string scope;
    /// Always a JSON object.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    bool enabled = true;
    bool operator==(const RecorderInputBinding &) const = default;
};

struct RecorderInputButton
{
    std::string buttonKey;
    std::optional<std::string> name;
    /// Absent counts as supported.
    std::optional<bool> supportsHold;
    std::vector<RecorderInputBinding> bindings;

    /// The first binding with this gesture and exactly this scope, enabled or not.
    const RecorderInputBinding *bindingFor(const std::string &gesture,
                                           const std::string &scope) const;
    bool operator==(const RecorderInputButton &) const = default;
};

struct RecorderInputDevice
{
    /// Colon-separated parts; the second and third are the model's vendor and product id.
    std::string deviceKey;
    std::string name;
    std::optional<std::string> customName;
    bool online = false;
    std::vector<RecorderInputButton> buttons;
    std::optional<std::string> profileId;
    std::optional<std::string> instanceKind;

    /// Known to the box only by the port it is plugged into.
    bool identifiedByTopology() const { return instanceKind == "topology"; }
    bool operator==(const RecorderInputDevice &) const = default;
};

/// A device model the box knows: a remote of this model has the vendor and product id in its
/// device key.
struct RecorderInputProfile
{
    std::string profileId;
    std::string name;
    std::string vid;
    std::string pid;

    bool supports(const RecorderInputDevice &device) const;
    bool operator==(const RecorderInputProfile &) const = default;
};

struct RecorderInputScopeOrg
{
    std::string id;
    std::string name;
    std::string scope() const { return "org:" + id; }
    bool operator==(const RecorderInputScopeOrg &) const = default;
};

struct RecorderInputScopeEntity
{
    std::string id;
    std::string name;
    std::optional<std::string> orgId;
    std::string scope() const { return "entity:" + id; }
    bool operator==(const RecorderInputScopeEntity &) const = default;
};

struct RecorderInputScopes
{
    std::vector<RecorderInputScopeOrg> orgs;
    std::vector<RecorderInputScopeEntity> entities;

    bool isEmpty() const { return orgs.empty() && entities.empty(); }
    /// The name of the organisation, else of the team, with this scope text.
    std::optional<std::string> nameFor(const std::string &scope) const;
    bool operator==(const RecorderInputScopes &) const = default;
};

/// The scope whose bindings the box applies now and why ("recording", "live", ...).
struct RecorderInputActiveScope
{
    std::string scope;
    std::string source;
    std::optional<std::string> name;
    bool operator==(const RecorderInputActiveScope &) const = default;
};

struct RecorderInputDevicesSnapshot
{
    std::vector<RecorderInputDevice> devices;
    RecorderInputScopes scopes;
    std::optional<RecorderInputActiveScope> activeScope;
    bool operator==(const RecorderInputDevicesSnapshot &) const = default;
};

struct RecorderInputLearnEvent
{
    std::int64_t cursor = 0;
    std::string deviceKey;
    bool operator==(const RecorderInputLearnEvent &) const = default;
};

struct RecorderInputLearnEvents
{
    bool enabled = false;
    std::vector<RecorderInputLearnEvent> events;
    bool operator==(const RecorderInputLearnEvents &) const = default;
};

/// A write's answer: `error` is the box's code of a refusal, none when it gave none.
struct RecorderInputWriteResult
{
    std::optional<std::string> error;
    bool ok = false;
    bool operator==(const RecorderInputWriteResult &) const = default;
};

} // namespace zavro
