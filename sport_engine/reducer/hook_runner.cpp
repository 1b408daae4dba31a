/*
 * Picks the hooks of one stage that fire for an action and turns their `do` parts into directives.
 * The caching `run` tests stage, event pattern and condition in that order, so the rule engine is
 * asked only about hooks that passed the plain comparisons. The other `run` calls it with a
 * throwaway cache and copies the results. Directives are only returned here; applying them is up
 * to the caller.
 */
#include "sport_engine/reducer/hook_runner.h"

#include "sport_engine/capabilities/reducer_context.h"
#include "sport_engine/predicates/work_budget.h"

#include <stdexcept>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

std::string hookTextOr(const Json &map, const char *key, std::string fallback = {})
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool nonEmptyText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() && !it->get_ref<const std::string &>().empty();
}

// `capability` and `op` are required, while an `args` that is missing or not an object becomes an
// empty map, so the payload has the same three keys in every case.
Json mutatePayload(const std::string &id, const Json &mutate)
{
    if (!mutate.is_object())
        throw std::invalid_argument("Hook " + id + ": `do.mutate` must be an object");
    if (!nonEmptyText(mutate, "capability") || !nonEmptyText(mutate, "op"))
        throw std::invalid_argument("Hook " + id +
                                    ": `do.mutate` requires non-empty `capability` and `op`");
    Json payload = Json::object();
    payload["capability"] = mutate.at("capability");
    payload["op"] = mutate.at("op");
    const auto args = mutate.find("args");
    payload["args"] = args != mutate.end() && args->is_object() ? *args : Json::object();
    return payload;
}

HookDirective directiveOf(const std::string &id, const Json &hook)
{
    const auto found = hook.find("do");
    if (found == hook.end() || !found->is_object() || found->size() != 1)
        throw std::invalid_argument(
            "Hook " + id + ": `do` must be a single-key object (reject|mutate|emit_synthetic)");
    // The size check above makes this first entry the only one, so its key names the action
    // without doubt.
    const auto entry = found->begin();
    const std::string &key = entry.key();
    if (key == "reject") {
        Json payload = Json::object();
        // A reason that is not text becomes empty, but the key is still set because the reducer
        // reads it with `at`.
        payload["reason"] = entry.value().is_string() ? entry.value().get<std::string>() : "";
        return {id, key, std::move(payload)};
    }
    if (key == "mutate")
        return {id, key, mutatePayload(id, entry.value())};
    if (key == "emit_synthetic")
        return {id, key, entry.value().is_object() ? entry.value() : Json::object()};
    throw std::invalid_argument("Hook " + id + ": unknown action `" + key +
                                "` (allowed: reject|mutate|emit_synthetic)");
}

} // namespace

HookRunner::HookRunner(Engine engine) : m_engine(std::move(engine)) {}

std::vector<HookDirective> HookRunner::run(const Json &hooks, const std::string &stage,
                                           const Json &action, const ReducerContext &context) const
{
    std::vector<std::optional<HookDirective>> cache;
    std::vector<HookDirective> directives;
    // The pointers lead into the local `cache`, which ends with this call, so the directives are
    // copied out.
    for (const auto *directive : run(hooks, stage, action, context, cache))
        directives.push_back(*directive);
    return directives;
}

std::vector<const HookDirective *>
HookRunner::run(const Json &hooks, const std::string &stage, const Json &action,
                const ReducerContext &context,
                std::vector<std::optional<HookDirective>> &cache) const
{
    static const std::string where = "hooks";
    std::vector<const HookDirective *> directives;
    if (!hooks.is_array())
        return directives;
    // Sized before any address is taken, since growing the vector later would invalidate returned
    // pointers. Slots go by position, so a cache must stay with one unchanged hook list.
    cache.resize(hooks.size());
    // An action without a text event type gets the empty string, so a hook that names a non-empty
    // type does not fire for it.
    const std::string eventType = action.is_object() ? hookTextOr(action, "eventType") : "";
    for (std::size_t i = 0; i < hooks.size(); ++i) {
        const Json &hook = hooks[i];
        // Charged before any filter, so hooks of the other stage and entries that are not objects
        // cost a unit too.
        if (context.budget())
            context.budget()->spend(1, where);
        if (!hook.is_object())
            continue;
        const auto hookStage = hook.find("stage");
        if (hookStage == hook.end() || !hookStage->is_string() ||
            hookStage->get_ref<const std::string &>() != stage)
            continue;
        const auto on = hook.find("on");
        if (on != hook.end() && on->is_string()) {
            const auto &pattern = on->get_ref<const std::string &>();
            if (pattern != "*" && pattern != eventType)
                continue;
        } // absent or null is "*", and any other value matches every action
        const auto condition = hook.find("if");
        if (condition != hook.end() && !condition->is_null() &&
            !m_engine.test(*condition, context.toPredicateContext()))
            continue;
        // Built at once: a malformed `do` fails before the next hook's condition is evaluated.
        if (!cache[i])
            cache[i] = directiveOf(hookTextOr(hook, "id"), hook);
        // Points into the cache, so it is valid only until the caller resizes or clears that
        // vector.
        directives.push_back(&*cache[i]);
    }
    return directives;
}

} // namespace zavro
