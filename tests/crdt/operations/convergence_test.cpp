/*
 * Builds random lists of changes and checks that a document ends in the same state however they
 * arrive. randomChanges makes the list, applyAll replays it onto a fresh baseDocument, and state
 * turns the result into comparable text. The replay in generated order gives the expected text; a
 * shuffled replay and a merge of partial replicas must both match it. All trials draw from one
 * generator, so adding or removing a draw changes the data that follows.
 */
#include "crdt/changes/change_entry.h"
#include "crdt/document/crdt_document.h"
#include "crdt/operations/apply_crdt_operation.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

const Hlc convergenceCreated{1000, 0, "node_a"};

CrdtDocument baseDocument()
{
    return CrdtDocument("s_1",
                        CrdtMeta{convergenceCreated, convergenceCreated, std::nullopt, "",
                                 std::nullopt, std::nullopt},
                        "session");
}

// Random changes of one session from three nodes. Every change has its own stamp and the
// metadata of the document as written, as the store produces them.
std::vector<ChangeEntry> randomChanges(std::mt19937 &random, int count)
{
    const std::string nodes[] = {"node_a", "node_b", "node_c"};
    const std::string owners[] = {"", "u1", "u2"};
    std::uniform_int_distribution<int> pick(0, 1000);
    std::vector<ChangeEntry> changes;
    // The loop index serves as the stamp's counter, which keeps stamps distinct: changes 3 and 7
    // may both draw 2002 and node_a, yet differ in the counter.
    for (int i = 0; i < count; ++i) {
        // Few distinct millis so that counters and node ids decide many orders.
        const Hlc stamp{2000 + pick(random) % 5, i, nodes[pick(random) % 3]};
        const std::string name = "n" + std::to_string(pick(random) % 3);
        // About one value in four is null; the others hold the index, so that picking the wrong
        // winner shows in the compared text.
        const Json value = pick(random) % 4 == 0 ? Json() : Json{{"v", pick(random)}, {"at", i}};
        CrdtOperation operation = FieldSetOperation{name, value, stamp};
        // A draw of 0 matches no case and keeps the field set built above.
        switch (pick(random) % 7) {
        case 1: operation = FlagSetOperation{name, pick(random) % 2 == 0, stamp}; break;
        case 2: operation = SetAddOperation{"tags", name, stamp}; break;
        case 3: operation = SetRemoveOperation{"tags", name, stamp}; break;
        // A put has no stamp of its own: the stamp travels inside the child. Only three keys
        // exist, so puts and removes can meet on the same one.
        case 4: {
            CrdtDocument child("sc_" + name,
                               CrdtMeta{convergenceCreated, stamp, "e1", "", "s_1", "scenes"},
                               "scene");
            child.fields.set("title", LwwRegister{value, stamp});
            child.sets.findOrInsert("tags", [] { return SimpleOrSet{}; })
                .add("t" + std::to_string(i % 2), stamp);
            operation = MapPutOperation{"scenes", child.id,
                                        std::make_shared<const CrdtDocument>(std::move(child))};
            break;
        }
        case 5: operation = MapRemoveOperation{"scenes", "sc_" + name, stamp}; break;
        case 6: operation = AddSetAddOperation{"videos", name, Json{{"at", i}}}; break;
        default: break;
        }
        changes.push_back(ChangeEntry{stamp, convergenceCreated, owners[pick(random) % 3], "s_1",
                                      "session", std::move(operation), "e1", std::nullopt,
                                      std::nullopt});
    }
    return changes;
}

// Takes only pointers, so the vector that owns the changes must outlive the call. EXPECT is used
// because GoogleTest's fatal ASSERT macros need a function that returns void.
CrdtDocument applyAll(const std::vector<const ChangeEntry *> &changes)
{
    auto document = baseDocument();
    for (const auto *change : changes)
        EXPECT_TRUE(applyCrdtOperationInPlace(document, *change).ok());
    return document;
}

// The converged state: key order is each replica's own insertion order, so compare sorted.
std::string state(const CrdtDocument &document)
{
    // Only object keys get sorted; the order of array elements still counts.
    return nlohmann::json::parse(document.toJson(true).dump()).dump();
}

} // namespace

TEST(CrdtConvergence, AnyOrderAndGroupingOfTheSameChangesGivesTheSameDocument)
{
    std::mt19937 random(20240301);
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const auto changes = randomChanges(random, 30);
        std::vector<const ChangeEntry *> order;
        for (const auto &change : changes)
            order.push_back(&change);
        const std::string expected = state(applyAll(order));

        std::shuffle(order.begin(), order.end(), random);
        ASSERT_EQ(state(applyAll(order)), expected);

        // Replicas that each saw some of the changes, some seen twice, merged in a random order.
        std::vector<std::vector<const ChangeEntry *>> groups(1 + random() % 5);
        for (const auto *change : order) {
            // This first push puts each change in some group, so nothing is lost; the second may
            // hit the same group, which then applies the change twice. A group left empty yields
            // the bare base document.
            groups[random() % groups.size()].push_back(change);
            if (random() % 4 == 0)
                groups[random() % groups.size()].push_back(change);
        }
        std::vector<CrdtDocument> replicas;
        for (auto &group : groups) {
            std::shuffle(group.begin(), group.end(), random);
            replicas.push_back(applyAll(group));
        }
        while (replicas.size() > 1) {
            const std::size_t a = random() % replicas.size();
            // Draws from one fewer and steps over a, so a replica isn't paired with itself: with
            // three replicas and a = 1, draws 0 and 1 give 0 and 2.
            std::size_t b = random() % (replicas.size() - 1);
            if (b >= a)
                ++b;
            auto merged = CrdtDocument::merge(replicas[a], replicas[b]);
            ASSERT_TRUE(merged.ok());
            replicas[a] = std::move(merged).value();
            replicas.erase(replicas.begin() + static_cast<std::ptrdiff_t>(b));
        }
        ASSERT_EQ(state(replicas.front()), expected);
        // A merge with itself changes nothing.
        ASSERT_EQ(state(CrdtDocument::merge(replicas.front(), replicas.front()).value()), expected);
    }
}
