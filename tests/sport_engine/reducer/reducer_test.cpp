/*
 * Feeds small JSON definitions, parties and actions to a Reducer and compares warnings, capability
 * states, read models, meta and termination with exact expected values. The rule tests go through
 * runDefinition, which parses the texts and reduces them with the test registry. Hooks that reject
 * with a fixed text act as probes there, since each firing leaves one warning and so reveals the
 * order of reduction. The last two tests use the built-in capabilities instead: they replay golden
 * fixtures and a generated handball match along two routes and require identical serialised
 * results.
 */
#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/predicates/predicate_exception.h"
#include "sport_engine/reducer/hook_runner.h"
#include "sport_engine/reducer/reducer.h"

#include "tests/sport_engine/support/test_capabilities.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// Builds a new Reducer for each call, so nothing carries over between two runs in one test. Json
// is the ordered variant, so key order survives parsing and also counts when two objects are
// compared with EXPECT_EQ.
ReducerResult runDefinition(const std::string &definition, const std::string &actions,
                            const std::string &parties = R"([{"id": "home"}, {"id": "away"}])")
{
    const Reducer reducer(test::testRegistry());
    return reducer.run(Json::parse(parties), Json::parse(actions), Json::parse(definition));
}

// Turns the outcome of a run into one text, so a table of cases can compare messages. Only the two
// exception types below are translated; another one, such as a JSON parse error from a badly
// written case, passes through and fails the calling test.
std::string reducerFailureText(const std::string &definition, const std::string &actions)
{
    try {
        runDefinition(definition, actions);
    } catch (const std::invalid_argument &e) {
        return e.what();
    } catch (const PredicateException &e) {
        // The text from toString starts with the exception's own name, which is why the predicate
        // cases expect the prefix "PredicateException: ".
        return e.toString();
    }
    // A run that succeeds yields this text, so a case expecting an error fails with a readable
    // difference.
    return "nothing thrown";
}

} // namespace

TEST(Reducer, WithoutActionsInitialisesCapabilitiesAndStillEvaluatesTermination)
{
    const auto result = runDefinition(R"({
        "capabilities": [{"id": "a", "type": "Counter"}, {"id": "b", "type": "Counter",
                          "config": {"start": 2}}],
        "termination": {"predicate": {"==": [{"var": "meta.actions_total"}, 0]}}})",
                                      "[]");
    EXPECT_EQ(result.meta, Json::parse(R"({"last_reduced_hlc": null, "actions_total": 0,
        "actions_tombstoned": 0, "actions_synthetic": 0})"));
    // The predicate compares meta.actions_total with 0, and 0 == 0 holds before anything was
    // reduced, so an empty action list can already complete a run.
    EXPECT_EQ(result.engineStatus, "completed");
    // There is no reason template, so a completed run reports an empty object; null is kept for a
    // run that is still live.
    EXPECT_EQ(result.terminationReason, Json::object());
    // Each capability starts with the read models of those before it, no actions, zero counters.
    EXPECT_EQ(result.capabilityStates["b"]["seen_capabilities"], Json::parse(R"(["a"])"));
    EXPECT_EQ(result.capabilityStates["b"]["seen_actions"], 0);
    EXPECT_EQ(result.capabilityStates["b"]["parties"], Json::parse(R"(["home", "away"])"));
    EXPECT_EQ(result.capabilityReadModels, Json::parse(R"({"a": {"count": 0, "terminated": false},
        "b": {"count": 2, "terminated": false}})"));
    EXPECT_EQ(result.toJson().at("terminationReason"), Json::object());
}

// The hook has neither `on` nor `if`, so it fires once for each action and its warnings spell out
// the order of reduction.
TEST(Reducer, ReducesInClockOrderAndAnActionWithoutClockFirst)
{
    const auto result = runDefinition(R"({
        "hooks": [{"id": "log", "stage": "after", "do": {"reject": "seen"}}]})",
                                      R"([{"id": "c", "hlc": "0003"}, {"id": "a", "hlc": "0001"},
                                          {"id": "none"}, {"id": "b", "hlc": "0002"},
                                          {"id": "a2", "hlc": "0001"}])");
    // Actions a and a2 share the clock 0001 and come out in their input order, so the sort has to
    // be stable. The action without a clock also lacks an event type and is still reduced.
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{"hook log rejected (after) action none: seen",
                                        "hook log rejected (after) action a: seen",
                                        "hook log rejected (after) action a2: seen",
                                        "hook log rejected (after) action b: seen",
                                        "hook log rejected (after) action c: seen"}));
    EXPECT_EQ(result.meta["last_reduced_hlc"], "0003");
    EXPECT_EQ(result.meta["actions_total"], 5);
}

// One POINT action meets two before hooks. The first rejects it, yet the second still runs its
// mutation; only what comes after the stage, the wiring and the after hooks, is skipped.
TEST(Reducer, ABeforeRejectionStopsWiringButEveryDirectiveOfTheStageTakesEffect)
{
    const auto result = runDefinition(R"({
        "capabilities": [{"id": "score", "type": "Counter"}, {"id": "fouls", "type": "Counter"}],
        "hooks": [
            {"id": "veto", "stage": "before", "on": "POINT", "do": {"reject": "offside"}},
            {"id": "count_foul", "stage": "before", "on": "POINT",
             "if": {"==": [{"var": "capabilities.fouls.count"}, 0]},
             "do": {"mutate": {"capability": "fouls", "op": "increment", "args": {"by": 5}}}},
            {"id": "unreached", "stage": "after", "do": {"reject": "never"}}],
        "wiring": [{"on": "POINT", "apply": "score", "op": "increment"}]})",
                                      R"([{"id": "x", "eventType": "POINT", "hlc": "0001"}])");
    // A single warning also shows that the after hook `unreached` did not fire, because its
    // rejection would have added a second one.
    EXPECT_EQ(result.warnings, (std::vector<std::string>{"hook veto rejected action x: offside"}));
    EXPECT_EQ(result.capabilityReadModels["score"]["count"], 0);
    // The mutation raises fouls from 0 to 5 although the veto came earlier in the list, while
    // score stays at 0 because its wiring entry was not applied.
    EXPECT_EQ(result.capabilityReadModels["fouls"]["count"], 5);
    // A rejected action still counts as reduced: it raises the total and moves the last reduced
    // clock.
    EXPECT_EQ(result.meta["actions_total"], 1);
    EXPECT_EQ(result.meta["last_reduced_hlc"], "0001");
}

// The first hook raises score from 0 to 1, and the second asks whether score is still 0. It
// rejects, so its condition was judged on the state before the first mutation; judged hook by
// hook, it would see 1 and leave no warning.
TEST(Reducer, HookConditionsOfAStageSeeTheStateFromBeforeTheStage)
{
    const auto result = runDefinition(R"({
        "capabilities": [{"id": "score", "type": "Counter"}],
        "hooks": [
            {"id": "bump", "stage": "before", "do": {"mutate": {"capability": "score",
             "op": "increment"}}},
            {"id": "still_zero", "stage": "before",
             "if": {"==": [{"var": "capabilities.score.count"}, 0]}, "do": {"reject": "zero"}}]})",
                                      R"([{"id": "x", "eventType": "POINT"}])");
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{"hook still_zero rejected action x: zero"}));
    // Without a `by` argument the increment adds 1. There is no wiring here, so the whole count
    // comes from the hook.
    EXPECT_EQ(result.capabilityReadModels["score"]["count"], 1);
}

TEST(Reducer, MatchesHooksAndWiringByEventType)
{
    // A hook whose `on` is not a text fires for every action; such a wiring entry never does.
    const auto result = runDefinition(R"({
        "capabilities": [{"id": "score", "type": "Counter"}, {"id": "other", "type": "Counter"}],
        "hooks": [{"id": "any", "stage": "after", "on": 5, "do": {"reject": "r"}},
                  {"id": "star", "stage": "after", "on": "*", "if": null, "do": {"reject": "s"}},
                  {"id": "goal_only", "stage": "after", "on": "GOAL", "do": {"reject": "g"}},
                  {"id": "no_stage", "do": {"reject": "never"}}],
        "wiring": [{"on": 5, "apply": "score", "op": "increment"},
                   {"apply": "other", "op": "increment"},
                   {"on": "POINT", "apply": "score", "op": "increment", "by": 10},
                   {"on": "POINT", "apply": "missing", "op": "increment"},
                   {"on": "POINT", "apply": "", "op": "increment"}]})",
                                      R"([{"id": "x", "eventType": "POINT"}])");
    // `if: null` counts as no condition and "*" matches POINT. The hook without a stage and the
    // one for GOAL leave no trace.
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{"hook any rejected (after) action x: r",
                                        "hook star rejected (after) action x: s"}));
    // Only the entry with `by` 10 reaches score. Had the entry with the numeric `on` fired too,
    // the count would be 11. The entries naming an unknown or an empty capability are passed over
    // without a warning.
    EXPECT_EQ(result.capabilityReadModels["score"]["count"], 10);
    // A wiring entry with no `on` key at all applies to the action, unlike one whose `on` is
    // present but not a text.
    EXPECT_EQ(result.capabilityReadModels["other"]["count"], 1);
}

// The two wiring entries have conditions that exclude each other for these actions: the first
// wants side home, the second wants no entity, no timestamp and a total of 2.
TEST(Reducer, WiringPassesItsOtherKeysAsArgumentsAndItsConditionSeesTheAction)
{
    const std::string definition = R"({
        "capabilities": [{"id": "score", "type": "Counter"}],
        "wiring": [{"on": "POINT", "apply": "score", "op": "increment", "by": 2,
                    "party_id": "home", "if": {"==": [{"var": "action.metadata.side"}, "home"]}},
                   {"on": "POINT", "apply": "score", "op": "increment",
                    "if": {"and": [{"==": [{"var": "action.entityId"}, null]},
                                   {"missing": ["action.timestamp"]},
                                   {"==": [{"var": "meta.actions_total"}, 2]}]}}]})";
    const std::string first = R"({"id": "a", "eventType": "POINT", "hlc": "1",
                                  "metadata": {"side": "home"}, "entityId": "e"})";
    // This action has no entityId, so the variable yields null, and no timestamp, so `missing`
    // returns a non-empty list, which JSONLogic takes as true.
    const std::string second = R"({"id": "b", "eventType": "POINT", "hlc": "2",
                                   "metadata": {"side": "away"}})";
    const auto once = runDefinition(definition, "[" + first + "]");
    // The keys `on`, `apply`, `op` and `if` steer the entry itself and are not handed on; only
    // `by` and `party_id` reach the capability.
    EXPECT_EQ(once.capabilityStates["score"]["last_args"],
              Json::parse(R"({"by": 2, "party_id": "home"})"));
    EXPECT_EQ(once.capabilityStates["score"]["last_party"], "home");
    EXPECT_EQ(once.capabilityReadModels["score"]["count"], 2);

    const auto both = runDefinition(definition, "[" + first + "," + second + "]");
    const auto &state = both.capabilityStates["score"];
    // Action a adds 2 through the first entry and action b adds the default 1 through the second,
    // so 2 + 1 = 3.
    EXPECT_EQ(state["count"], 3);
    EXPECT_EQ(state["last_action"], "b");
    // The second entry holds nothing but steering keys, so the capability gets an empty object as
    // arguments.
    EXPECT_EQ(state["last_args"], Json::object());
    // The action being reduced is already counted; the action list is the whole sorted input.
    EXPECT_EQ(
        state["seen_meta"],
        Json::parse(R"({"last_reduced_hlc": "2", "actions_total": 2, "actions_synthetic": 0})"));
    EXPECT_EQ(state["seen_actions"], 2);
}

// The echo hook fires on synthetic actions as well, so each one emits the next and the chain would
// not end by itself. The run stops accepting them after 64.
TEST(Reducer, SyntheticActionsStopAtTheBudgetOfTheRun)
{
    const auto result = runDefinition(R"({
        "capabilities": [{"id": "ticks", "type": "Counter"}],
        "hooks": [{"id": "echo", "stage": "after",
                   "do": {"emit_synthetic": {"eventType": "TICK", "metadata": {"by": 1}}}},
                  {"id": "nothing", "stage": "after", "do": {"emit_synthetic": {"id": "x"}}},
                  {"id": "log", "stage": "after", "on": "TICK", "do": {"reject": "seen"}}],
        "wiring": [{"on": "TICK", "apply": "ticks", "op": "increment"}]})",
                                      R"([{"id": "root", "eventType": "TICK", "hlc": "h1"}])");
    // The root action counts 1 and the 64 accepted synthetic ones count 1 each: 1 + 64 = 65.
    EXPECT_EQ(result.capabilityReadModels["ticks"]["count"], 65);
    // Numbering starts at 0, so the 64th id ends in 63. The hook `nothing` has a payload without
    // an event type; it emits no action and uses up neither a number nor a place in the budget.
    EXPECT_EQ(result.capabilityStates["ticks"]["last_action"], "synthetic_h1_63");
    // Synthetic actions have a counter of their own, so the total stays at the one action that was
    // passed in.
    EXPECT_EQ(result.meta, Json::parse(R"({"last_reduced_hlc": "h1", "actions_total": 1,
        "actions_tombstoned": 0, "actions_synthetic": 64})"));
    // Without an id in the payload, the ids number the accepted synthetic actions after the
    // parent's clock; every one of them had the root's clock as its own.
    std::vector<std::string> expected{"hook log rejected (after) action root: seen"};
    for (int i = 0; i < 64; ++i)
        expected.push_back("hook log rejected (after) action synthetic_h1_" + std::to_string(i) +
                           ": seen");
    // The whole list is compared, so an emission beyond the budget must be dropped without a
    // warning.
    EXPECT_EQ(result.warnings, expected);
}

TEST(Reducer, ShapesSyntheticActionsFromTheirPayload)
{
    const auto result = runDefinition(R"({
        "capabilities": [{"id": "ticks", "type": "Counter"}],
        "hooks": [{"id": "echo", "stage": "after", "on": "GOAL",
                   "do": {"emit_synthetic": {"id": "kick", "eventType": "RESTART", "hlc": "zz",
                          "periodRef": "h2", "metadata": {"by": 4}, "schemaVersion": 2.0}}},
                  {"id": "seen", "stage": "before", "on": "RESTART",
                   "do": {"reject": "restart"}}]})",
                                      R"([{"id": "g", "eventType": "GOAL", "hlc": "h1"}])");
    // An id in the payload is used with the prefix `synthetic_` instead of a number. The rejection
    // shows that a synthetic action goes through the before hooks like a recorded one.
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{"hook seen rejected action synthetic_kick: restart"}));
    // The synthetic action's own clock never moves the last reduced clock.
    EXPECT_EQ(result.meta["last_reduced_hlc"], "h1");
    // The synthetic action is counted although the `seen` hook rejected it. There is only one,
    // because echo listens to GOAL and not to RESTART.
    EXPECT_EQ(result.meta["actions_synthetic"], 1);
}

// Action 1 comes before the phase is active and action 2 activates it, so ot_score misses both and
// counts only action 3. The wraps list also holds a duplicate, an empty text, a number and an
// unknown id, none of which disturbs the run.
TEST(Reducer, AWrappedCapabilityTakesPartFromTheActionAfterItsPhaseActivates)
{
    const auto result = runDefinition(R"({
        "capabilities": [
            {"id": "overtime", "type": "ConditionalPhase",
             "config": {"trigger": "START_OT", "wraps": ["ot_score", "ot_score", "", 3, "nobody"]}},
            {"id": "ot_score", "type": "Counter"},
            {"id": "other", "type": "Counter", "config": {"wraps": ["score"]}},
            {"id": "score", "type": "Counter"}],
        "wiring": [{"on": "POINT", "apply": "ot_score", "op": "increment"},
                   {"on": "START_OT", "apply": "ot_score", "op": "increment"},
                   {"on": "POINT", "apply": "score", "op": "increment"}]})",
                                      R"([{"id": "1", "eventType": "POINT", "hlc": "1"},
                                          {"id": "2", "eventType": "START_OT", "hlc": "2"},
                                          {"id": "3", "eventType": "POINT", "hlc": "3"}])");
    EXPECT_EQ(result.capabilityReadModels["ot_score"]["count"], 1);
    // The capability `other` is a Counter, so its `wraps` key has no effect: score is active from
    // the start and counts actions 1 and 3.
    EXPECT_EQ(result.capabilityReadModels["score"]["count"], 2);
    // Initialised mid-run with the fixed initial context, after the always-active ones.
    EXPECT_EQ(
        result.capabilityStates["ot_score"]["seen_meta"],
        Json::parse(R"({"last_reduced_hlc": "3", "actions_total": 3, "actions_synthetic": 0})"));
    std::vector<std::string> order;
    for (const auto &[id, state] : result.capabilityStates.items())
        order.push_back(id);
    // States are listed in order of initialisation, not declaration: ot_score is declared second
    // but comes last because it started mid-run.
    EXPECT_EQ(order, (std::vector<std::string>{"overtime", "other", "score", "ot_score"}));
    // Here the only action is the activating one, so ot_score is initialised but never applied,
    // and its seen_meta still shows the context given to init: no clock and a total of 0, although
    // one action has been reduced.
    const auto before = runDefinition(R"({
        "capabilities": [{"id": "overtime", "type": "ConditionalPhase",
                          "config": {"trigger": "START_OT", "wraps": ["ot_score"]}},
                         {"id": "ot_score", "type": "Counter"}]})",
                                      R"([{"id": "1", "eventType": "START_OT"}])");
    EXPECT_EQ(
        before.capabilityStates["ot_score"]["seen_meta"],
        Json::parse(R"({"last_reduced_hlc": null, "actions_total": 0, "actions_synthetic": 0})"));
}

// Entries with an empty id, no type, a config that is a list, or no map at all are left out
// without an error. A null config is accepted like an absent one.
TEST(Reducer, ReadsCapabilityEntriesLeniently)
{
    const auto result = runDefinition(R"({
        "capabilities": [{"id": "a", "type": "Counter", "config": {"start": 1}},
                         {"id": "b", "type": "Counter"},
                         {"id": "a", "type": "Counter", "config": {"start": 7}},
                         {"id": "", "type": "Counter"}, {"id": "c"}, {"id": "d", "type": "Counter",
                          "config": [1]}, "not a map", {"id": "e", "type": "Counter",
                          "config": null}]})",
                                      "[]");
    std::vector<std::string> ids;
    for (const auto &[id, model] : result.capabilityReadModels.items())
        ids.push_back(id);
    // A repeated id keeps the place of its first entry but takes the configuration of the last, so
    // `a` stays in front and starts at 7 instead of 1.
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "e"}));
    EXPECT_EQ(result.capabilityReadModels["a"]["count"], 7);
    const auto none = runDefinition(R"({"capabilities": {"a": {"type": "Counter"}}})",
                                    R"([{"id": "x"}, {"id": "y"}, 5])");
    // Capabilities given as a map instead of a list count as none, and the stray 5 among the
    // actions is not counted, which leaves a total of 2.
    EXPECT_EQ(none.capabilityStates, Json::object());
    EXPECT_EQ(none.meta["actions_total"], 2);
}

// Each row pairs a definition and its actions with the exact error text. The first two fail with
// an empty action list, so capability types and configurations are checked before any action. The
// hook and wiring rows need an action, because those entries are checked when they fire. In the
// last row both `if` and `do` are malformed and the condition's error wins, so it is evaluated
// first. A hook id that is not a text appears as an empty name.
TEST(Reducer, EndsTheRunOnDefinitionErrors)
{
    struct Case
    {
        const char *name;
        const char *definition;
        const char *actions;
        const char *message;
    };
    const Case cases[] = {
        {"unknown type", R"({"capabilities": [{"id": "c", "type": "Clock"}]})", "[]",
         "Unknown capability type: Clock"},
        {"configuration", R"({"capabilities": [{"id": "c", "type": "Counter",
            "config": {"start": "1"}}]})",
         "[]", "Counter config: `start` must be an integer"},
        {"synthetic flag", "{}", R"([{"id": "x", "__synthetic": "yes"}])",
         "Session action x: `__synthetic` must be a boolean, null or absent"},
        {"do of two keys", R"({"hooks": [{"id": "h", "stage": "before",
            "do": {"reject": "a", "mutate": {}}}]})",
         R"([{"id": "x"}])",
         "Hook h: `do` must be a single-key object (reject|mutate|emit_synthetic)"},
        {"do missing", R"({"hooks": [{"id": "h", "stage": "before"}]})", R"([{"id": "x"}])",
         "Hook h: `do` must be a single-key object (reject|mutate|emit_synthetic)"},
        {"unknown directive", R"({"hooks": [{"id": 4, "stage": "after", "do": {"log": 1}}]})",
         R"([{"id": "x"}])", "Hook : unknown action `log` (allowed: reject|mutate|emit_synthetic)"},
        {"mutate not a map", R"({"hooks": [{"id": "h", "stage": "before", "do": {"mutate": 1}}]})",
         R"([{"id": "x"}])", "Hook h: `do.mutate` must be an object"},
        {"mutate without op", R"({"hooks": [{"id": "h", "stage": "before",
            "do": {"mutate": {"capability": "c", "op": ""}}}]})",
         R"([{"id": "x"}])", "Hook h: `do.mutate` requires non-empty `capability` and `op`"},
        {"wiring condition", R"({"wiring": [{"apply": "c", "if": {"nope": 1}}]})",
         R"([{"id": "x"}])", "PredicateException: Operator not whitelisted: 'nope'"},
        {"hook condition", R"({"hooks": [{"id": "h", "stage": "before", "if": {}, "do": 1}]})",
         R"([{"id": "x"}])",
         "PredicateException: JSONLogic predicate must have exactly one operator key per object, "
         "got 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reducerFailureText(c.definition, c.actions), c.message);
    }
    // A malformed hook that never fires is never checked.
    EXPECT_NO_THROW(
        runDefinition(R"({"hooks": [{"id": "h", "stage": "before", "on": "GOAL", "do": 1}]})",
                      R"([{"id": "x", "eventType": "POINT"}])"));
}

// A null reason means the run did not end, which also holds when a template exists but the
// predicate is absent. Once the predicate is truthy the reason is an object, empty if the template
// yields no map. In the read-model path, the subject {"de": "Sieg", "n": 1} becomes {"de":
// "Sieg"}: the number is dropped.
TEST(Reducer, TakesTheTerminationReasonFromItsTemplate)
{
    struct Case
    {
        const char *name;
        const char *termination;
        const char *reason;
    };
    const Case cases[] = {
        {"not truthy", R"({"predicate": {"==": [1, 2]}, "reason_template": {"en": "x"}})", "null"},
        {"no predicate", R"({"reason_template": {"en": "x"}})", "null"},
        {"no template", R"({"predicate": true})", "{}"},
        {"a null template", R"({"predicate": true, "reason_template": null})", "{}"},
        {"a literal map of two languages",
         R"({"predicate": true, "reason_template": {"de": "Ende", "en": "Over"}})",
         R"({"de": "Ende", "en": "Over"})"},
        {"a path into a read model",
         R"({"predicate": true, "reason_template": {"var": "capabilities.r.subjects.0"}})",
         R"({"de": "Sieg"})"},
        {"a path to a non-map",
         R"({"predicate": true, "reason_template": {"var": "capabilities.r.subjects"}})", "{}"},
        {"a text template", R"({"predicate": true, "reason_template": "done"})", "{}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string definition =
            R"({"capabilities": [{"id": "r", "type": "Roster",
                "config": {"subjects": [{"de": "Sieg", "n": 1}]}}], "termination": )" +
            std::string(c.termination) + "}";
        const auto result = runDefinition(definition, "[]");
        EXPECT_EQ(result.terminationReason, Json::parse(c.reason));
        // The status follows from the reason, so the table needs no column for it: null goes with
        // live, an object, even an empty one, with completed.
        EXPECT_EQ(result.engineStatus, result.terminationReason.is_null() ? "live" : "completed");
    }
}

namespace {

/// A built-in capability without its own `applyInPlace`: every operation copies the state and
/// builds the read model again, the plain replay that changing states in place must match.
class CopyingCapability : public CapabilityContract
{
public:
    // Takes sole ownership of the wrapped capability, which must not be null because each method
    // forwards to it without a check.
    explicit CopyingCapability(std::unique_ptr<CapabilityContract> inner)
        : m_inner(std::move(inner))
    {}
    // Reports the wrapped type name, so the same definitions resolve in both registries. The
    // reference belongs to the wrapped object and lasts as long as this wrapper.
    const std::string &type() const override { return m_inner->type(); }
    Json init(const Json &config, const ReducerContext &context) const override
    {
        return m_inner->init(config, context);
    }
    // Forwards to the copying operation of the wrapped capability. Overriding `applyInPlace` here
    // as well would make both sides of the comparison take the same route, and the test would
    // prove nothing.
    Json apply(const Json &state, const Json &action, const std::string &op, const Json &args,
               const ReducerContext &context) const override
    {
        return m_inner->apply(state, action, op, args, context);
    }
    Json readModel(const Json &state) const override { return m_inner->readModel(state); }
    Json uiContribution() const override { return m_inner->uiContribution(); }

private:
    std::unique_ptr<CapabilityContract> m_inner;
};

// Makes one wrapping factory for each built-in type, so a type added to the defaults joins the
// comparison without a change here.
CapabilityRegistry copyingRegistry()
{
    std::vector<CapabilityFactory> factories;
    // The factory captures the type name by value, because it is called after the loop variable
    // has gone.
    for (const auto &type : CapabilityRegistry::defaults().types())
        factories.push_back([type] {
            return std::make_unique<CopyingCapability>(
                CapabilityRegistry::defaults().resolve(type));
        });
    return CapabilityRegistry(factories);
}

// One set of inputs for Reducer::run, with a name that SCOPED_TRACE prints when the comparison
// fails.
struct ReplayCase
{
    std::string name;
    Json definition;
    Json parties;
    Json actions;
};

// Takes only the inputs from a golden file; absent keys become an empty definition, null parties
// and no actions. The macro must expand to a string literal, since it is joined with the literal
// beside it.
ReplayCase goldenReplay(const std::string &name)
{
    std::ifstream in(std::string(ZAVRO_FIXTURES_DIR "/sport_engine/golden/") + name + ".json");
    // EXPECT is used because ASSERT cannot return from a function with a result. A file that
    // cannot be opened marks the test as failed, and the code goes on with an empty object instead
    // of parsing a bad stream.
    EXPECT_TRUE(in.good()) << name;
    const Json golden = in.good() ? Json::parse(in) : Json::object();
    return {name, golden.value("definition", Json::object()), golden.value("parties", Json()),
            golden.value("actions", Json::array())};
}

// A handball match as the cockpit records it: clock, goals by shot outcome, line-ups set and
// players substituted (often to the number the slot has already), player metrics by position.
ReplayCase handballMatchOf(int count)
{
    // The definition is fixed and the actions depend only on the index, so two calls with the same
    // count build the same match.
    Json definition = Json::parse(R"({
        "vocabulary": {"parties": {"roles": ["home", "away"]}},
        "capabilities": [
            {"id": "clock", "type": "Clock", "config": {"duration_seconds": 3600, "segments": [
                {"seconds": 1800, "label": {"en": "1st half"}},
                {"seconds": 1800, "label": {"en": "2nd half"}}]}},
            {"id": "score", "type": "IntegerScoreSlot", "config": {"min_value": 0}},
            {"id": "squad", "type": "Roster", "config": {
                "positions": ["TW", "LA", "RL", "RM", "RR", "RA", "KM"], "bench": true,
                "lineups": {"p1": [{"number": "1", "name": "Ada"}, {"number": "7"}]}}}],
        "hooks": [{"id": "late", "stage": "before", "on": "SHOT",
                   "if": {"capability_terminated": ["clock"]}, "do": {"reject": "after time"}}],
        "wiring": [
            {"on": "THROW_OFF", "apply": "clock", "op": "start"},
            {"on": "CLOCK_STOP", "apply": "clock", "op": "stop"},
            {"on": "CLOCK_START", "apply": "clock", "op": "resume"},
            {"on": "CLOCK_ADJUST", "apply": "clock", "op": "adjust"},
            {"on": "HALF_END", "apply": "clock", "op": "advance_segment"},
            {"on": "SHOT", "apply": "score", "op": "increment",
             "if": {"==": [{"var": "action.metadata.outcome"}, "goal"]}},
            {"on": "SUB", "apply": "squad", "op": "substitute"},
            {"on": "LINEUP", "apply": "squad", "op": "set_lineup"}],
        "constants": {"weight": {"TW": 3, "_default": 1}},
        "metrics": [
            {"id": "goals", "scope": "party", "formula": {"count": {"event": "SHOT", "where": {
                "and": [{"==": [{"var": "metadata.party_id"}, {"var": "subject.id"}]},
                        {"==": [{"var": "metadata.outcome"}, "goal"]}]}}}},
            {"id": "weighted", "scope": "player", "formula": {"*": [{"count": {"event": "SHOT",
                "where": {"==": [{"var": "metadata.shooter"}, {"var": "subject.id"}]}}},
                {"const": "weight.$position"}]}}]})");
    Json actions = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string party = i % 2 == 0 ? "p1" : "p2";
        // Even indices belong to p1 and odd ones to p2, with seven slots per party numbered 0 to 6
        // to fit the seven positions. Index 8 gives "p1:1".
        const std::string slot = party + ":" + std::to_string(i % 7);
        Json metadata = Json::object();
        // This type stands when no branch below applies: even indices stop the clock and odd ones
        // start it. The branches are tried in order, so index 21 is a shot although it also meets
        // the line-up rule.
        std::string type = i % 2 == 0 ? "CLOCK_STOP" : "CLOCK_START";
        if (i == 0) {
            type = "THROW_OFF";
        } else if (i == count / 2 || i == count - 3) {
            // With 400 actions the halves end at 200 and 397. Index 399 is a shot, so one still
            // arrives after the second end and meets the condition of the `late` hook.
            type = "HALF_END";
        } else if (i % 3 == 0) {
            type = "SHOT";
            // Shots fall on multiples of 3 and every third one misses: 3 and 6 are goals, 9 is a
            // miss.
            metadata = {
                {"party_id", party}, {"shooter", slot}, {"outcome", i % 9 == 0 ? "miss" : "goal"}};
        } else if (i % 5 == 1) {
            type = "SUB";
            // Numbers run only from 2 to 5, so a slot often gets the number it already has. Index
            // 1 puts number 3 into "p2:1" with the name "Player 1"; index 16 puts number 2 into
            // "p1:2" and sends no name.
            metadata = {{"slot_id", slot}, {"number", std::to_string(i % 4 + 2)}};
            if (i % 10 == 1)
                metadata["name"] = "Player " + std::to_string(i % 3);
        } else if (i % 19 == 2) {
            type = "LINEUP";
            metadata = {{"party_id", party},
                        {"players", Json::array({{{"number", "1"}, {"roster_slot_id", "rs-1"}},
                                                 {{"number", "5"}, {"name", "Bo"}}})}};
        } else if (i % 23 == 4) {
            type = "CLOCK_ADJUST";
            // Both directions occur: index 4 moves the clock by 30 and index 73 by -10.
            metadata = {{"delta", i % 2 == 0 ? 30 : -10}};
        }
        char clock[32];
        // Zero padding to fixed widths makes text order agree with numeric order. Index 0 gives
        // "0001700000000:000000:node", 25 characters, which fits the buffer with its terminator.
        // The index is part of the clock, so no two actions share one.
        std::snprintf(clock, sizeof clock, "%013d:%06d:node", 1700000000 + i, i);
        actions.push_back({{"id", "a" + std::to_string(i)},
                           {"eventType", type},
                           {"timestamp", nullptr},
                           {"periodRef", nullptr},
                           {"entityId", nullptr},
                           {"metadata", std::move(metadata)},
                           {"hlc", clock},
                           {"nodeId", "node"}});
    }
    return {"handball of " + std::to_string(count), std::move(definition), Json::array(),
            std::move(actions)};
}

// The golden matches cover several sports; the generated one adds a long run with many repeated
// operations on the same states.
std::vector<ReplayCase> replayCases()
{
    std::vector<ReplayCase> cases;
    for (const char *name : {"football", "tennis", "baseball", "boxing", "handball", "overtime"})
        cases.push_back(goldenReplay(name));
    cases.push_back(handballMatchOf(400));
    return cases;
}

} // namespace

// States change in place and a read model is built again only when its state changed; the
// replay must give to the byte what copying every state and rebuilding every read model gives.
TEST(Reducer, ChangingStatesInPlaceGivesWhatCopyingThemGives)
{
    const Reducer inPlace;
    const Reducer copying(copyingRegistry());
    for (const auto &c : replayCases()) {
        SCOPED_TRACE(c.name);
        const auto expected = copying.run(c.parties, c.actions, c.definition);
        // Compares serialised text, not JSON values, because 1 and 1.0 are equal as values but
        // differ when written. The indentation lets a failure show the differing lines.
        EXPECT_EQ(inPlace.run(c.parties, c.actions, c.definition).toJson().dump(2),
                  expected.toJson().dump(2));
    }
}

// A list already in clock order is replayed as it is, any other one sorted first: the same
// actions in another order, with entries that are no action among them, give the same result.
TEST(Reducer, ReplaysAListInClockOrderLikeTheSameListShuffled)
{
    const Reducer reducer;
    const auto match = handballMatchOf(400);
    Json shuffled = match.actions;
    // A fixed seed repeats the same order on each run with the same standard library. Sorting can
    // restore the original exactly because the clocks are distinct; actions with equal clocks
    // would keep their shuffled order.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    // If the shuffle left the list as it was, the comparison below would not reach the sorting
    // route, so the test stops here.
    ASSERT_NE(shuffled.dump(), match.actions.dump());
    Json withStrays = match.actions;
    // The number lands between the actions a2 and a3 and the text goes to the end, so strays are
    // met both inside and after the ordered actions.
    withStrays.insert(withStrays.begin() + 3, 7);
    withStrays.push_back("not an action");
    const auto expected = reducer.run(match.parties, match.actions, match.definition).toJson();
    // Guards against an empty success: if no goal were counted, the runs could agree without
    // having reduced much. Index 6, for one, is a goal for p1.
    EXPECT_GT(expected["metrics"]["goals"]["p1"], 0);
    EXPECT_EQ(reducer.run(match.parties, shuffled, match.definition).toJson().dump(2),
              expected.dump(2));
    EXPECT_EQ(reducer.run(match.parties, withStrays, match.definition).toJson().dump(2),
              expected.dump(2));
}
