// A typical hook condition evaluated 10^5 times over a small and over a 1 MB data context, and
// a whole 2,000-action match projected. Paths resolve by reference into the context and the event
// helpers read an index of the actions, so a condition costs the same however much data the match
// carries: the run ends with the ratio of the two condition timings (near 1.0) and the share of
// the work budget the match spends (at most 1 %: a hundred times headroom). Then football and
// handball definitions on the built-in capabilities project 500, 2,000 and 5,000 actions, with and
// without a hook asking `event_seen` per action: replay is linear, so 5,000 actions cost about ten
// times 500, and 2,000 stay under 50 ms; parsing and writing the same inputs is the floor.
// Last, the projector runner's check of a delivery: an unchanged delivery of 2,000 action
// documents costs a comparison, under 1 % of the projection it saves, and the same with a 10 KB
// and a 500 KB definition, since the row's texts enter as a digest taken once per row version.
#include "app/shared/services/sport_engine_projector_runner.h"
#include "core/json/bounded_json.h"
#include "crdt/document/crdt_document.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/capabilities/reducer_context.h"
#include "sport_engine/predicates/action_index.h"
#include "sport_engine/predicates/engine.h"
#include "sport_engine/predicates/work_budget.h"
#include "sport_engine/projector/sport_engine_projector.h"

#include <nlohmann/json.hpp>

#include "bench/cpu_time_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// Also part of the reported benchmark names, from which `main` builds its lookup keys.
constexpr int conditionIterations = 100'000;

// All five clauses hold for the data built below: home has 2, a GOAL occurs from action 9 on, 2 to
// 1 is no tie, 1,000 is below 5,000, and the first party's role is home. None being false, `and`
// cannot stop early and the whole condition is paid for.
const char *hookCondition = R"({"and": [
    {"==": [{"var": "capabilities.score.values.home"}, 2]},
    {"event_seen": ["GOAL"]},
    {"!": [{"score_tied": ["score"]}]},
    {"<": [{"var": "meta.actions_total"}, 5000]},
    {"in": [{"var": "parties.0.role"}, ["home", "away"]]}]})";

// In each ten actions the one ending in 9 is a GOAL. Of the others, multiples of 3 are FOULs and
// the rest POINTs, so 0 to 9 give three FOULs, six POINTs and one GOAL. GOAL is tested first,
// which is why 9 is not a FOUL. Goals fall on odd indexes, so they belong to away. No END is ever
// produced, and the definitions' END conditions rely on that to stay false.
Json actionsOf(int count)
{
    Json actions = Json::array();
    for (int i = 0; i < count; ++i) {
        char hlc[32];
        // Zero padding makes text order equal numeric order: action 9 gets
        // "0001700000009:000009:node". That is 25 characters and a terminator, within the 32 of
        // the buffer.
        std::snprintf(hlc, sizeof hlc, "%013d:%06d:node", 1700000000 + i, i);
        Json action = Json::object();
        action["id"] = "action-" + std::to_string(i);
        action["eventType"] = i % 10 == 9 ? "GOAL" : i % 3 == 0 ? "FOUL" : "POINT";
        action["timestamp"] = nullptr;
        // Integer division splits the match: of 2,000 actions, 0 to 999 are in h1 and the rest in
        // h2. An odd count gives h2 the extra one.
        action["periodRef"] = i < count / 2 ? "h1" : "h2";
        action["entityId"] = i % 2 == 0 ? "home" : "away";
        action["metadata"] = Json::object({{"party_id", i % 2 == 0 ? "home" : "away"},
                                           {"player", "player-" + std::to_string(i % 22)}});
        action["hlc"] = hlc;
        action["nodeId"] = "node";
        actions.push_back(std::move(action));
    }
    return actions;
}

// The run's data map; `rosterSize` subjects make a read model of about 100 bytes each.
Json dataContext(int rosterSize)
{
    // `rosterSize` only grows `lineup`, which the hook condition never reads. Any rise in its cost
    // with the roster therefore comes from handling the context, not from the condition's own
    // work.
    Json capabilities = Json::object();
    capabilities["score"]["values"] = Json::object({{"home", 2}, {"away", 1}});
    capabilities["possession"]["current"] = "home";
    Json subjects = Json::array();
    for (int i = 0; i < rosterSize; ++i)
        subjects.push_back(Json::object({{"id", "player-" + std::to_string(i)},
                                         {"position", i % 11 == 0 ? "GK" : "FW"},
                                         {"number", i},
                                         {"name", "Player number " + std::to_string(i)}}));
    capabilities["lineup"]["subjects"] = std::move(subjects);
    Json parties = Json::parse(R"([{"id": "home", "role": "home"}, {"id": "away",
        "role": "away"}])");
    // `actions_total` is a fixed 1,000, not the number of actions passed beside it, so the clause
    // comparing it with 5,000 gives the same answer for both context sizes.
    Json meta = Json::parse(R"({"last_reduced_hlc": null, "actions_total": 1000,
        "actions_synthetic": 0})");
    return ReducerContext::makeRoot(std::move(parties), std::move(capabilities), std::move(meta));
}

// What grows with the data is built before the loop: the root, the actions, their index and the
// size counter. The timed part is a budget, a context over the existing data and one evaluation.
void evaluateCondition(benchmark::State &state, int rosterSize, int actionCount)
{
    const Json root = dataContext(rosterSize);
    const Json actions = actionsOf(actionCount);
    // Indexing walks the actions once, outside the timing. The context receives a pointer to the
    // index, so the index must outlive each context made in the loop.
    const ActionIndex index(actions);
    const Json rule = Json::parse(hookCondition);
    const Engine engine;
    state.counters["data_bytes"] = static_cast<double>(root.dump().size() + actions.dump().size());
    for (auto _ : state) {
        // A new budget for each evaluation. One shared by 100,000 evaluations would add up their
        // steps and could run out partway.
        WorkBudget budget;
        const ReducerContext context(root, actions, &budget, &index);
        const bool holds = engine.test(rule, context.toPredicateContext());
        // A condition that fails may leave `and` at an early clause and look cheap, so the run is
        // reported as an error instead of giving a misleading time.
        if (!holds) {
            state.SkipWithError("the condition does not hold");
            break;
        }
        benchmark::DoNotOptimize(holds);
    }
}

void BM_HookConditionSmallContext(benchmark::State &state)
{
    // Twenty actions are enough to hold goals, at 9 and 19. With fewer than ten, `event_seen`
    // would be false and the run would be skipped.
    evaluateCondition(state, 10, 20);
}

void BM_HookConditionLargeContext(benchmark::State &state)
{
    evaluateCondition(state, 7'000, 2'000); // about 1 MB of read models and actions
}

// Both runs use the same fixed count, which also puts the count into their names. Leaving it to
// the library would change the names that `main` asks for.
BENCHMARK(BM_HookConditionSmallContext)->Iterations(conditionIterations);
BENCHMARK(BM_HookConditionLargeContext)->Iterations(conditionIterations);

// A score slot per party, enough for the wiring and hooks of a typical definition.
class PartyScore : public CapabilityContract
{
public:
    // Returns a reference, so the name is a function static that outlives the call.
    const std::string &type() const override
    {
        static const std::string name = "PartyScore";
        return name;
    }
    // Starts each party at 0, for example {"values": {"home": 0, "away": 0}}. `apply` counts only
    // for ids present here, so this also fixes which parties can score.
    Json init(const Json &, const ReducerContext &context) const override
    {
        Json values = Json::object();
        for (const auto &id : partyIds(context.parties()))
            values[id] = 0;
        return Json::object({{"values", values}});
    }
    // The given state is never modified: the result is either the same state or a changed copy.
    // Any operation but `increment` returns it unchanged, which is what lets the wiring name
    // `noop` and cost only its condition. An action whose party is missing or unknown is likewise
    // ignored.
    Json apply(const Json &state, const Json &action, const std::string &op, const Json &args,
               const ReducerContext &) const override
    {
        const Json party = resolvePartyId(action, args);
        // The order matters: `contains` and the string conversions below need a string, so a null
        // party has to be caught first.
        if (op != "increment" || !party.is_string() || !state["values"].contains(party))
            return state;
        Json next = state;
        next["values"][party.get<std::string>()] =
            state["values"][party.get<std::string>()].get<int>() + 1;
        return next;
    }
    // The state is published as it is, so its layout is also the path that definitions read, such
    // as `capabilities.score.values.home`. Renaming `values` would break the conditions and
    // bindings that use it.
    Json readModel(const Json &state) const override { return state; }
    Json uiContribution() const override
    {
        return Json::parse(R"({"widgets": [{"id": "__default_score_panel",
            "type": "LargeScorePanel", "bindings": {"values": "capabilities.__self.values"}}],
            "operator_controls": []})");
    }
};

// Both hooks are evaluated but never fire on generated actions. There is no END to reject a goal,
// and among 2,000 actions home commits 334 fouls (indexes divisible by 6), far below 10,000. The
// benchmark thus pays for the conditions while replaying all the actions, with no synthetic ones
// added.
const char *matchDefinition = R"({
    "capabilities": [{"id": "score", "type": "PartyScore"}, {"id": "fouls", "type": "PartyScore"}],
    "hooks": [
        {"id": "no_goal_after_end", "stage": "before", "on": "GOAL",
         "if": {"event_seen_in_phase": ["END", "h2"]}, "do": {"reject": "match over"}},
        {"id": "fair_play", "stage": "after", "on": "FOUL",
         "if": {">": [{"var": "capabilities.fouls.values.home"}, 10000]},
         "do": {"emit_synthetic": {"eventType": "CARD"}}}],
    "wiring": [
        {"on": "GOAL", "apply": "score", "op": "increment",
         "if": {"in": [{"var": "action.metadata.party_id"}, ["home", "away"]]}},
        {"on": "FOUL", "apply": "fouls", "op": "increment"},
        {"on": "*", "apply": "score", "op": "noop", "if": {"score_tied": ["score"]}}],
    "termination": {"predicate": {"event_seen": ["END"]}, "reason_template": {"en": "Full time"}},
    "metrics": [
        {"id": "goals", "scope": "team", "formula": {"count": {"event": "GOAL"}}},
        {"id": "goals_by_party", "scope": "party", "formula": {"count": {"event": "GOAL",
         "where": {"==": [{"var": "metadata.party_id"}, {"var": "subject.id"}]}}}},
        {"id": "by_player", "scope": "team", "formula": {"group_by": {"field": "metadata.player",
         "of": {"count": {"event": "GOAL"}}}}}],
    "ui": {"widgets": [{"id": "board", "type": "Scoreboard", "bindings": {
        "home": "capabilities.score.values.home", "away": "capabilities.score.values.away"},
        "visible_when": {"==": [{"var": "engine_status"}, "live"]}}]}})";

// Carries the share from the benchmark to `main`. It stays 0 when a filter leaves that benchmark
// out, and `main` then prints no line for it.
double g_budgetShare = 0;

void BM_ProjectMatchOf2000Actions(benchmark::State &state)
{
    // The registry takes factories rather than instances, here a single one that makes a new
    // `PartyScore` whenever it is called.
    const SportEngineProjector projector(
        CapabilityRegistry({[] { return std::make_unique<PartyScore>(); }}));
    const Json definition = Json::parse(matchDefinition);
    const Json parties = Json::parse(R"([{"id": "home", "name": "Home"}, {"id": "away",
        "name": "Away"}])");
    const Json actions = actionsOf(2'000);
    for (auto _ : state) {
        auto output = projector.project(definition, parties, actions, 1);
        // A failed projection may stop early and look fast, so its time must not be reported. The
        // failure's own message is shown when it has one.
        if (!output.ok()) {
            state.SkipWithError(output.failure().message().value_or("failed").c_str());
            break;
        }
        benchmark::DoNotOptimize(output);
    }
    // What the match spends of its budget, measured through the reducer with a budget of its own.
    WorkBudget budget;
    // Runs after the timed loop, so it adds nothing to the reported time. It repeats the same
    // definition, parties and actions through a reducer, because that call accepts a budget which
    // can be read afterwards.
    const Reducer reducer(CapabilityRegistry({[] { return std::make_unique<PartyScore>(); }}));
    benchmark::DoNotOptimize(reducer.run(parties, actions, definition, &budget));
    // Steps spent over steps allowed, so 0.01 means that a match a hundred times as costly would
    // just reach the limit. The casts come first, since dividing two integers would give 0.
    g_budgetShare = static_cast<double>(budget.spent()) / static_cast<double>(budget.limit());
    state.counters["budget_steps"] = static_cast<double>(budget.spent());
}

BENCHMARK(BM_ProjectMatchOf2000Actions)->Unit(benchmark::kMillisecond);

// Football: a segmented clock and a score slot wired to goals, ended by the clock.
const char *footballDefinition = R"({
    "capabilities": [
      {"id": "clock", "type": "Clock", "config": {"duration_seconds": 5400, "segments": [
        {"seconds": 2700, "label": {"en": "1st half"}}, {"seconds": 2700, "label": {"en": "2nd"}}]}},
      {"id": "score", "type": "IntegerScoreSlot"},
      {"id": "possession", "type": "PossessionToggle"}],
    "wiring": [
      {"on": "GOAL", "apply": "score", "op": "increment"},
      {"on": "FOUL", "apply": "possession", "op": "toggle"},
      {"on": "POINT", "apply": "clock", "op": "adjust", "delta": 1}],
    "termination": {"predicate": {"capability_terminated": ["clock"]},
                    "reason_template": {"en": "Full time"}}})";

// Handball: a score slot and a roster with a bench, and player metrics weighted by position.
const char *handballDefinition = R"({
    "capabilities": [
      {"id": "score", "type": "IntegerScoreSlot"},
      {"id": "clock", "type": "Clock", "config": {"duration_seconds": 3600}},
      {"id": "squad", "type": "Roster", "config": {"positions": ["GK", "LW", "LB", "CB", "RB",
        "RW", "P"], "bench": true}}],
    "wiring": [
      {"on": "GOAL", "apply": "score", "op": "increment"},
      {"on": "FOUL", "apply": "squad", "op": "substitute", "slot_id": "home:1", "number": "9"}],
    "constants": {"goal_weight": {"GK": 3, "_default": 1}},
    "metrics": [
      {"id": "goals", "scope": "party", "formula": {"count": {"event": "GOAL",
        "where": {"==": [{"var": "metadata.party_id"}, {"var": "subject.id"}]}}}},
      {"id": "weighted", "scope": "player", "formula": {"*": [
        {"count": {"event": "GOAL", "where": {"==": [{"var": "metadata.player"},
          {"var": "subject.id"}]}}}, {"const": "goal_weight.$position"}]}}]})";

// The hook runs after each action and asks for an END that the generated actions never contain, so
// it adds its cost without rejecting anything. Projections with and without it therefore replay
// the same actions. The definition is taken by value, so the change touches only this copy.
Json withSeenHook(Json definition, bool hook)
{
    if (hook)
        definition["hooks"] = Json::parse(R"([{"id": "seen", "stage": "after", "on": "*",
            "if": {"event_seen": ["END"]}, "do": {"reject": "after the end"}}])");
    return definition;
}

// Parsed once, on the first call. Later callers share the same object, and the reference stays
// valid until the program ends.
const Json &benchParties()
{
    static const Json parties = Json::parse(R"([{"id": "home", "name": "Home"}, {"id": "away",
        "name": "Away"}])");
    return parties;
}

// Arguments: actions, 0 football / 1 handball, 1 with the hook.
void BM_ProjectBuiltIn(benchmark::State &state)
{
    // Built without a registry, unlike the match benchmark above, so the definitions can only name
    // capabilities the projector already knows.
    const SportEngineProjector projector;
    // Definition and actions are prepared before the loop, so neither parsing text nor generating
    // actions counts towards the projection.
    const Json definition =
        withSeenHook(Json::parse(state.range(1) == 0 ? footballDefinition : handballDefinition),
                     state.range(2) == 1);
    const Json actions = actionsOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto output = projector.project(definition, benchParties(), actions, 1);
        if (!output.ok()) {
            state.SkipWithError(output.failure().message().value_or("failed").c_str());
            break;
        }
        benchmark::DoNotOptimize(output);
    }
}

// The floor: reading the same inputs from text and writing them back.
void BM_ParseAndDumpInputs(benchmark::State &state)
{
    // Uses the same definitions, parties and actions as `BM_ProjectBuiltIn`, without the hook, so
    // the figures for equal sport and action count can be set side by side.
    const Json input = Json::object(
        {{"definition", Json::parse(state.range(1) == 0 ? footballDefinition : handballDefinition)},
         {"parties", benchParties()},
         {"actions", actionsOf(static_cast<int>(state.range(0)))}});
    // The text is made once outside the timing. Each pass then parses all of it and writes it
    // back.
    const std::string text = input.dump();
    for (auto _ : state) {
        const Json parsed = Json::parse(text);
        std::string written = parsed.dump();
        benchmark::DoNotOptimize(written);
    }
}

// Registers 2 x 2 x 3 = 12 runs. The order in `Args` sets both what `range(0)` to `range(2)` mean
// and the run's name: 5,000 handball actions without the hook are `BM_ProjectBuiltIn/5000/1/0`.
// `main` builds the same names, so the order must change in both places.
void projectionArguments(benchmark::internal::Benchmark *bench)
{
    for (const int sport : {0, 1})
        for (const int hook : {0, 1})
            for (const int actions : {500, 2'000, 5'000})
                bench->Args({actions, sport, hook});
}

// Six runs, with no third argument because the floor has no hook.
void floorArguments(benchmark::internal::Benchmark *bench)
{
    for (const int sport : {0, 1})
        for (const int actions : {500, 2'000, 5'000})
            bench->Args({actions, sport});
}

BENCHMARK(BM_ProjectBuiltIn)->Apply(projectionArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndDumpInputs)->Apply(floorArguments)->Unit(benchmark::kMillisecond);

// Session action documents as the store delivers them to the runner.
std::vector<CrdtDocument> actionDocumentsOf(int count)
{
    std::vector<CrdtDocument> documents;
    documents.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The first number rises by one per document, so no two documents carry the same stamp.
        const Hlc created{1'700'000'000'000 + i, 0, "device_0123456789ab"};
        // The large offset keeps the ids equally long, from sa_100000000000 to sa_100000001999 for
        // 2,000 documents, so sorting them as text keeps the order of creation.
        CrdtDocument document("sa_" + std::to_string(100'000'000'000 + i),
                              CrdtMeta{created, created, "team", "user", "s1", "sessionActions"},
                              "session_action");
        // Each field carries the document's creation stamp, as in a document not edited since it
        // was created.
        const auto set = [&](const char *key, Json value) {
            document.fields.set(key, LwwRegister{JsonValue{std::move(value)}, created});
        };
        set("eventType", i % 10 == 9 ? "GOAL" : "FOUL");
        set("timestamp", "2024-03-01T10:00:00.000Z");
        set("periodRef", nullptr);
        set("entityId", nullptr);
        set("metadata", Json{{"party_id", i % 2 == 0 ? "p1" : "p2"},
                             {"player", "player-" + std::to_string(i % 22)}});
        set("schemaVersion", 1);
        documents.push_back(std::move(document));
    }
    return documents;
}

// The handball definition padded with constants to about `bytes` of text.
DbSportSessionEngineState engineRowWithDefinitionOf(std::size_t bytes)
{
    Json definition = Json::parse(handballDefinition);
    // The handball text has no `vocabulary`. Indexing a missing key on a mutable JSON value
    // creates it, so this one line builds the nested objects as well.
    definition["vocabulary"]["parties"]["roles"] = Json::array({"home", "away"});
    const std::size_t base = definition.dump().size();
    // Each pass adds 1,000 characters plus a little over ten for the key and punctuation, so the
    // text ends at most about 1 KB above `bytes`. The size is measured by writing the whole
    // definition out again, around 500 times for 500 KB, so this belongs in setup and never inside
    // a timed loop.
    for (int i = 0; definition.dump().size() < bytes && base < bytes; ++i)
        definition["constants"]["note_" + std::to_string(i)] = std::string(1000, 'x');
    DbSportSessionEngineState row;
    row.sessionId = "s1";
    row.engineStateVersion = 3;
    row.engineStatus = "live";
    row.engineStateJson = "{}";
    // These ids match the `party_id` values, p1 and p2, in the action documents.
    row.partiesJson = R"([{"id":"p1","role":"home"},{"id":"p2","role":"away"}])";
    row.sportModeSpecJson = BoundedJson::dump(definition);
    return row;
}

// Argument: the definition's size in KB. The action documents come again unchanged.
void BM_RunnerUnchangedDelivery(benchmark::State &state)
{
    const auto documents = actionDocumentsOf(2'000);
    const auto row = engineRowWithDefinitionOf(static_cast<std::size_t>(state.range(0)) * 1024);
    ProjectorInputsFingerprint current;
    // The row is entered once, before timing, and the loop never enters it again. Work that
    // depends on the definition's length is thus paid here, and what remains in the loop is a
    // check of the actions and a comparison of fingerprints.
    current.setRow(row);
    current.setActions(documents);
    // A copy taken after both inputs are set stands for the last projected state. Taken before
    // `setActions`, it would describe different inputs and the check below would ask for a
    // projection.
    const ProjectorInputsFingerprint lastAttempt = current;
    state.counters["definition_bytes"] = static_cast<double>(row.sportModeSpecJson->size());
    for (auto _ : state) {
        const bool changed = current.setActions(documents);
        // With `changed` false the comparison still has to run, so a pass covers both parts of the
        // check. A true `changed` would skip it.
        const bool projects = changed || !(current == lastAttempt);
        if (projects) {
            state.SkipWithError("an unchanged delivery would project");
            break;
        }
        benchmark::DoNotOptimize(projects);
    }
}

// What a changed delivery costs the runner: decoding the row, converting the documents,
// projecting and writing the manifest's text.
void BM_RunnerProjectionOf2000Documents(benchmark::State &state)
{
    const SportEngineProjector projector;
    const auto documents = actionDocumentsOf(2'000);
    // Built with the same 10 KB size and 2,000 documents as `BM_RunnerUnchangedDelivery/10`, so
    // the ratio in `main` sets the check against the projection of equal inputs.
    const auto row = engineRowWithDefinitionOf(10 * 1024);
    for (auto _ : state) {
        // Decoding is deliberately inside the loop, as are the conversion of the documents and the
        // writing of the manifest: together they are the cost that an unchanged delivery avoids.
        const auto definition = BoundedJson::parse(*row.sportModeSpecJson);
        const auto parties = BoundedJson::parse(*row.partiesJson);
        const auto inputs = SportEngineProjectorRunner::sportEngineActionInputs(documents);
        auto output = projector.project(*definition, *parties, inputs, row.engineStateVersion);
        if (!output.ok()) {
            state.SkipWithError(output.failure().message().value_or("failed").c_str());
            break;
        }
        std::string manifest = BoundedJson::dump(output.value().manifest);
        benchmark::DoNotOptimize(manifest);
    }
}

// One unit for both, since the ratios compare their figures as reported.
BENCHMARK(BM_RunnerUnchangedDelivery)->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunnerProjectionOf2000Documents)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The library adds this suffix when a fixed count is set, giving
    // `BM_HookConditionLargeContext/iterations:100000`. Without it the lookup would ask for a name
    // that was never reported.
    const std::string iterations = "/iterations:" + std::to_string(conditionIterations);
    reporter.printRatio("CPU time of a hook condition over 1 MB of data / over a small context",
                        "BM_HookConditionLargeContext" + iterations,
                        "BM_HookConditionSmallContext" + iterations, "near 1.0");
    if (g_budgetShare > 0)
        std::printf("Share of the work budget a 2,000-action match spends: %.5f (at most 0.01)\n",
                    g_budgetShare);
    for (const char *sport : {"football", "handball"}) {
        // Must agree with `range(1)` in `BM_ProjectBuiltIn`, where 0 selects football and any
        // other value handball.
        const int index = std::string(sport) == "football" ? 0 : 1;
        for (const int hook : {0, 1}) {
            // Rebuilds the registered name from its arguments in the order actions, sport, hook.
            // Calling it with 5,000 and 500 gives the two runs that differ only in their number of
            // actions.
            const auto name = [&](int actions) {
                return "BM_ProjectBuiltIn/" + std::to_string(actions) + "/" +
                       std::to_string(index) + "/" + std::to_string(hook);
            };
            const std::string label = std::string("CPU time of 5,000 / 500 actions, ") + sport +
                                      (hook ? " with an event_seen hook" : " without hooks");
            // Ten times the actions should cost ten times as much when replay is linear; quadratic
            // work would push the ratio towards 100. One line is printed for each sport with and
            // without the hook, four in all.
            reporter.printRatio(label.c_str(), name(5'000), name(500), "near 10 (linear)");
        }
    }
    reporter.printRatio("CPU time of an unchanged delivery of 2,000 actions / one projection",
                        "BM_RunnerUnchangedDelivery/10", "BM_RunnerProjectionOf2000Documents",
                        "under 0.01");
    reporter.printRatio("CPU time of an unchanged delivery, 500 KB / 10 KB definition",
                        "BM_RunnerUnchangedDelivery/500", "BM_RunnerUnchangedDelivery/10",
                        "near 1.0");
    benchmark::Shutdown();
    return 0;
}
