/*
 * Drives MetricsComputer with inline JSON and checks both the values it returns and the texts of
 * the exceptions it raises. The actions, parties, players and constants below are shared through
 * one helper, so a case has to supply little more than its metric list, and the expected numbers
 * are counted from those actions. One table holds metrics that compute and is compared as
 * serialised text; another holds definitions that must be refused with a given message. A separate
 * test pins down which earlier values a player metric can read.
 */
#include "sport_engine/metrics/metric_exception.h"
#include "sport_engine/metrics/metrics_computer.h"
#include "sport_engine/predicates/predicate_exception.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// Three goals (1 and 2 for home, 4 for away) and two shots. Action 4 has neither a player nor an
// "xg", so the sum of "xg" over goals is 0.5 + 0.25 = 0.75. Action 5 has a number as its zone, and
// action 2 has no zone. Changing an entry shifts the expected values in several cases.
const char *actions = R"([
    {"id": "1", "eventType": "GOAL", "metadata": {"party_id": "home", "player": "p7",
     "xg": 0.5, "zone": "box"}},
    {"id": "2", "eventType": "GOAL", "metadata": {"party_id": "home", "player": "p9",
     "xg": 0.25}},
    {"id": "3", "eventType": "SHOT", "metadata": {"party_id": "away", "player": "p9",
     "zone": "wing"}},
    {"id": "4", "eventType": "GOAL", "metadata": {"party_id": "away", "zone": "box"}},
    {"id": "5", "eventType": "SHOT", "metadata": {"party_id": "home", "zone": 3}}])";
// "neutral" has no action and must still appear with 0, while the party with the empty id must not
// appear in a result.
const char *parties = R"([{"id": "home"}, {"id": "away"}, {"id": "neutral"}, {"id": ""}])";
// The player "home" shares its id with a party, but p7, which comes first, does not.
const char *players = R"([{"id": "p7", "position": "FW"}, {"id": "p9", "position": "GK"},
    {"id": "home", "position": "DF"}])";
// GK and DF have no weight of their own, so players with those positions get the "_default" of 1,
// and FW gets 3.
const char *constants = R"({"weights": {"FW": 3, "_default": 1}, "cap": 10})";

// The ordered Json type keeps keys in insertion order, which lets a caller compare the key order
// of the result too. The player list is the one input besides the metrics that a test can replace.
Json compute(const std::string &metrics, const char *playerSubjects = players)
{
    const MetricsComputer computer;
    return computer.compute(Json::parse(metrics), Json::parse(actions), Json::parse(parties),
                            Json::parse(constants), Json::parse(playerSubjects));
}

} // namespace

TEST(MetricsComputer, ComputesTeamPartyAndPlayerValues)
{
    struct Case
    {
        const char *name;
        const char *metrics;
        const char *expected;
    };
    // Two results worked out: the arithmetic case is 3 goals * 2 - (1 + 10) = -5. In the group_by
    // case the goals with a text zone are 1 and 4, both "box", which gives 2; goal 2 has no zone
    // and forms no group.
    const Case cases[] = {
        {"team count next to a party count with a where on the subject",
         R"([{"id": "goals", "scope": "team", "formula": {"count": {"event": "GOAL"}}},
             {"id": "by_party", "scope": "party", "formula": {"count": {"event": "GOAL",
              "where": {"==": [{"var": "metadata.party_id"}, {"var": "subject.id"}]}}}}])",
         R"({"goals": 3, "by_party": {"home": 2, "away": 1, "neutral": 0}})"},
        {"sum of a field, 0 for none",
         R"([{"id": "xg", "scope": "team", "formula": {"sum": {"event": "GOAL", "field":
              "metadata.xg"}}}, {"id": "none", "scope": "team", "formula": {"sum": {"event":
              "CARD", "field": "metadata.xg"}}}])",
         R"({"xg": 0.75, "none": 0})"},
        {"safe_div by a metric that is 0",
         R"([{"id": "cards", "scope": "team", "formula": {"count": {"event": "CARD"}}},
             {"id": "ratio", "scope": "team", "formula": {"safe_div": [{"count": {"event":
              "GOAL"}}, {"metric": "cards"}]}}, {"id": "half", "scope": "team", "formula":
              {"safe_div": [1, 2]}}])",
         R"({"cards": 0, "ratio": 0, "half": 0.5})"},
        {"clamp", R"([{"id": "high", "scope": "team", "formula": {"clamp": [12, 0, 10]}},
                      {"id": "low", "scope": "team", "formula": {"clamp": [-1, 0, 10]}}])",
         R"({"high": 10, "low": 0})"},
        {"arithmetic over formulas",
         R"([{"id": "a", "scope": "team", "formula": {"-": [{"*": [{"count": {"event":
              "GOAL"}}, 2]}, {"+": [1, {"const": "cap"}]}]}}])",
         R"({"a": -5})"},
        {"const by position, falling back to the default",
         R"([{"id": "w", "scope": "player", "formula": {"const": "weights.$position"}},
             {"id": "team_w", "scope": "team", "formula": {"const": "weights.$position"}},
             {"id": "missing", "scope": "team", "formula": {"const": "nothing.here"}}])",
         R"({"w": {"p7": 3, "p9": 1, "home": 1}, "team_w": 1, "missing": null})"},
        {"group_by counts only text values, in the order of their first action",
         R"([{"id": "zones", "scope": "team", "formula": {"group_by": {"field":
              "metadata.zone", "of": {"count": {"event": "GOAL"}}}}},
             {"id": "shots", "scope": "team", "formula": {"group_by": {"field":
              "metadata.zone", "of": {"count": {"event": "SHOT", "where": {"==": [{"var":
              "metadata.party_id"}, "away"]}}}}}}])",
         R"({"zones": {"box": 2}, "shots": {"wing": 1}})"},
        {"a formula without value", R"([{"id": "n", "scope": "team"}, "not a metric"])",
         R"({"n": null})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Catching here reports an unexpected exception under the name of its case and lets the
        // remaining cases run.
        try {
            // Comparing the dumped texts tells an integer from a real: 3 and 3.0 are equal as Json
            // values but differ as text.
            EXPECT_EQ(compute(c.metrics).dump(), Json::parse(c.expected).dump());
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(MetricsComputer, APlayerMetricReadsEarlierValuesOfTheSameSubjectOnly)
{
    // "base" has to stand before "double", since a metric can refer to values already computed but
    // not to later ones. For home the party count is 2 (actions 1 and 2), so the player value is 2
    // * 2 = 4.
    const std::string metrics = R"([
        {"id": "base", "scope": "party", "formula": {"count": {"event": "GOAL", "where":
          {"==": [{"var": "metadata.party_id"}, {"var": "subject.id"}]}}}},
        {"id": "double", "scope": "player", "formula": {"*": [{"metric": "base"}, 2]}}])";
    // The subjects with an empty id and with no id must add no entry, so "home" is the single key
    // expected.
    const auto result = compute(metrics, R"([{"id": "home"}, {"id": ""}, {"name": "x"}])");
    EXPECT_EQ(result["double"], Json::parse(R"({"home": 4})"));
    // p7 is no party: it has no "base" to read.
    try {
        // With the default players, p7 is a subject, and the missing value must be an error
        // instead of counting as 0 or null.
        compute(metrics);
        ADD_FAILURE() << "a player without a party value read one";
    } catch (const MetricException &e) {
        // toString() puts the class name before the text, whereas message(), used in the next
        // test, gives the text alone.
        EXPECT_EQ(e.toString(), "MetricException: Referenced metric not available: 'base'");
    }
}

TEST(MetricsComputer, RefusesMalformedFormulasWithTheirTexts)
{
    struct Case
    {
        const char *metrics;
        const char *message;
    };
    // Errors inside a formula name the operator at fault ('count', 'clamp'), while errors in the
    // metric's own fields name its id, or 'metrics' when it has no id. In the row with 'b', the
    // valid metric 'a' comes first, so the message must name the entry that fails and not the
    // first one. The 'later' row refers forward to a metric that exists in the list but has not
    // been computed yet.
    const Case cases[] = {
        {R"([{"scope": "team"}])",
         R"(Invalid spec for metric 'metrics': each metric needs a non-empty "id")"},
        {R"([{"id": "a", "scope": "team", "formula": 1}, {"id": "b"}])",
         R"(Invalid spec for metric 'b': metric needs a "scope")"},
        {R"([{"id": "a", "scope": "league"}])",
         "Invalid spec for metric 'a': unsupported scope 'league'"},
        {R"([{"id": "a", "scope": "team", "formula": {"metric": "later"}}, {"id": "later",
            "scope": "team", "formula": 1}])",
         "Referenced metric not available: 'later'"},
        {R"([{"id": "a", "scope": "team", "formula": {"pow": [2, 3]}}])",
         "Metric operator not supported: 'pow'"},
        {R"([{"id": "a", "scope": "team", "formula": {"count": {}, "sum": {}}}])",
         "Malformed metric formula: formula node must be a single-key object"},
        {R"([{"id": "a", "scope": "team", "formula": [1]}])",
         "Malformed metric formula: formula node must be a single-key object"},
        {R"([{"id": "a", "scope": "team", "formula": {"count": "GOAL"}}])",
         R"(Invalid spec for metric 'count': expected an object with "event" and optional "where")"},
        {R"([{"id": "a", "scope": "team", "formula": {"count": {"event": ""}}}])",
         R"(Invalid spec for metric 'count': "event" must be a non-empty string)"},
        {R"([{"id": "a", "scope": "team", "formula": {"sum": 1}}])",
         R"(Invalid spec for metric 'sum': expected an object with "event", "field" and optional "where")"},
        {R"([{"id": "a", "scope": "team", "formula": {"sum": {"event": "GOAL"}}}])",
         R"(Invalid spec for metric 'sum': "field" must be a non-empty string)"},
        {R"([{"id": "a", "scope": "team", "formula": {"+": 1}}])",
         "Invalid spec for metric '+': expected a list of operands"},
        {R"([{"id": "a", "scope": "team", "formula": {"safe_div": [1]}}])",
         "Invalid spec for metric 'safe_div': expected a list of exactly 2 operands"},
        {R"([{"id": "a", "scope": "team", "formula": {"clamp": [1, 2]}}])",
         "Invalid spec for metric 'clamp': expected a list of exactly 3 operands [value, min, "
         "max]"},
        {R"([{"id": "a", "scope": "team", "formula": {"const": ""}}])",
         "Invalid spec for metric 'const': expected a non-empty string path"},
        {R"([{"id": "a", "scope": "team", "formula": {"metric": 3}}])",
         "Invalid spec for metric 'metric': expected a non-empty metric id"},
        {R"([{"id": "a", "scope": "team", "formula": {"group_by": []}}])",
         R"(Invalid spec for metric 'group_by': expected an object with "field" and "of")"},
        {R"([{"id": "a", "scope": "team", "formula": {"group_by": {"of": {}}}}])",
         R"(Invalid spec for metric 'group_by': "field" must be a non-empty string)"},
        {R"([{"id": "a", "scope": "team", "formula": {"group_by": {"field": "f", "of": {}}}}])",
         R"(Invalid spec for metric 'group_by': "of" must be a single aggregate object)"},
        {R"([{"id": "a", "scope": "team", "formula": {"group_by": {"field": "f", "of":
            {"count": 1}}}}])",
         R"(Invalid spec for metric 'group_by': "of" aggregate spec must be an object)"},
        {R"([{"id": "a", "scope": "team", "formula": {"group_by": {"field": "f", "of":
            {"count": {}}}}}])",
         R"(Invalid spec for metric 'group_by': "of" aggregate must declare an "event")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.metrics);
        try {
            compute(c.metrics);
            ADD_FAILURE() << "no failure";
        } catch (const MetricException &e) {
            // The full text is compared, so rewording a message in the engine means changing this
            // table as well.
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The fault lies in the predicate under "where", not in the metric formula, so it surfaces as
    // the predicate engine's own exception type. Callers that handle MetricException need to
    // handle this one too.
    EXPECT_THROW(compute(R"([{"id": "a", "scope": "team", "formula": {"count": {"event": "GOAL",
        "where": {"bad": 1}}}}])"),
                 PredicateException);
}
