/*
 * Replays a session's actions through the capabilities of a definition and collects their states,
 * read models, metrics, warnings and the reason for ending. `Reducer::run` makes one `ReducerRun`,
 * whose constructor prepares specs, order, hooks and wiring, and whose `run` initialises
 * capabilities and drains a queue. An action passes the before hooks, wiring, the after hooks and
 * the derivatives in that order, and a rejection by a before hook ends it there. Hooks may append
 * synthetic actions to the queue. Conditions read `m_root`, which carries the latest read models,
 * so the order of steps decides what a rule sees.
 */
#include "sport_engine/reducer/reducer.h"

#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/capabilities/default_parties.h"
#include "sport_engine/capabilities/reducer_context.h"
#include "sport_engine/predicates/action_index.h"
#include "sport_engine/predicates/evaluation_context.h"
#include "sport_engine/predicates/predicate_exception.h"
#include "sport_engine/predicates/work_budget.h"

#include "crdt/text/utf16_order.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// A synthetic action passes through the hooks as well and may fire the one that made it. This cap
// ends such a chain; payloads past it are dropped.
constexpr int syntheticBudgetPerRun = 64;

std::string textOr(const Json &map, std::string_view key)
{
    const Json &value = jsonMemberOrNull(map, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Dropping entries that are not maps here lets the later loops read keys without a type check. The
// copy also fixes the positions by which the directive caches and `m_wiringArgs` are addressed.
Json mapsOf(const Json &list)
{
    Json out = Json::array();
    if (list.is_array())
        for (const auto &element : list)
            if (element.is_object())
                out.push_back(element);
    return out;
}

// The capability spec map: id to {"type", "config"}, a repeated id keeping its first place.
Json capabilitySpecs(const Json &definition)
{
    Json specs = Json::object();
    const Json &list = jsonMemberOrNull(definition, "capabilities");
    if (!list.is_array())
        return specs;
    for (const auto &entry : list) {
        if (!entry.is_object())
            continue;
        const Json &id = jsonMemberOrNull(entry, "id");
        const Json &type = jsonMemberOrNull(entry, "type");
        if (!isNonEmptyJsonText(id) || !isNonEmptyJsonText(type))
            continue;
        const Json &config = jsonMemberOrNull(entry, "config");
        // A config of the wrong type drops the whole capability, whereas an absent or null one
        // becomes an empty map.
        if (!config.is_null() && !config.is_object())
            continue;
        Json spec = Json::object();
        spec["type"] = type;
        spec["config"] = config.is_null() ? Json::object() : config;
        // The later content wins at the earlier position: entries a (X), b (Y), a (Z) give a (Z),
        // b (Y).
        specs[id.get<std::string>()] = std::move(spec);
    }
    return specs;
}

// The ids that conditional phases keep inactive until they activate.
std::vector<std::string> wrappedIds(const Json &specs)
{
    std::vector<std::string> ids;
    for (const auto &[id, spec] : specs.items()) {
        if (spec.at("type") != "ConditionalPhase")
            continue;
        const Json &wraps = jsonMemberOrNull(spec.at("config"), "wraps");
        if (!wraps.is_array())
            continue;
        for (const auto &wrapped : wraps)
            if (isNonEmptyJsonText(wrapped) &&
                std::find(ids.begin(), ids.end(), wrapped.get<std::string>()) == ids.end())
                ids.push_back(wrapped.get<std::string>());
    }
    return ids;
}

// The maps of the list in clock order, equal clocks keeping the order they came in; none when
// the list is that already (as the store delivers it), so that it is replayed without a copy.
std::optional<Json> reorderedByClock(const Json &actions)
{
    std::vector<const Json *> kept;
    bool allMaps = actions.is_array();
    if (actions.is_array()) {
        kept.reserve(actions.size());
        for (const auto &action : actions) {
            if (action.is_object())
                kept.push_back(&action);
            else
                allMaps = false;
        }
    }
    // Views into the actions' own strings, valid while the list is unchanged. An action without a
    // text clock gets an empty one and so sorts to the front.
    std::vector<std::string_view> clocks;
    clocks.reserve(kept.size());
    for (const auto *action : kept) {
        const Json &clock = jsonMemberOrNull(*action, "hlc");
        clocks.push_back(clock.is_string() ? std::string_view(clock.get_ref<const std::string &>())
                                           : std::string_view());
    }
    bool inOrder = true;
    // Only a clock smaller than its predecessor breaks the order; equal neighbours do not.
    for (std::size_t i = 1; inOrder && i < clocks.size(); ++i)
        inOrder = !lessUtf16(clocks[i], clocks[i - 1]);
    if (allMaps && inOrder)
        return std::nullopt;
    // Positions are sorted instead of actions, so each action is copied just once, at the end. The
    // clocks t2, t1, t1 give the order 1, 2, 0, with the two equal ones left as they came.
    std::vector<std::size_t> order(kept.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lessUtf16(clocks[a], clocks[b]); });
    Json sorted = Json::array();
    for (const auto index : order)
        sorted.push_back(*kept[index]);
    return sorted;
}

Json zeroMeta()
{
    Json meta = Json::object();
    meta["last_reduced_hlc"] = nullptr;
    meta["actions_total"] = 0;
    meta["actions_synthetic"] = 0;
    return meta;
}

// What a run borrows from the `Reducer`. All members are references, so the reducer must outlive
// the run.
struct Components
{
    const CapabilityRegistry &registry;
    const HookRunner &hooks;
    const Engine &engine;
    const MetricsComputer &metrics;
};

/// The state of one run: created by `Reducer::run`, dropped at its end.
class ReducerRun
{
public:
    // Members are initialised in the order of their declaration: `m_sorted` refers to
    // `m_reordered` when that holds a list, and `m_index` is built from `m_sorted`, so these
    // fields must keep their order. `components`, `definition`, `actions` and `budget` are held by
    // reference and must outlive the run.
    ReducerRun(const Components &components, const Json &definition, Json parties,
               const Json &actions, WorkBudget &budget)
        : m_components(components), m_definition(definition), m_budget(budget),
          m_specs(capabilitySpecs(definition)), m_reordered(reorderedByClock(actions)),
          m_sorted(m_reordered ? *m_reordered : actions), m_index(m_sorted),
          m_hooks(mapsOf(jsonMemberOrNull(definition, "hooks"))),
          m_wiring(mapsOf(jsonMemberOrNull(definition, "wiring")))
    {
        // Filled in step with `m_wiring`, so that one index means the same entry in both.
        for (const auto &entry : m_wiring)
            m_wiringArgs.push_back(wiringArgs(entry));
        for (const auto &[id, spec] : m_specs.items())
            m_instances[id] = m_components.registry.resolve(spec.at("type").get<std::string>());
        for (const auto &[id, spec] : m_specs.items()) {
            // The type reported by the resolved instance decides here, while `wrappedIds` and
            // `computeMetrics` compare the type text of the spec.
            const std::string &type = m_instances.at(id)->type();
            for (auto &[derived, ids] : m_derivatives)
                if (type == derived)
                    ids.push_back(id);
        }
        // Room for the "action" entry of wiring conditions: adding it must not move the others,
        // which contexts refer to.
        m_root = ReducerContext::makeRoot(std::move(parties), Json::object(), zeroMeta());
        m_root.get_ref<Json::object_t &>().reserve(4);
        for (const auto &action : m_sorted)
            m_queue.push_back(&action);
    }

    ReducerResult run()
    {
        // Wrapped capabilities wait: `runDerivatives` initialises them when their phase turns
        // active.
        const auto wrapped = wrappedIds(m_specs);
        for (const auto &[id, spec] : m_specs.items())
            if (std::find(wrapped.begin(), wrapped.end(), id) == wrapped.end())
                initCapability(id);
        // Reducing an action can append synthetic ones, so the queue may grow while it is drained;
        // the cap on them makes the loop end. They go to the back and are therefore reduced after
        // all session actions.
        while (!m_queue.empty()) {
            const Json *action = m_queue.front();
            m_queue.pop_front();
            reduceAction(*action);
        }
        ReducerResult result;
        result.terminationReason = terminationReason();
        // Only null means that the session is still live. An empty reason map counts as completed.
        result.engineStatus = result.terminationReason.is_null() ? "live" : "completed";
        result.metrics = computeMetrics();
        result.capabilityStates = m_states;
        result.capabilityReadModels = capabilities();
        result.meta = Json::object();
        result.meta["last_reduced_hlc"] = meta()["last_reduced_hlc"];
        result.meta["actions_total"] = meta()["actions_total"];
        result.meta["actions_tombstoned"] = 0;
        result.meta["actions_synthetic"] = meta()["actions_synthetic"];
        // Moving the warnings out leaves the run without them, so `run` is meant to be called once
        // per object.
        result.warnings = std::move(m_warnings);
        return result;
    }

private:
    Json &capabilities() { return m_root["capabilities"]; }
    Json &meta() { return m_root["meta"]; }

    bool isActive(const std::string &id) const { return m_active.count(id) > 0; }

    // The context is given the whole session list in clock order and its index, not just the
    // actions reduced so far. Synthetic actions are in neither.
    ReducerContext buildContext() const
    {
        return ReducerContext(m_root, m_sorted, &m_budget, &m_index);
    }

    void initCapability(const std::string &id)
    {
        // An id that is already active keeps its state, so two phases may wrap the same capability
        // without resetting it. An id without a spec is ignored.
        if (isActive(id) || !m_specs.contains(id))
            return;
        const auto instance = m_instances.find(id);
        if (instance == m_instances.end())
            return;
        // The initial context: no actions and zero counters, also in the middle of a run.
        Json runMeta = zeroMeta();
        // Puts the zero counters into `m_root` and parks the real ones in `runMeta`; the second
        // swap brings them back. An exception in between needs no undoing, because nothing in the
        // run catches it and the run ends.
        std::swap(meta(), runMeta);
        Json state = instance->second->init(m_specs.at(id).at("config"),
                                            ReducerContext(m_root, emptyJsonList(), &m_budget));
        std::swap(meta(), runMeta);
        // The read model has to be taken before the next statement moves `state` away.
        capabilities()[id] = instance->second->readModel(state);
        m_states[id] = std::move(state);
        m_active.insert(id);
    }

    // Does not test whether `id` is active; the callers do that first, as an inactive capability
    // must not gain a state here.
    void applyOp(const std::string &id, const std::string &op, const Json &args, const Json &action)
    {
        const auto instance = m_instances.find(id);
        if (instance == m_instances.end())
            return;
        // Every active capability has a state and the read model of that state: an operation
        // that leaves the state as it was keeps the read model too.
        auto &states = m_states.get_ref<Json::object_t &>();
        auto stored = states.find(id);
        const bool fresh = stored == states.end();
        if (fresh) {
            states.emplace_back(id, Json::object());
            // Appending can move the stored entries, so the iterator is taken anew instead of
            // reusing the old one.
            stored = std::prev(states.end());
        }
        Json &state = stored->second;
        // The state is edited in its place inside `m_states`, but `m_root` is refreshed only
        // afterwards, so during the operation the context still refers to the previous read model.
        const bool changed =
            instance->second->applyInPlace(state, action, op, args, buildContext());
        if (changed || fresh)
            capabilities()[id] = instance->second->readModel(state);
    }

    void reduceAction(const Json &action)
    {
        const std::string id = textOr(action, "id");
        const std::string eventType = textOr(action, "eventType");
        const Json &clockValue = jsonMemberOrNull(action, "hlc");
        const std::optional<std::string> clock =
            clockValue.is_string() ? std::optional(clockValue.get<std::string>()) : std::nullopt;
        const Json &synthetic = jsonMemberOrNull(action, "__synthetic");
        // Throwing here ends the whole run, not just this action.
        if (!synthetic.is_null() && !synthetic.is_boolean())
            throw std::invalid_argument("Session action " + id +
                                        ": `__synthetic` must be a boolean, null or absent");
        // The counters move before the hooks run, so conditions see them with this action
        // included, and a rejected action is counted too. A synthetic action leaves
        // `last_reduced_hlc` alone, as does one without a text clock.
        if (synthetic.is_boolean() && synthetic.get<bool>()) {
            meta()["actions_synthetic"] = meta()["actions_synthetic"].get<std::int64_t>() + 1;
        } else {
            meta()["actions_total"] = meta()["actions_total"].get<std::int64_t>() + 1;
            if (clock)
                meta()["last_reduced_hlc"] = *clock;
        }

        // A rejection skips wiring, after hooks and derivatives, but mutations applied in this
        // same stage stay.
        if (runHookPhase(action, id, "before", clock))
            return;
        runWiring(action, eventType);
        // The result is ignored: a rejection at this point adds its warning, undoes nothing, and
        // the derivatives still run.
        runHookPhase(action, id, "after", clock);
        runDerivatives(action);
    }

    // Applies the directives of one stage in order; true when one of them rejected the action.
    bool runHookPhase(const Json &action, const std::string &actionId, const std::string &stage,
                      const std::optional<std::string> &clock)
    {
        // Each stage has its own cache. The directives returned below point into it and stay valid
        // through the loop, since nothing there resizes the vector.
        auto &cache = m_directives[stage == "after" ? 1 : 0];
        const auto directives =
            m_components.hooks.run(m_hooks, stage, action, buildContext(), cache);
        bool rejected = false;
        // A rejection does not stop the loop. With the directives reject and mutate, the mutation
        // is still applied and the method then returns true.
        for (const auto *pointer : directives) {
            const HookDirective &directive = *pointer;
            if (directive.action == "reject") {
                std::string warning = "hook " + directive.id + " rejected " +
                                      (stage == "after" ? "(after) " : "") + "action " + actionId +
                                      ": " + directive.payload.at("reason").get<std::string>();
                m_budget.spend(warning.size(), "hooks"); // a long reason per action adds up
                m_warnings.push_back(std::move(warning));
                rejected = true;
            } else if (directive.action == "mutate") {
                const Json &capability = jsonMemberOrNull(directive.payload, "capability");
                const Json &op = jsonMemberOrNull(directive.payload, "op");
                // A directive for a capability that is unknown or not yet active is skipped
                // without an error.
                if (isNonEmptyJsonText(capability) && isNonEmptyJsonText(op) &&
                    isActive(capability.get<std::string>()))
                    applyOp(capability.get<std::string>(), op.get<std::string>(),
                            jsonMemberOrNull(directive.payload, "args"), action);
            } else if (auto made = shapeSynthetic(directive.payload, clock)) {
                // The queue stores only a pointer, so the record needs an owner that does not move
                // it; a deque keeps its elements in place when more are appended.
                m_synthetic.push_back(std::move(*made));
                m_queue.push_back(&m_synthetic.back());
                // Counted down only when a record was queued, so a payload without a usable event
                // type uses up none of the cap.
                --m_syntheticBudget;
            }
        }
        return rejected;
    }

    std::optional<Json> shapeSynthetic(const Json &payload, const std::optional<std::string> &clock)
    {
        if (m_syntheticBudget <= 0)
            return std::nullopt;
        const Json &eventType = jsonMemberOrNull(payload, "eventType");
        if (!isNonEmptyJsonText(eventType))
            return std::nullopt;
        const auto textOrNull = [&](const char *key) {
            const Json &value = jsonMemberOrNull(payload, key);
            return value.is_string() ? value : Json();
        };
        Json record = Json::object();
        const Json &payloadId = jsonMemberOrNull(payload, "id");
        // The number is how many synthetic records the run has queued so far. With the clock c1
        // and nothing queued yet the id is `synthetic_c1_0`, and the next one made this way from
        // c1 is `synthetic_c1_1` if no other came between.
        record["id"] = isNonEmptyJsonText(payloadId)
                           ? "synthetic_" + payloadId.get<std::string>()
                           : "synthetic_" + clock.value_or("") + "_" +
                                 std::to_string(syntheticBudgetPerRun - m_syntheticBudget);
        const Json &hlc = jsonMemberOrNull(payload, "hlc");
        // Without its own clock the record takes that of the action that fired the hook, or an
        // empty text if that had none.
        record["hlc"] = hlc.is_string() ? hlc.get<std::string>() : clock.value_or("");
        record["eventType"] = eventType;
        record["timestamp"] = textOrNull("timestamp");
        record["periodRef"] = textOrNull("periodRef");
        record["entityId"] = textOrNull("entityId");
        const Json &metadata = jsonMemberOrNull(payload, "metadata");
        record["metadata"] = metadata.is_object() ? metadata : Json::object();
        const Json &schemaVersion = jsonMemberOrNull(payload, "schemaVersion");
        record["schemaVersion"] = schemaVersion.is_number_integer() ? schemaVersion : Json(1);
        // This mark makes `reduceAction` count the record under `actions_synthetic`.
        record["__synthetic"] = true;
        return record;
    }

    void runWiring(const Json &action, const std::string &eventType)
    {
        // What wiring conditions see of the action; built once per action, at its first one.
        std::optional<Json> view;
        const auto viewOf = [&action] {
            Json made = Json::object();
            const auto textOrNull = [&](const char *key) {
                const Json &value = jsonMemberOrNull(action, key);
                return value.is_string() ? value : Json();
            };
            made["eventType"] = textOrNull("eventType");
            const Json &metadata = jsonMemberOrNull(action, "metadata");
            made["metadata"] = metadata.is_object() ? metadata : Json::object();
            made["entityId"] = textOrNull("entityId");
            made["timestamp"] = textOrNull("timestamp");
            return made;
        };
        for (std::size_t i = 0; i < m_wiring.size(); ++i) {
            const Json &entry = m_wiring[i];
            // Charged for each entry looked at, before its pattern is compared.
            m_budget.spend(1, "wiring");
            const Json &on = jsonMemberOrNull(entry, "on");
            // An absent or null `on` matches every action, but another value that is not text
            // matches none. Hooks differ here: for them such a value matches every action.
            if (!on.is_null()) {
                if (!on.is_string())
                    continue;
                const auto &pattern = on.get_ref<const std::string &>();
                if (pattern != "*" && pattern != eventType)
                    continue;
            }
            if (!jsonMemberOrNull(entry, "if").is_null() && !view)
                view = viewOf();
            // Once built, `view` stays set for the rest of the loop, so later entries without a
            // condition come through here too and pass at once.
            if (view && !wiringConditionPasses(entry, *view))
                continue;
            const Json &apply = jsonMemberOrNull(entry, "apply");
            if (!isNonEmptyJsonText(apply) || !isActive(apply.get<std::string>()))
                continue;
            // Entries take effect one by one, so the condition of a later entry already sees the
            // read models that earlier entries changed for this action.
            applyOp(apply.get<std::string>(), textOr(entry, "op"), m_wiringArgs[i], action);
        }
    }

    bool wiringConditionPasses(const Json &entry, Json &view)
    {
        const Json &condition = jsonMemberOrNull(entry, "if");
        if (condition.is_null())
            return true;
        // The data is the run's own map with the action added for this one condition, so that
        // read models are not copied per entry; the entry is taken out again before anything
        // else sees the map.
        auto &root = m_root.get_ref<Json::object_t &>();
        // The view is moved in and moved back on both paths below, so the next entry finds it
        // whole. Taking it from the back relies on nothing else being appended to the map
        // meanwhile.
        root.emplace_back("action", std::move(view));
        bool passes = false;
        try {
            passes = m_components.engine.test(condition, buildContext().toPredicateContext());
        } catch (...) {
            view = std::move(root.back().second);
            root.pop_back();
            throw;
        }
        view = std::move(root.back().second);
        root.pop_back();
        return passes;
    }

    // Whatever is not one of the four control keys becomes an argument of the operation: an entry
    // with `on`, `apply`, `op` and `points` 2 gives a map with only `points` 2.
    static Json wiringArgs(const Json &entry)
    {
        Json args = Json::object();
        for (const auto &[key, value] : entry.items())
            if (key != "on" && key != "apply" && key != "op" && key != "if")
                args[key] = value;
        return args;
    }

    // Phases come first, so a capability they activate can be recounted or resolved for the same
    // action. Recounts come before resolves, so that a resolve finds the recounted read models in
    // place.
    void runDerivatives(const Json &action)
    {
        const Json noArgs = Json::object();
        const auto isActiveFlag = [&](const std::string &id) {
            const Json &active = jsonMemberOrNull(jsonMemberOrNull(capabilities(), id), "active");
            return active.is_boolean() && active.get<bool>();
        };
        // Charged per action for all specs, whatever their types and whether active or not: four
        // capabilities cost 12 units.
        m_budget.spend(3 * m_specs.size(), "derivatives");
        for (const auto &id : m_derivatives[0].second) {
            if (!isActive(id))
                continue;
            const bool before = isActiveFlag(id);
            applyOp(id, "evaluate_trigger", noArgs, action);
            // Only the step from inactive to active initialises the wrapped ids; a phase that was
            // active before has nothing left to unlock.
            if (before || !isActiveFlag(id))
                continue;
            // A copy, because `initCapability` adds entries to the same map and can thereby move
            // the one a reference would lead to.
            const Json wraps = jsonMemberOrNull(jsonMemberOrNull(capabilities(), id), "wraps");
            if (wraps.is_array())
                for (const auto &wrapped : wraps)
                    if (isNonEmptyJsonText(wrapped))
                        initCapability(wrapped.get<std::string>());
        }
        for (const auto &id : m_derivatives[1].second)
            if (isActive(id))
                applyOp(id, "recount", noArgs, action);
        for (const auto &id : m_derivatives[2].second)
            if (isActive(id))
                applyOp(id, "resolve", noArgs, action);
    }

    // Null means that the session goes on; a map, even an empty one, means that the predicate held
    // and the session has ended.
    Json terminationReason()
    {
        const Json &termination = jsonMemberOrNull(m_definition, "termination");
        if (!termination.is_object())
            return nullptr;
        const auto context = buildContext().toPredicateContext();
        if (!m_components.engine.test(jsonMemberOrNull(termination, "predicate"), context))
            return nullptr;
        Json reason = Json::object();
        const Json &reasonTemplate = jsonMemberOrNull(termination, "reason_template");
        if (reasonTemplate.is_null())
            return reason;
        Json value;
        try {
            value = m_components.engine.evaluate(reasonTemplate, context);
        } catch (const PredicateException &) {
            // A literal map of texts by language is no single-key rule: it stands as it is. A
            // spent budget is no such case and ends the projection.
            if (m_budget.spent() >= m_budget.limit())
                throw;
            value = reasonTemplate;
        }
        // Only text entries are kept. A template that yields something other than a map leaves the
        // reason empty, which still marks the session as completed.
        if (value.is_object())
            for (const auto &[key, text] : value.items())
                if (text.is_string())
                    reason[key] = text;
        return reason;
    }

    Json computeMetrics()
    {
        Json players = Json::array();
        for (const auto &[id, spec] : m_specs.items()) {
            if (spec.at("type") != "Roster")
                continue;
            const Json &subjects =
                jsonMemberOrNull(jsonMemberOrNull(capabilities(), id), "subjects");
            // Subjects of all rosters are joined in definition order, and one listed in two
            // rosters appears twice. A roster that is not active has no read model and adds
            // nothing.
            if (subjects.is_array())
                for (const auto &subject : subjects)
                    if (subject.is_object())
                        players.push_back(subject);
        }
        const Json &constants = jsonMemberOrNull(m_definition, "constants");
        // The metrics get the session's own list and index, so synthetic actions are not among the
        // actions passed.
        return m_components.metrics.compute(
            jsonMemberOrNull(m_definition, "metrics"), m_sorted, m_root["parties"],
            constants.is_object() ? constants : emptyJsonMap(), players, &m_budget, &m_index);
    }

    const Components &m_components;
    const Json &m_definition;
    WorkBudget &m_budget;
    Json m_specs;
    std::optional<Json> m_reordered;
    const Json &m_sorted; // the actions in clock order: the caller's list when it is so already
    ActionIndex m_index;
    Json m_hooks;
    Json m_wiring;
    std::vector<Json> m_wiringArgs;                            // per entry, built once
    std::vector<std::optional<HookDirective>> m_directives[2]; // before, after
    // Holds an instance for each spec, including the wrapped ones that are not active yet.
    std::map<std::string, std::unique_ptr<CapabilityContract>> m_instances;
    /// The ids of the types that follow every action, in definition order; the types of a run's
    /// capabilities do not change, so they are sorted out once.
    std::pair<const char *, std::vector<std::string>> m_derivatives[3] = {
        {"ConditionalPhase", {}}, {"BestOfN", {}}, {"WinnerResolver", {}}};
    // The data that rules read: the parties, the read models by capability id and the counters
    // under `meta`.
    Json m_root;
    // The states by capability id; `initCapability` and `applyOp` keep them in step with the read
    // models in `m_root`.
    Json m_states = Json::object();
    // Ids are only added during a run, so a capability that was activated stays active to the end.
    std::set<std::string> m_active;
    // Owns nothing: the pointers lead into `m_sorted` or `m_synthetic`, and neither list may move
    // its elements while the queue is in use.
    std::deque<const Json *> m_queue;
    std::deque<Json> m_synthetic; // stable addresses for the queue
    std::vector<std::string> m_warnings;
    int m_syntheticBudget = syntheticBudgetPerRun;
};

} // namespace

Reducer::Reducer(CapabilityRegistry registry) : m_registry(std::move(registry)) {}

// All changing state lives in local objects, so one call leaves nothing behind for the next.
ReducerResult Reducer::run(const Json &parties, const Json &sessionActions, const Json &definition,
                           WorkBudget *budget) const
{
    // Stands in with the default limit when the caller passes no budget; otherwise the caller's
    // budget is charged, and its earlier spending counts.
    WorkBudget local;
    const Components components{m_registry, m_hooks, m_engine, m_metrics};
    ReducerRun run(components, definition, DefaultParties::orSpecSlots(definition, parties),
                   sessionActions, budget ? *budget : local);
    return run.run();
}

} // namespace zavro
