/*
 * Runs whole projections, from sport definition, parties and actions to the manifest, and checks
 * what comes out or which failure text is returned. Small helpers parse JSON text, call the
 * projector with the test registry of capabilities, and hand back either the manifest or the
 * failure message. The first tests cover the parts of the manifest: widgets, operator controls and
 * theme. The later ones show that failures inside the engine come back as a Result and do not
 * escape as exceptions, and that deep, runaway or merely wide inputs are stopped by the depth
 * limit and the work budget.
 */
#include "sport_engine/projector/sport_engine_projector.h"

#include "tests/sport_engine/support/test_capabilities.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// The second party has no name on purpose; the theme test relies on that for its "?" abbreviation.
const char *twoParties = R"([{"id": "home", "name": "Home Team"}, {"id": "away"}])";

// The texts are parsed before the projector is called, so malformed JSON in a test throws here and
// does not come back as a failed Result.
Result<ProjectorOutput> project(const std::string &definition, const std::string &actions = "[]",
                                const std::string &parties = twoParties, std::int64_t version = 1)
{
    const SportEngineProjector projector(test::testRegistry());
    return projector.project(Json::parse(definition), Json::parse(parties), Json::parse(actions),
                             version);
}

Json manifestOf(const std::string &definition, const std::string &actions = "[]",
                const std::string &parties = twoParties)
{
    const auto output = project(definition, actions, parties);
    // The failure is read only when there is one, since the message expression is evaluated even
    // if the check passes.
    EXPECT_TRUE(output.ok()) << (output.ok() ? "" : output.failure().message().value_or(""));
    // EXPECT_TRUE does not end the test, so a null value stands in for the manifest after a
    // failure.
    return output.ok() ? output.value().manifest : Json();
}

std::string projectorFailureText(const Result<ProjectorOutput> &output)
{
    // Success gets a text of its own, so a projection that unexpectedly works makes the comparison
    // fail with a readable message.
    return output.ok() ? "no failure" : output.failure().message().value_or("");
}

// A value nested `levels` deep, built without recursion.
Json nested(int levels, Json inner)
{
    // Each round puts the value so far into a new one-element list: nested(2, 1) is [[1]].
    for (int i = 0; i < levels; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(inner));
        inner = std::move(outer);
    }
    return inner;
}

} // namespace

TEST(SportEngineProjector, StandsInCapabilityDefaultsBoundToTheirOwnCapability)
{
    // Without a "ui" section the widgets come from the capabilities. The counter without config
    // shows 0, the one with "start" shows 4, and both widgets carry the same default id. "later"
    // is wrapped by a phase whose trigger does not occur, as there are no actions, so it gets no
    // widget. The entry whose type is the number 5 is passed over without a failure.
    const auto manifest = manifestOf(R"({
        "capabilities": [{"id": "home_score", "type": "Counter"}, {"id": "away_score",
          "type": "Counter", "config": {"start": 4}}, {"id": "phase", "type": "ConditionalPhase",
          "config": {"trigger": "NEVER", "wraps": ["later"]}}, {"id": "later", "type": "Counter"},
          {"id": "unknown_id_type", "type": 5}]})");
    EXPECT_EQ(manifest["widgets"].dump(), Json::parse(R"([
        {"id": "__default_counter", "type": "CounterDisplay", "bindings": {"value": 0}},
        {"id": "__default_counter", "type": "CounterDisplay", "bindings": {"value": 4}}])")
                                              .dump());
    EXPECT_EQ(manifest["operator_controls"].size(), 2u); // one per initialised counter
    EXPECT_EQ(manifest["operator_controls"][0].dump(),
              R"({"id":"counter_add","kind":"emit_action","label":{"en":"Add"},"emits":"POINT"})");
    EXPECT_EQ(manifest["scoreboards"], Json::array());
    // Gathers the keys in the order they are stored, since the order of the manifest's sections is
    // checked as well.
    std::vector<std::string> keys;
    for (const auto &[key, value] : manifest.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"theme", "widgets", "operator_controls", "scoreboards"}));
}

TEST(SportEngineProjector, RendersDefinitionWidgetsAgainstTheManifestState)
{
    // Two POINT actions make the counter, the "points" metric and meta.actions_total 2 at once. Of
    // the six entries three survive: a null visible_when hides a widget, 2 > 1 shows one, the
    // event_seen condition does not hold here although both actions are of that type, and the bare
    // string is dropped.
    const auto manifest = manifestOf(R"({
        "capabilities": [{"id": "score", "type": "Counter"}],
        "metrics": [{"id": "points", "scope": "team", "formula": {"count": {"event": "POINT"}}}],
        "wiring": [{"on": "POINT", "apply": "score", "op": "increment"}],
        "ui": {"widgets": [
            {"id": 1, "type": "Board", "props": {"size": "L"}, "bindings": {
              "self_literal": "capabilities.__self.count", "first_party": "parties.0.id",
              "negative": "parties.-1.id", "letter": "parties.x.id", "all": "",
              "points": "metrics.points", "status": "engine_status", "theme": "theme",
              "dropped": 5, "meta": "meta.actions_total"}},
            {"id": "own", "__self_capability_id": "score", "props": [1],
             "bindings": {"count": "capabilities.__self.count"}},
            {"id": "hidden", "visible_when": null},
            {"id": "shown", "visible_when": {">": [{"var": "capabilities.score.count"}, 1]}},
            {"id": "not_shown", "visible_when": {"event_seen": "POINT"}},
            "not a widget"]}})",
                                     R"([{"id": "a", "eventType": "POINT"},
                                         {"id": "b", "eventType": "POINT"}])");
    const auto &widgets = manifest["widgets"];
    // ASSERT rather than EXPECT, because the elements are accessed by index below.
    ASSERT_EQ(widgets.size(), 3u);
    const auto &board = widgets[0];
    EXPECT_EQ(board["type"], "Board");
    EXPECT_EQ(board["props"], Json::parse(R"({"size": "L"})"));
    const auto &b = board["bindings"];
    EXPECT_EQ(b["self_literal"], nullptr); // no self id: "__self" is an ordinary key
    EXPECT_EQ(b["first_party"], "home");
    // A list segment must be a valid index: "-1" and "x" resolve to null and cause no failure.
    EXPECT_EQ(b["negative"], nullptr);
    EXPECT_EQ(b["letter"], nullptr);
    EXPECT_EQ(b["points"], 2);
    EXPECT_EQ(b["status"], "live");
    EXPECT_EQ(b["theme"], nullptr);
    // A binding that is not a path text is left out altogether, unlike a path that leads nowhere,
    // which stays as a key with null.
    EXPECT_FALSE(b.contains("dropped"));
    EXPECT_EQ(b["meta"], 2);
    // The empty path binds the whole state, whose keys and their order are checked below.
    EXPECT_EQ(b["all"]["parties"], Json::parse(twoParties));
    std::vector<std::string> stateKeys;
    for (const auto &[key, value] : b["all"].items())
        stateKeys.push_back(key);
    EXPECT_EQ(stateKeys, (std::vector<std::string>{"engine_status", "parties", "capabilities",
                                                   "metrics", "meta", "theme"}));
    // The owner id makes "__self" stand for "score", which gives the count of 2, and is itself not
    // passed on. A missing type becomes "Custom", and props that are a list instead of an object
    // are omitted.
    EXPECT_EQ(widgets[1].dump(), R"({"id":"own","type":"Custom","bindings":{"count":2}})");
    EXPECT_EQ(widgets[2]["id"], "shown");
    // Own widgets, and the capability defaults for the controls the definition leaves out.
    ASSERT_EQ(manifest["operator_controls"].size(), 1u);
    EXPECT_EQ(manifest["operator_controls"][0]["id"], "counter_add");
}

TEST(SportEngineProjector, NormalisesOperatorControlsAndRefusesInvalidOnes)
{
    // The first control carries an unknown key, a self id and a label that is plain text. The
    // hidden one has an invalid kind, yet it must not cause a failure, because invisible controls
    // are dropped before their kind is checked.
    const auto manifest = manifestOf(R"({"ui": {"operator_controls": [
        {"id": "goal", "kind": "emit_action", "emits": "GOAL", "label": "Goal", "extra": 1,
         "__self_capability_id": "x", "fixed_metadata": null, "visible_when": true},
        {"id": "undo", "kind": "tombstone", "input_schema": {"properties":
          {"target_session_action_id": {}}}},
        {"id": "hidden", "kind": "nonsense", "visible_when": null}]}})");
    // The output has a fixed key order and keeps known keys alone: "extra" and the self id are
    // gone, and the text label has become an empty object. A "fixed_metadata" of null is kept, as
    // the key was given.
    EXPECT_EQ(
        manifest["operator_controls"].dump(),
        R"([{"id":"goal","kind":"emit_action","label":{},"emits":"GOAL","fixed_metadata":null,)"
        R"("visible_when":true},{"id":"undo","kind":"tombstone","label":{},"input_schema":)"
        R"({"properties":{"target_session_action_id":{}}}}])");
    struct Case
    {
        const char *control;
        const char *message;
    };
    // The checks run in order: id, then kind, then what the kind requires. The first row also
    // lacks "emits", but the id is what gets reported. A missing kind shows up as null in the
    // message.
    const Case cases[] = {
        {R"({"kind": "emit_action"})", "Operator control: `id` must be a non-empty string"},
        {R"({"id": "c", "kind": "shout"})",
         "Operator control c: `kind` must be one of emit_action|tombstone (got: shout)"},
        {R"({"id": "c"})",
         "Operator control c: `kind` must be one of emit_action|tombstone (got: null)"},
        {R"({"id": "c", "kind": "emit_action", "emits": ""})",
         "Operator control c: `emit_action` requires a non-empty `emits` field"},
        {R"({"id": "c", "kind": "tombstone", "input_schema": {"properties": {"id": {}}}})",
         "Operator control c: `tombstone` requires `target_session_action_id` in "
         "input_schema.properties"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(projectorFailureText(project(R"({"ui": {"operator_controls": [)" +
                                               std::string(c.control) + "]}}")),
                  c.message);
    }
}

TEST(SportEngineProjector, BuildsTheThemeFromThePartiesAsGiven)
{
    // The vocabulary declares two roles, but the theme must follow the parties passed in: with an
    // empty list it has none, so roles do not produce placeholder parties.
    const std::string definition = R"({"vocabulary": {"parties": {"roles": ["home", "away"]}},
        "capabilities": [{"id": "score", "type": "Counter"}]})";
    const auto withoutParties = manifestOf(definition, "[]", "[]");
    EXPECT_EQ(withoutParties["theme"]["parties"], Json::array());
    const auto given = manifestOf(definition);
    EXPECT_EQ(given["theme"]["parties"][0]["displayName"], "Home Team");
    EXPECT_EQ(given["theme"]["parties"][1]["abbreviation"], "?");
}

TEST(SportEngineProjector, GivesTheSameOutputForAnyEngineStateVersion)
{
    // The single POINT brings the counter to 1, which meets the termination predicate, so the
    // comparison covers a match that has ended as well.
    const std::string definition = R"({"capabilities": [{"id": "score", "type": "Counter"}],
        "wiring": [{"on": "POINT", "apply": "score", "op": "increment"}],
        "termination": {"predicate": {">=": [{"var": "capabilities.score.count"}, 1]}}})";
    const std::string actions = R"([{"id": "a", "eventType": "POINT", "hlc": "1"}])";
    const auto first = project(definition, actions, twoParties, 0);
    const auto second = project(definition, actions, twoParties, 987654);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(first.value().manifest.dump(), second.value().manifest.dump());
    // Guards against two outputs that agree merely because nothing was projected.
    EXPECT_EQ(first.value().manifest["widgets"][0]["bindings"]["value"], 1);
}

TEST(SportEngineProjector, TurnsEveryEngineFailureIntoAFailureWithItsText)
{
    struct Case
    {
        const char *name;
        const char *definition;
        const char *actions;
        const char *message;
    };
    // Predicate and metric failures keep their class name as a prefix, while the remaining texts
    // come through bare. The hook row supplies one action, as a "before" hook runs on actions.
    const Case cases[] = {
        {"predicate", R"({"ui": {"widgets": [{"id": "w", "visible_when": {"foo": 1}}]}})", "[]",
         "PredicateException: Operator not whitelisted: 'foo'"},
        {"metric", R"({"metrics": [{"id": "m", "scope": "galaxy"}]})", "[]",
         "MetricException: Invalid spec for metric 'm': unsupported scope 'galaxy'"},
        {"capability type", R"({"capabilities": [{"id": "c", "type": "Clock"}]})", "[]",
         "Unknown capability type: Clock"},
        {"hook", R"({"hooks": [{"id": "h", "stage": "before", "do": {}}]})", R"([{"id": "a"}])",
         "Hook h: `do` must be a single-key object (reject|mutate|emit_synthetic)"},
        {"definition kind", "[]", "[]", "The sport definition must be an object"},
        {"actions kind", "{}", "{}", "The session actions must be a list"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(projectorFailureText(project(c.definition, c.actions)), c.message);
    }
    // The table has no column for parties, so this wrong kind is checked on its own.
    EXPECT_EQ(projectorFailureText(project("{}", "[]", "{}")), "The parties must be a list");
}

TEST(SportEngineProjector, RefusesInputsNestedPastTheLimit)
{
    const SportEngineProjector projector(test::testRegistry());
    // Built in memory and given to the projector directly, so the depth check under test is the
    // projector's own and no text parser comes into it.
    Json deepRule = Json::object();
    deepRule["ui"]["widgets"] = Json::array();
    deepRule["ui"]["widgets"].push_back(Json::object());
    deepRule["ui"]["widgets"][0]["visible_when"] = nested(10'000, true);
    Json deepParties = nested(10'000, Json::object());
    Json deepActions = Json::array();
    deepActions.push_back(Json::object());
    deepActions[0]["metadata"] = nested(10'000, 1);
    // Stands in for the inputs that are not under test, so that one deep argument at a time can
    // cause the failure.
    const Json empty = Json::array();
    EXPECT_EQ(projectorFailureText(projector.project(deepRule, empty, empty, 1)),
              "PredicateException: Invalid arguments for 'sportDefinition': nests deeper than "
              "maxJsonDepth (256 levels)");
    EXPECT_EQ(projectorFailureText(projector.project(Json::object(), deepParties, empty, 1)),
              "PredicateException: Invalid arguments for 'parties': nests deeper than "
              "maxJsonDepth (256 levels)");
    // The message names the input as a whole, 'sessionActions', although the deep value sits
    // further down, under the metadata of the first action.
    EXPECT_EQ(projectorFailureText(projector.project(Json::object(), empty, deepActions, 1)),
              "PredicateException: Invalid arguments for 'sessionActions': nests deeper than "
              "maxJsonDepth (256 levels)");
}

TEST(SportEngineProjector, StopsARunawayRuleAtTheWorkBudgetOfTheProjection)
{
    // A hook condition with nested list operators over the read models, run for every action:
    // unbounded it would keep the main thread busy for minutes.
    Json definition = Json::parse(R"({
        "capabilities": [{"id": "r", "type": "Roster"}],
        "hooks": [{"id": "slow", "stage": "before", "do": {"reject": "x"},
          "if": {"some": [{"var": "capabilities.r.subjects"}, {"reduce": [{"var": "row"},
            {"+": [{"var": "accumulator"}, {"reduce": [{"var": "current.row"},
            {"+": [{"var": "accumulator"}, 1]}, 0]}]}, 0]}]}}]})");
    Json row = Json::array();
    for (int i = 0; i < 300; ++i)
        row.push_back(Json::parse(R"({"row": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]})"));
    Json subjects = Json::array();
    for (int i = 0; i < 10; ++i)
        subjects.push_back(Json::object({{"row", row}}));
    // Added after parsing, as writing 10 subjects with 300 rows each into the definition text
    // would bury the rule.
    definition["capabilities"][0]["config"]["subjects"] = subjects;
    Json actions = Json::array();
    for (int i = 0; i < 2'000; ++i)
        actions.push_back(Json::object({{"id", std::to_string(i)}, {"eventType", "POINT"}}));
    // The second argument sets the budget for a projection, and the same number appears in the
    // expected message, so the two must change together.
    const SportEngineProjector projector(test::testRegistry(), 1'000'000);
    const auto output = projector.project(definition, Json::array(), actions, 1);
    // Just the budget part is compared; the text before it depends on where in the rule the steps
    // ran out.
    EXPECT_NE(
        projectorFailureText(output).find("work budget of 1000000 steps per projection exceeded"),
        std::string::npos)
        << projectorFailureText(output);
}

TEST(SportEngineProjector, StopsAWideDefinitionAtTheWorkBudgetOfTheProjection)
{
    // No rule runs away here: the definition is merely wide, and each part is gone through for
    // every action, party or widget.
    const auto repeated = [](int count, const Json &element) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back(element);
        return list;
    };
    Json actions = Json::array();
    for (int i = 0; i < 1'000; ++i)
        actions.push_back(Json::object({{"id", std::to_string(i)}, {"eventType", "POINT"}}));
    // Long reasons make the cost one of bytes rather than of hooks: a single hook rejecting 1,000
    // actions with 1,000 bytes already comes to a million bytes.
    const Json longReason(std::string(1'000, 'r'));
    struct Case
    {
        const char *name;
        Json definition;
    };
    // Rough sizes against the budget of 1,000,000: 2,000 wiring entries or metrics times 1,000
    // actions are 2 million visits, though no action matches "X". For the widgets, 2,000 copies of
    // a state with 300 parties hold 600,000 party objects, before their ids are counted.
    const Case cases[] = {
        {"rejecting hooks with long reasons",
         Json::object({{"hooks", repeated(20, Json::object({{"id", "h"},
                                                            {"stage", "before"},
                                                            {"do", {{"reject", longReason}}}}))}})},
        {"wiring entries",
         Json::object({{"wiring", repeated(2'000, Json::parse(R"({"on": "X"})"))}})},
        {"metrics", Json::object({{"metrics", repeated(2'000, Json::parse(R"({"id": "m",
            "scope": "team", "formula": {"count": {"event": "POINT"}}})"))}})},
        {"widgets bound to the whole state",
         Json::object({{"ui", {{"widgets", repeated(2'000, Json::parse(R"({"id": "w",
            "bindings": {"all": ""}})"))}}}})},
    };
    Json parties = Json::array();
    for (int i = 0; i < 300; ++i)
        parties.push_back(Json::object({{"id", "p" + std::to_string(i)}}));
    const SportEngineProjector projector(test::testRegistry(), 1'000'000);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto output = projector.project(c.definition, parties, actions, 1);
        // The failure must come from the budget. Another failure, or a projection that succeeds,
        // does not contain this text, and the message then printed shows which it was.
        EXPECT_NE(projectorFailureText(output).find(
                      "work budget of 1000000 steps per projection exceeded"),
                  std::string::npos)
            << projectorFailureText(output);
    }
}
