/*
 * Checks how a tree of phases is walked leaf by leaf, how its bookkeeping changes on the way and
 * which trees are refused. A config holds a written justification and a root node; init settles on
 * the first active leaf, and each advance moves to the next one until the root is finished. The
 * position lives entirely in the JSON state, so one tree and one harness can serve many walks. The
 * last test builds its config by hand, since its depth needs care both in construction and in
 * destruction.
 */
#include "sport_engine/capabilities/phase_tree.h"

#include "tests/sport_engine/support/capability_harness.h"

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// Wraps the text of a root node in a config that passes the justification check, so the walking
// tests need to spell out only the tree.
Json treeConfig(const char *root)
{
    Json config = Json::object();
    config["phaseTreeJustification"] = "rounds of a custom drill";
    config["root"] = Json::parse(root);
    return config;
}

// The active paths from init through `steps` advances, with the terminated flag as "!".
std::vector<std::string> walk(const test::CapabilityHarness &harness, const PhaseTree &tree,
                              const char *root, int steps, Json *last = nullptr)
{
    Json state = harness.init(treeConfig(root));
    std::vector<std::string> paths;
    // Round 0 records the state straight after init, before any advance, so the result holds steps
    // + 1 paths: 3 steps give 4 entries.
    for (int i = 0; i <= steps; ++i) {
        if (i > 0)
            state = harness.apply(state, "advance_phase");
        const Json model = tree.readModel(state);
        // The path stays on the last leaf after the end, so without the mark "match.second_half"
        // before and after termination would look the same.
        paths.push_back(model["active_phase_path"].get<std::string>() +
                        (model["terminated"] == true ? "!" : ""));
    }
    // Callers that need more than the paths, such as cursors and iterations, get the final state
    // through this optional pointer.
    if (last)
        *last = state;
    return paths;
}

} // namespace

TEST(PhaseTree, WalksSequencesLoopsAndParallelPhases)
{
    const PhaseTree tree;
    const test::CapabilityHarness harness(tree);
    // A loop wraps from its last child to its first and never sets the flag: after m.B comes
    // m.A.a1 again. The children of a parallel node do not show up in the path, so r.both takes a
    // single advance to leave, whatever is inside it. Advancing a finished tree changes neither
    // path nor flag.
    const struct
    {
        const char *name;
        const char *root;
        int steps;
        // Must hold one entry more than steps, because the starting path is included.
        std::vector<std::string> paths;
    } cases[] = {
        {"a sequence ends after its last child",
         R"({"id": "match", "kind": "sequence", "children": [
             {"id": "first_half", "kind": "atomic"}, {"id": "second_half", "kind": "atomic"}]})",
         3,
         {"match.first_half", "match.second_half", "match.second_half!", "match.second_half!"}},
        {"a loop runs its whole body again",
         R"({"id": "m", "kind": "loop", "children": [
             {"id": "A", "kind": "sequence", "children": [{"id": "a1", "kind": "atomic"},
                                                          {"id": "a2", "kind": "atomic"}]},
             {"id": "B", "kind": "atomic"}]})",
         6,
         {"m.A.a1", "m.A.a2", "m.B", "m.A.a1", "m.A.a2", "m.B", "m.A.a1"}},
        {"an atomic root ends at the first advance",
         R"({"id": "bout", "kind": "atomic"})",
         1,
         {"bout", "bout!"}},
        {"a parallel node is one phase",
         R"({"id": "r", "kind": "sequence", "children": [
             {"id": "both", "kind": "parallel", "children": [{"id": "x", "kind": "atomic"}]},
             {"id": "after", "kind": "atomic"}]})",
         2,
         {"r.both", "r.after", "r.after!"}},
        {"a finished inner sequence hands on to its parent",
         R"({"id": "g", "kind": "sequence", "children": [
             {"id": "reg", "kind": "sequence", "children": [{"id": "q1", "kind": "atomic"},
                                                            {"id": "q2", "kind": "atomic"}]},
             {"id": "ot", "kind": "atomic"}]})",
         3,
         {"g.reg.q1", "g.reg.q2", "g.ot", "g.ot!"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk(harness, tree, c.root, c.steps), c.paths);
    }
}

TEST(PhaseTree, KeepsCursorsAndIterationsAndStaysTerminated)
{
    const PhaseTree tree;
    const test::CapabilityHarness harness(tree);
    Json state;
    walk(harness, tree,
         R"({"id": "match", "kind": "sequence", "children": [
             {"id": "first_half", "kind": "atomic"}, {"id": "second_half", "kind": "atomic"}]})",
         2, &state);
    // The two children have the indexes 0 and 1, so a cursor of 2 stands one past the last child
    // and marks the sequence as finished.
    EXPECT_EQ(state["cursors"].dump(), R"({"match":2})");
    // Termination is final: even a reset gives back the same state.
    EXPECT_EQ(harness.apply(state, "reset").dump(), state.dump());

    walk(harness, tree,
         R"({"id": "m", "kind": "loop", "children": [
             {"id": "A", "kind": "sequence", "children": [{"id": "a1", "kind": "atomic"},
                                                          {"id": "a2", "kind": "atomic"}]},
             {"id": "B", "kind": "atomic"}]})",
         6, &state);
    // One pass through the body visits a1, a2 and B, which takes 3 advances, so 6 advances
    // complete 2 iterations and end on a1 again.
    EXPECT_EQ(tree.readModel(state).dump(),
              R"({"active_phase_path":"m.A.a1","kind_at_active":"atomic","iterations":{"m":2},)"
              R"("terminated":false,"phaseTreeJustification":"rounds of a custom drill"})");
    // The inner sequence A has no entry although its leaf is active: the cursor of its finished
    // passes is gone, and a missing cursor means the first child.
    EXPECT_EQ(state["cursors"].dump(), R"({"m":0})");
    // The extra advance moves to a2 first, so the reset has a changed inner position to undo as
    // well as the iterations. On a running tree it returns to the first leaf and empties both
    // maps.
    const Json reset = harness.apply(harness.apply(state, "advance_phase"), "reset");
    EXPECT_EQ(reset["active_phase_path"], "m.A.a1");
    EXPECT_EQ(reset["iterations"].dump(), "{}");
    EXPECT_EQ(reset["cursors"].dump(), "{}");
}

TEST(PhaseTree, ValidatesTheTreeWithLabelsFromTheWordRoot)
{
    const PhaseTree tree;
    const test::CapabilityHarness harness(tree);
    const std::string kinds = "kind must be one of sequence, loop, parallel, atomic";
    // In a label the top node is called root whatever its id is, and a child adds its own id, as
    // in root.half. Without a usable string id the index takes its place, as in root.0, and a
    // child that is no object is named by its array position, as in root.children[2]. An atomic
    // node may carry any children value, since it is not looked at.
    const struct
    {
        const char *config;
        std::string expected;
    } cases[] = {
        {R"({"phaseTreeJustification": "  \t", "root": {"id": "r", "kind": "atomic"}})",
         "PhaseTree config: phaseTreeJustification is mandatory and must explain why no standard "
         "capability fits"},
        {R"({"phaseTreeJustification": "why", "root": []})",
         "PhaseTree config: root must be an object"},
        {R"({"phaseTreeJustification": "why", "root": {"id": "match", "kind": "sequence",
             "children": [{"id": "half"}]}})",
         "PhaseTree node `root.half`: " + kinds},
        {R"({"phaseTreeJustification": "why", "root": {"id": "match", "kind": "sequence",
             "children": [{"id": "a", "kind": "atomic"}, {"id": "b", "kind": "atomic"}, 7]}})",
         "PhaseTree node `root.children[2]`: must be an object"},
        {R"({"phaseTreeJustification": "why", "root": {"id": "", "kind": "atomic"}})",
         "PhaseTree node `root`: id must be a non-empty string"},
        {R"({"phaseTreeJustification": "why", "root": {"id": "m", "kind": "loop",
             "children": []}})",
         "PhaseTree node `root`: kind=loop requires a non-empty children array"},
        {R"({"phaseTreeJustification": "why", "root": {"id": "m", "kind": "sequence",
             "children": [{"id": 4, "kind": "parallel"}]}})",
         "PhaseTree node `root.0`: id must be a non-empty string"},
        {R"({"phaseTreeJustification": "why", "root": {"id": "m", "kind": "atomic",
             "children": "none"}})",
         "no failure"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(harness.initFailure(c.config), c.expected);
    }
}

TEST(PhaseTree, RefusesAChainDeeperThanTheNestingLimitWithoutOverflowing)
{
    const PhaseTree tree;
    const test::CapabilityHarness harness(tree);
    Json node = Json::parse(R"({"id": "leaf", "kind": "atomic"})");
    // The chain grows from the leaf outwards, one wrapper a round. Moving the node into its parent
    // and back keeps each round cheap; copying would duplicate the whole chain built so far.
    for (int i = 0; i < 10000; ++i) {
        Json parent = Json::object();
        parent["id"] = "n";
        parent["kind"] = "sequence";
        parent["children"] = Json::array();
        parent["children"].push_back(std::move(node));
        node = std::move(parent);
    }
    Json config = Json::object();
    config["phaseTreeJustification"] = "deep";
    config["root"] = std::move(node);
    // The type and the text of the exception both matter here, and the config has to outlive the
    // call so that it can be taken apart below.
    try {
        tree.init(config, harness.context());
        ADD_FAILURE() << "a 10,000-deep tree was accepted";
    } catch (const std::invalid_argument &e) {
        // Only the fixed part of the message is compared, so the limit itself can change without
        // touching this test.
        EXPECT_NE(std::string(e.what()).find("nests deeper than"), std::string::npos) << e.what();
    }
    // Tear the chain down iteratively: the recursive destructor would overflow as well.
    while (config["root"].contains("children")) {
        // The child leaves its parent before the parent is overwritten, so each turn destroys a
        // single level with an emptied array. The loop stops at the leaf, which has no children
        // key.
        Json child = std::move(config["root"]["children"][0]);
        config["root"] = std::move(child);
    }
}
