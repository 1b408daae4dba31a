/*
 * Checks the predicate engine for its answers, its limits and its freedom from side effects. A
 * case file covers the operators in bulk, with rule, data and expected value or error read from
 * JSON; the tests after it build their rules in place. An EvaluationContext ties the data to
 * optional actions, capabilities, a work budget and an action index, and the engine charges its
 * work to that budget. Several tests therefore read the budget after an evaluation to see how much
 * was spent, and the others look at the value or the failure text.
 */
#include "sport_engine/predicates/action_index.h"
#include "sport_engine/predicates/engine.h"
#include "sport_engine/predicates/evaluation_context.h"
#include "sport_engine/predicates/predicate_exception.h"
#include "sport_engine/predicates/work_budget.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// ZAVRO_FIXTURES_DIR must expand to a string literal, as it is joined to the next literal at
// compile time. If the file cannot be opened the text stays empty, and Json::parse throws on it,
// so the test fails instead of running over no cases.
Json readFixture(const char *name)
{
    std::ifstream in(std::string(ZAVRO_FIXTURES_DIR "/sport_engine/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// Integers and reals are distinct kinds: their texts differ (2 against 2.0), their values may not.
std::string kinded(const Json &value)
{
    return value.dump();
}

// Builds a rule of `levels` nested "!" operations without recursion.
Json nestedNot(int levels)
{
    Json rule = true;
    // Wraps from the inside out, moving the rule built so far into a new list. For 2 levels this
    // gives {"!": [{"!": [true]}]}.
    for (int i = 0; i < levels; ++i) {
        Json outer = Json::object();
        outer["!"] = Json::array();
        outer["!"].push_back(std::move(rule));
        rule = std::move(outer);
    }
    return rule;
}

} // namespace

TEST(PredicateEngine, EvaluatesEveryCaseOfTheCaseFile)
{
    const Json file = readFixture("predicate_cases.json");
    const Engine engine;
    // An engine with an empty helper registry, for cases that say "helpers": "none" and so expect
    // the rule to be handled without the helper operators.
    const Engine bare(HelperRegistry::empty());
    for (const auto &c : file.at("cases")) {
        SCOPED_TRACE(c.at("name").get<std::string>());
        // Data, actions and capabilities are optional in a case and default to empty containers.
        // They are named locals declared before the context, so they outlive it.
        const Json data = c.value("data", Json::object());
        const Json actions = c.value("actions", Json::array());
        const Json capabilities = c.value("capabilities", Json::object());
        const EvaluationContext context(data, actions, capabilities);
        const Engine &used = c.value("helpers", "") == "none" ? bare : engine;
        // A case has either "error" or "expect": the first requires a PredicateException with
        // exactly that message, the second a value.
        if (c.contains("error")) {
            try {
                const auto value = used.evaluate(c.at("rule"), context);
                ADD_FAILURE() << "expected a failure, got " << value.dump();
            } catch (const PredicateException &e) {
                EXPECT_EQ(e.message(), c.at("error").get<std::string>());
                EXPECT_EQ(e.toString(), "PredicateException: " + e.message());
            }
            // The lines below read "expect" with at(), which throws when the key is absent.
            continue;
        }
        try {
            const auto value = used.evaluate(c.at("rule"), context);
            EXPECT_EQ(kinded(value), kinded(c.at("expect")));
            // test() must agree with the truthiness of the expected value, so the yes/no entry
            // point cannot drift from evaluate().
            EXPECT_EQ(used.test(c.at("rule"), context), Engine::truthy(c.at("expect")));
        } catch (const PredicateException &e) {
            ADD_FAILURE() << "unexpected failure: " << e.message();
        }
    }
}

TEST(PredicateEngine, EventHelpersGiveTheSameAnswersFromTheIndexAsFromAScan)
{
    // The list mixes in a string and an action whose eventType is the number 7. The rule that asks
    // for the text "7" checks that index and scan treat such entries alike.
    const Json actions = Json::parse(R"([
        {"eventType": "GOAL", "periodRef": "h1"}, {"eventType": "FOUL"}, {"eventType": "GOAL",
        "periodRef": "h2"}, "not an action", {"eventType": 7, "periodRef": "h1"}])");
    const ActionIndex index(actions);
    const Json rules = Json::parse(R"([
        {"event_count_of_type": "GOAL"}, {"event_count_of_type": "FOUL"},
        {"event_count_of_type": "NONE"}, {"event_seen": "FOUL"}, {"event_seen": "7"},
        {"event_seen_in_phase": ["GOAL", "h2"]}, {"event_seen_in_phase": ["FOUL", "h1"]}])");
    const Json data = Json::object();
    const Json capabilities = Json::object();
    const Engine engine;
    for (const auto &rule : rules) {
        SCOPED_TRACE(rule.dump());
        // Separate budgets, so the cost of the two ways can be compared for the same rule.
        WorkBudget scanned;
        WorkBudget indexed;
        const auto byScan =
            engine.evaluate(rule, EvaluationContext(data, actions, capabilities, &scanned));
        const auto byIndex =
            engine.evaluate(rule, EvaluationContext(data, actions, capabilities, &indexed, &index));
        EXPECT_EQ(byIndex.dump(), byScan.dump());
        EXPECT_LT(indexed.spent(), scanned.spent()); // the index answers without visiting actions
    }
    // An index of another list is not used for this one.
    const Json other = Json::array();
    // This index is built from an empty list, so an engine that trusted it would answer 0; the
    // right count of GOAL in the actual list is 2.
    const ActionIndex otherIndex(other);
    EXPECT_EQ(engine.evaluate(Json::parse(R"({"event_count_of_type": "GOAL"})"),
                              EvaluationContext(data, actions, capabilities, nullptr, &otherIndex)),
              2);
}

TEST(PredicateEngine, ADeeplyNestedRuleFailsInsteadOfOverflowingTheStack)
{
    const Engine engine;
    const Json data = Json::object();
    const EvaluationContext context(data);
    // 200 levels lie under the limit of 256 and must work; 10,000 lie far above it and must end in
    // an exception instead of exhausting the call stack.
    for (const int levels : {200, 10'000}) {
        SCOPED_TRACE(levels);
        const Json rule = nestedNot(levels);
        if (levels == 200) {
            // An even number of negations gives back the innermost value, here true.
            EXPECT_EQ(engine.evaluate(rule, context), true);
            continue;
        }
        try {
            engine.evaluate(rule, context);
            ADD_FAILURE() << "a 10,000-deep rule was evaluated";
        } catch (const PredicateException &e) {
            EXPECT_EQ(e.message(), "Invalid arguments for '!': rule nests deeper than 256 levels");
        }
    }
}

TEST(PredicateEngine, RunawayRulesStopAtTheWorkBudget)
{
    // Each rule would run for minutes, or build a value nested far past any real one.
    struct Case
    {
        const char *name;
        const char *rule;
        const char *message;
    };
    // The first case visits 2,000 elements for each of 2,000 outer steps, about 4 million against
    // a budget of 500,000. In the merge case the length goes n to 2n + 1: 1, 3, 7 and so on to
    // 65,535 after 16 steps, and the 17th would make 131,071, over the limit of 100,000. The
    // growing text would end at about 87,000 bytes, below the length limit for texts, so it is the
    // repeated copying that has to stop it.
    const Case cases[] = {
        {"nested map over a long list",
         R"({"reduce": [{"var": "long"}, {"if": [{"map": [{"var": "accumulator"},
            {"+": [{"var": ""}, 1]}]}, {"var": "accumulator"}, 0]}, {"var": "long"}]})",
         "': work budget of 500000 steps per projection exceeded"},
        // Doubling reaches the longest list a rule may build before it spends the budget.
        {"an accumulator that copies itself",
         R"({"reduce": [{"var": "long"}, {"merge": [{"var": "accumulator"},
            {"var": "accumulator"}, 1]}, []]})",
         "Invalid arguments for 'merge': list longer than 100000 elements"},
        {"an accumulator that nests itself",
         R"({"reduce": [{"var": "long"}, [{"var": "accumulator"}], 0]})",
         "Invalid arguments for 'list': value nests deeper than 256 levels"},
        // Texts are paid for by the byte: each step copies all that the accumulator holds.
        {"a text that grows a little at each step",
         R"({"reduce": [{"var": "long"}, {"cat": [{"var": "accumulator"}, {"var": "current"},
            "0123456789012345678901234567890123456789"]}, ""]})",
         "Invalid arguments for 'cat': work budget of 500000 steps per projection exceeded"},
        {"a long text handed on unchanged",
         R"({"reduce": [{"var": "long"}, {"var": "accumulator"}, {"var": "text"}]})",
         "Invalid arguments for 'reduce': work budget of 500000 steps per projection exceeded"},
    };
    Json data = Json::object();
    data["long"] = Json::array();
    for (int i = 0; i < 2'000; ++i)
        data["long"].push_back(i);
    // 65,536 bytes, handed on up to 2,000 times: about 131 million bytes if nothing stopped the
    // rule.
    data["text"] = std::string(64 * 1024, 't');
    const Engine engine;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh budget per case, as one that is used up would make the following rules fail at
        // once.
        WorkBudget budget(500'000);
        try {
            engine.evaluate(Json::parse(c.rule), EvaluationContext(data, &budget));
            ADD_FAILURE() << "the rule ran to its end";
        } catch (const PredicateException &e) {
            // A substring search, because the first case gives just the tail of its message and
            // leaves open which operator was running when the budget ran out.
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        }
        // Spending must stop at the limit even when the step that fails would have gone beyond it.
        EXPECT_LE(budget.spent(), budget.limit());
    }
}

TEST(PredicateEngine, ATextOrListThatDoublesIsRefusedAtItsLimitWithinTheBudget)
{
    // A rule of a hundred bytes doubles its accumulator per element: 2^2000 bytes or elements
    // unbounded. With the budget of a whole projection, each ends at its limit instead.
    struct Case
    {
        const char *name;
        const char *rule;
        const char *message;
    };
    // "ab" has 2 bytes, so after 19 doublings the text has exactly 1,048,576, which is still
    // allowed, and the 20th is refused. The list [1] has 65,536 elements after 16 doublings, and
    // the 17th would pass 100,000.
    const Case cases[] = {
        {"cat", R"({"reduce": [{"var": "long"}, {"cat": [{"var": "accumulator"},
            {"var": "accumulator"}]}, "ab"]})",
         "Invalid arguments for 'cat': text longer than 1048576 bytes"},
        {"a list's text form", R"({"reduce": [{"var": "long"}, {"cat": [[{"var": "accumulator"},
            {"var": "accumulator"}]]}, "ab"]})",
         "Invalid arguments for 'cat': text longer than 1048576 bytes"},
        {"merge", R"({"reduce": [{"var": "long"}, {"merge": [{"var": "accumulator"},
            {"var": "accumulator"}]}, [1]]})",
         "Invalid arguments for 'merge': list longer than 100000 elements"},
        {"map over a merge", R"({"reduce": [{"var": "long"}, {"map": [{"merge": [
            {"var": "accumulator"}, {"var": "accumulator"}]}, {"var": ""}]}, [1]]})",
         "Invalid arguments for 'merge': list longer than 100000 elements"},
    };
    Json data = Json::object();
    data["long"] = Json::array();
    for (int i = 0; i < 2'000; ++i)
        data["long"].push_back(i);
    const Engine engine;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkBudget budget;
        try {
            engine.evaluate(Json::parse(c.rule), EvaluationContext(data, &budget));
            ADD_FAILURE() << "the rule ran to its end";
        } catch (const PredicateException &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Refused long before the budget of the projection is used up.
        EXPECT_LT(budget.spent(), budget.limit() / 4);
    }
}

TEST(PredicateEngine, FindsATextInARepetitiveTextInLinearWork)
{
    // "aaa…ab" in "aaa…a": a plain search compares about half a million bytes at each of a
    // million places.
    Json data = Json::object();
    // The needle matches the haystack for 500,000 bytes and differs at its last one, the worst
    // case for a search that starts over at each position.
    data["haystack"] = std::string(1'000'000, 'a');
    data["needle"] = std::string(500'000, 'a') + "b";
    data["present"] = std::string(500'000, 'a');
    const Engine engine;
    // Tuned to the cost of a search: the first two must fit into this budget together, and the
    // third, a repeat of the first, must not. A change in how bytes are charged can break either
    // side.
    WorkBudget budget(4'000'000);
    const EvaluationContext context(data, &budget);
    EXPECT_EQ(engine.evaluate(Json::parse(R"({"in": [{"var": "needle"}, {"var": "haystack"}]})"),
                              context),
              false);
    EXPECT_EQ(engine.evaluate(Json::parse(R"({"in": [{"var": "present"}, {"var": "haystack"}]})"),
                              context),
              true);
    EXPECT_THROW(engine.evaluate(Json::parse(R"({"in": [{"var": "needle"}, {"var": "haystack"}]})"),
                                 context),
                 PredicateException); // and the bytes read are paid for
}

TEST(PredicateEngine, ABudgetIsSharedByTheEvaluationsOfOneContext)
{
    const Engine engine;
    const Json data = Json::parse(R"({"l": [1, 2, 3, 4]})");
    const Json rule = Json::parse(R"({"map": [{"var": "l"}, {"+": [{"var": ""}, 1]}]})");
    // Large enough for one evaluation, yet sure to run out in the loop below: if an evaluation
    // costs even a single step, the first plus 60 more come to 61.
    WorkBudget budget(60);
    const EvaluationContext context(data, &budget);
    EXPECT_EQ(engine.evaluate(rule, context), Json::parse("[2, 3, 4, 5]"));
    const auto once = budget.spent();
    EXPECT_GT(once, 0u);
    EXPECT_THROW(
        {
            for (int i = 0; i < 60; ++i)
                engine.evaluate(rule, context);
        },
        PredicateException);
}

TEST(PredicateEngine, NeverChangesTheRuleOrTheData)
{
    const Engine engine;
    // The lists are unsorted and nested so that an operator working in place, rather than on a
    // copy, would show up in the dumps.
    const Json data = Json::parse(R"({"l": [3, 1, 2], "m": {"k": [1]}})");
    // "and" goes on as long as its operands are truthy. The filter gives [3, 2], the reduce and
    // the map give [3, 1, 2], so each operator runs and the last one supplies the result: [1]
    // merged with 4 is [1, 4].
    const Json rule = Json::parse(R"({"and": [{"filter": [{"var": "l"}, {">": [{"var": ""}, 1]}]},
        {"reduce": [{"var": "l"}, {"merge": [{"var": "accumulator"}, {"var": "current"}]}, []]},
        {"map": [{"var": "l"}, {"var": ""}]}, {"merge": [{"var": "m.k"}, 4]}]})");
    const auto dataBefore = data.dump();
    const auto ruleBefore = rule.dump();
    EXPECT_EQ(engine.evaluate(rule, EvaluationContext(data)), Json::parse("[1, 4]"));
    EXPECT_EQ(data.dump(), dataBefore);
    EXPECT_EQ(rule.dump(), ruleBefore);
}

TEST(PredicateEngine, ComparesIntegersOfEitherStoredSignedness)
{
    // Parsed non-negative integers are stored unsigned, computed ones signed: the order and the
    // equality must not depend on which.
    struct Case
    {
        Json a;
        Json b;
        bool less;
        bool equal;
    };
    // Converting one side to the type of the other goes wrong at the edges: -1 turned unsigned
    // becomes the largest value and would not be less than 0, and 18446744073709551615 turned
    // signed becomes -1 and would be less than 5.
    const Case cases[] = {
        {Json(std::uint64_t{1}), Json(std::int64_t{2}), true, false},
        {Json(std::uint64_t{2}), Json(std::int64_t{1}), false, false},
        {Json(std::int64_t{1}), Json(std::uint64_t{2}), true, false},
        {Json(std::int64_t{-1}), Json(std::uint64_t{0}), true, false},
        {Json(std::uint64_t{0}), Json(std::int64_t{-1}), false, false},
        {Json(std::uint64_t{3}), Json(std::int64_t{3}), false, true},
        {Json(std::uint64_t{18446744073709551615u}), Json(std::int64_t{5}), false, false},
    };
    const Engine engine;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a.dump() + " " + c.b.dump());
        Json data = Json::object();
        // The values go in through the data, as numbers written into the rule text would get their
        // signedness from the parser.
        data["a"] = c.a;
        data["b"] = c.b;
        const EvaluationContext context(data);
        EXPECT_EQ(engine.evaluate(Json::parse(R"({"<": [{"var": "a"}, {"var": "b"}]})"), context),
                  c.less);
        // The mirrored comparison, b > a, must give the same answer as a < b.
        EXPECT_EQ(engine.evaluate(Json::parse(R"({">": [{"var": "b"}, {"var": "a"}]})"), context),
                  c.less);
        EXPECT_EQ(engine.evaluate(Json::parse(R"({"===": [{"var": "a"}, {"var": "b"}]})"), context),
                  c.equal);
    }
}
