/*
 * Builds the manifest in two stages: a state object is assembled from the run's result, then
 * widgets and controls are filtered and resolved against that state. Each of the two lists comes
 * from the definition, or from the capabilities' own contributions when the definition gives none.
 * Contributed items are tagged with their capability's id, which later lets their binding paths
 * name that capability. Rendering a widget replaces its paths by values, while controls pass
 * through the serializer, whose exceptions leave `generate` uncaught.
 */
#include "sport_engine/ui/manifest_generator.h"

#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/predicates/evaluation_context.h"
#include "sport_engine/predicates/work_budget.h"
#include "sport_engine/reducer/reducer_result.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// The maps of the list at ui.<key>; empty when a level is missing or of the wrong kind.
Json uiList(const Json &definition, const char *key)
{
    Json out = Json::array();
    const Json &list = jsonMemberOrNull(jsonMemberOrNull(definition, "ui"), key);
    if (list.is_array())
        for (const auto &element : list)
            if (element.is_object())
                out.push_back(element);
    return out;
}

} // namespace

ManifestGenerator::ManifestGenerator(CapabilityRegistry registry) : m_registry(std::move(registry))
{}

Json ManifestGenerator::capabilityDefaults(const Json &definition, const ReducerResult &result,
                                           const char *key) const
{
    Json out = Json::array();
    const Json &capabilities = jsonMemberOrNull(definition, "capabilities");
    if (!capabilities.is_array())
        return out;
    // The raw list, in order: an id listed twice is visited twice.
    for (const auto &entry : capabilities) {
        // An entry contributes only when the result holds a state under its id, so a listed
        // capability that left no state adds no widgets or controls.
        const Json &id = jsonMemberOrNull(entry, "id");
        const Json &type = jsonMemberOrNull(entry, "type");
        if (!id.is_string() || !type.is_string() || !m_registry.has(type.get<std::string>()) ||
            !result.capabilityStates.contains(id.get<std::string>()))
            continue;
        const Json contribution = m_registry.resolve(type.get<std::string>())->uiContribution();
        const Json &items = jsonMemberOrNull(contribution, key);
        if (!items.is_array())
            continue;
        for (const auto &item : items) {
            if (!item.is_object() || !jsonMemberOrNull(item, "id").is_string())
                continue;
            Json copy = item;
            // With id `clock1`, the path `capabilities.__self.value` in this item is later read as
            // `capabilities.clock1.value`. The tag stays out of the manifest, because output items
            // are built key by key.
            copy["__self_capability_id"] = id;
            out.push_back(std::move(copy));
        }
    }
    return out;
}

Json ManifestGenerator::generate(const Json &parties, const ReducerResult &result,
                                 const Json &definition, WorkBudget *budget) const
{
    // These keys are the first segments of binding paths and the names that conditions see;
    // renaming one breaks the definitions that use it.
    Json state = Json::object();
    state["engine_status"] = result.engineStatus;
    state["parties"] = parties;
    state["capabilities"] = result.capabilityReadModels;
    state["metrics"] = result.metrics;
    state["meta"] = result.meta;
    state["theme"] = nullptr;

    Json widgets = uiList(definition, "widgets");
    Json controls = uiList(definition, "operator_controls");
    // The choice is made per list and counts maps only: `[3, "x"]` is taken as empty and brings in
    // the defaults, while a single map suppresses them all.
    if (widgets.empty())
        widgets = capabilityDefaults(definition, result, "widgets");
    if (controls.empty())
        controls = capabilityDefaults(definition, result, "operator_controls");

    // Visibility sees the manifest state only: no actions, no read models for the helpers.
    const EvaluationContext visibility(state, emptyJsonList(), emptyJsonMap(), budget);
    const auto visible = [&](const Json &item) {
        const auto condition = item.find("visible_when");
        return condition == item.end() || m_engine.test(*condition, visibility);
    };

    Json rendered = Json::array();
    for (const auto &widget : widgets) {
        if (!visible(widget))
            continue;
        // Entries that are not text are dropped here, so their names are absent from the output; a
        // text path that leads nowhere keeps its name, with null.
        Json bindings = Json::object();
        const Json &declared = jsonMemberOrNull(widget, "bindings");
        if (declared.is_object())
            for (const auto &[name, path] : declared.items())
                if (path.is_string())
                    bindings[name] = path;
        const Json &self = jsonMemberOrNull(widget, "__self_capability_id");
        const auto selfId =
            self.is_string() ? std::optional(self.get<std::string>()) : std::nullopt;
        Json out = Json::object();
        out["id"] = jsonMemberOrNull(widget, "id");
        const Json &type = jsonMemberOrNull(widget, "type");
        out["type"] = type.is_string() ? type : Json("Custom");
        out["bindings"] = m_paths.resolveBindings(bindings, state, selfId);
        // A binding copies what it points at: thousands of widgets bound to the whole state add
        // up like the copies they are.
        if (budget)
            budget->spendOn(out["bindings"], "widgets");
        const Json &props = jsonMemberOrNull(widget, "props");
        if (props.is_object())
            out["props"] = props;
        rendered.push_back(std::move(out));
    }

    Json normalised = Json::array();
    // Visibility is tested first, so a hidden control is not checked and cannot throw for a bad
    // `kind`.
    for (const auto &control : controls)
        if (visible(control))
            normalised.push_back(m_serializer.serialise(control));

    Json manifest = Json::object();
    manifest["theme"] = m_theme.resolve(parties).toJson();
    manifest["widgets"] = std::move(rendered);
    manifest["operator_controls"] = std::move(normalised);
    manifest["scoreboards"] = Json::array();
    return manifest;
}

} // namespace zavro
