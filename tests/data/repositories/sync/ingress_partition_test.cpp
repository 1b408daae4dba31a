/*
 * Checks how a delivery of changes is sorted into visible, deferred and hidden ones for one user.
 * Helpers build wire changes around a fixed time, and the fixture runs them through one
 * partitioner backed by a real database in a temporary directory. Decisions draw on the delivery
 * itself, the stored scenes, the user's memberships and roster slots, and the roster generation.
 * The partitioner remembers what it deferred between calls, so the order of calls within a test
 * matters.
 */
#include "data/repositories/sync/ingress_partition.h"

#include "crdt/changes/change_entry.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sync/local_write_gate.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::runTask;

namespace {

using Json = nlohmann::ordered_json;

// Handed to the partitioner as its current time, so the results do not depend on the real clock.
// Tests place their changes relative to it.
constexpr std::int64_t kPartitionNow = 1'700'000'000'000;

Hlc partitionAt(std::int64_t millis, const char *node = "peer")
{
    return Hlc{millis, 0, node};
}

/// A scene change of the wire, from a peer with or without exact holes.
Json sceneChange(const std::string &id, std::int64_t millis, CrdtOperation operation,
                 bool exactHoles = true, const std::string &owner = "owner_2",
                 const std::string &type = "scene")
{
    ChangeEntry entry{.hlc = partitionAt(millis),
                      .createdAt = partitionAt(kPartitionNow - 10'000),
                      .ownerId = owner,
                      .documentId = id,
                      .documentType = type,
                      .operation = std::move(operation),
                      .entityId = std::string{"team_1"}};
    Json change = entry.toWireJson(false).value();
    // The underscore fields are set by hand because these changes go straight to the partitioner,
    // without normalizeIncomingChange.
    change["_remote_peer_id"] = "box_1";
    change["_org_scope"] = "";
    change["_supports_exact_holes"] = exactHoles;
    return change;
}

Json visibility(const std::string &id, std::int64_t millis, const char *value,
                bool exactHoles = true)
{
    // The operation carries the same clock as its envelope, so two changes built with equal millis
    // share one clock.
    return sceneChange(id, millis,
                       FieldSetOperation{"visibility", JsonValue(Json(value)), partitionAt(millis)},
                       exactHoles);
}

Json title(const std::string &id, std::int64_t millis, bool exactHoles = true,
           const std::string &type = "scene")
{
    return sceneChange(id, millis,
                       FieldSetOperation{"title", JsonValue(Json("t")), partitionAt(millis)},
                       exactHoles, "owner_2", type);
}

Json partitionSlot(const std::string &id, std::int64_t millis, const char *slotId)
{
    return sceneChange(id, millis, SetAddOperation{"roster_slot_ids", slotId, partitionAt(millis)});
}

// Lists the decisions in the order of the annotated changes. A change without a decision gives an
// empty string, which shows up as a mismatch instead of throwing.
std::vector<std::string> decisionsOf(const IngressPartition &partition)
{
    std::vector<std::string> out;
    for (const auto &change : partition.annotated)
        out.push_back(change.value("_ingress_visibility", ""));
    return out;
}

class IngressPartitionTest : public testing::Test
{
protected:
    // The user belongs to team_1, the team of the changes built above, but is not owner_2, who
    // owns them. Access to a private scene therefore hinges on slot_mine, unless a test changes
    // the context.
    IngressPartitionTest()
    {
        m_context.userId = "user_1";
        EntityMembership member;
        member.entityId = "team_1";
        member.roles = {MemberRole::Trainer};
        m_context.memberships = {member};
        m_context.ownRosterSlotIds = std::set<std::string>{"slot_mine"};
    }

    // Runs one delivery to its end and unwraps the result. An empty generation stands for a setup
    // where nothing publishes roster slots, and m_refreshes counts how often the partitioner asks
    // for a roster refresh.
    IngressPartition sort(std::vector<Json> changes, std::optional<std::int64_t> generation = 0,
                          bool withPermissions = true)
    {
        IngressPartitionInputs inputs;
        inputs.permissions = withPermissions ? &m_permissions : nullptr;
        inputs.context = m_context;
        inputs.rosterGeneration = generation;
        inputs.nowMs = kPartitionNow;
        return runTask(
                   m_partitioner.partition(std::move(changes), inputs, [this] { ++m_refreshes; }))
            .value();
    }

    // The order of these members matters: later ones are built on earlier ones, and destruction
    // runs backwards, so the database goes before its directory is removed.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};
    LocalWriteGate m_gate;
    CrdtDocumentRepositoryImpl m_repo{m_dao, &m_gate};
    PermissionServiceImpl m_permissions;
    PermissionContext m_context;
    IngressPartitioner m_partitioner{m_repo};
    int m_refreshes = 0;
};

TEST_F(IngressPartitionTest, AScenesVisibilityComesFromTheDeliveryOrElseCountsAsEntity)
{
    struct Case
    {
        const char *name;
        std::vector<Json> delivery;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no visibility anywhere: the team member sees it",
         {title("s1", kPartitionNow)},
         {"visible"}},
        {"private in a later change of the delivery: the title waits too",
         {title("s2", kPartitionNow), visibility("s2", kPartitionNow + 1, "private")},
         {"deferred", "deferred"}},
        {"private, but one of my slots",
         {visibility("s3", kPartitionNow, "private"),
          partitionSlot("s3", kPartitionNow + 1, "slot_mine")},
         {"visible", "visible"}},
        {"other document types pass", {title("x", kPartitionNow, true, "session")}, {"visible"}},
    };
    // The cases share one partitioner and its memory of deferred changes, so each uses a document
    // id of its own.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decisionsOf(sort(c.delivery)), c.expected);
    }
}

TEST_F(IngressPartitionTest, AStoredPrivateSceneKeepsItsLaterTitleChangesWaiting)
{
    // The title change says nothing about visibility, so the decision has to come from this stored
    // register.
    ASSERT_TRUE(runTask(m_repo.upsertDocument([&] {
        CrdtDocument d("s1", CrdtMeta{partitionAt(1), partitionAt(1), "team_1", "owner_2", {}, {}},
                       "scene");
        d.fields.set("visibility", LwwRegister{JsonValue(Json("private")), partitionAt(1)});
        return d;
    }())));
    const auto first = sort({title("s1", kPartitionNow)}, 0);
    EXPECT_EQ(decisionsOf(first), std::vector<std::string>{"deferred"});
    EXPECT_TRUE(first.anyDeferred);
    // Deferring for want of a slot asks for a roster refresh once.
    EXPECT_EQ(m_refreshes, 1);
    // The same change stays deferred until a newer set of slots was published after it waited.
    EXPECT_EQ(decisionsOf(sort({title("s1", kPartitionNow)}, 0)),
              std::vector<std::string>{"deferred"});
    EXPECT_EQ(decisionsOf(sort({title("s1", kPartitionNow)}, 1)),
              std::vector<std::string>{"hidden"});
    // The final decision at generation 1 also removes the change from the partitioner's memory.
    EXPECT_EQ(m_partitioner.deferredCount(), 0u);

    // My own private scene is mine whatever my slots; unknown slots decide nothing.
    m_context.userId = "owner_2";
    EXPECT_EQ(decisionsOf(sort({title("s1", kPartitionNow)}, 5)),
              std::vector<std::string>{"visible"});
    m_context.userId = "user_1";
    // With no slot set at all, the scene is neither shown nor hidden, and even generation 9 leaves
    // it waiting.
    m_context.ownRosterSlotIds.reset();
    EXPECT_EQ(decisionsOf(sort({title("s1", kPartitionNow)}, 9)),
              std::vector<std::string>{"deferred"});
}

TEST_F(IngressPartitionTest, FutureClocksWaitWithoutARosterRefreshAndClockGroupsWaitWhole)
{
    // The tolerance for clocks ahead of now lies between 59 and 61 seconds: the first change
    // waits, the second passes. No roster refresh could help the first, so none is requested.
    const auto ahead = sort({title("x", kPartitionNow + 61'000, true, "session"),
                             title("y", kPartitionNow + 59'000, true, "session")});
    EXPECT_EQ(decisionsOf(ahead), (std::vector<std::string>{"deferred", "visible"}));
    EXPECT_EQ(ahead.visible().size(), 1u);
    EXPECT_EQ(m_refreshes, 0);

    // One clock: a visible session and a private scene of nobody's slot.
    auto session = title("x", kPartitionNow, false, "session");
    // Both changes carry the clock of kPartitionNow and come from a peer without exact holes, so
    // the deferred scene holds back the session that would pass alone.
    auto scene = visibility("s9", kPartitionNow, "private", false);
    const auto byClock = sort({session, scene});
    EXPECT_EQ(decisionsOf(byClock), (std::vector<std::string>{"deferred", "deferred"}));
    EXPECT_TRUE(byClock.deferredWithoutExactHoles);
    // With exact holes the same two changes are decided separately, and only the scene waits.
    session["_supports_exact_holes"] = true;
    scene["_supports_exact_holes"] = true;
    const auto byHole = sort({session, scene});
    EXPECT_EQ(decisionsOf(byHole), (std::vector<std::string>{"visible", "deferred"}));
    EXPECT_FALSE(byHole.deferredWithoutExactHoles);
}

TEST_F(IngressPartitionTest, AChangeDeferredAgainOnceTheRosterMovedOnIsDecidedForGood)
{
    // A private scene of nobody's slot waits while the roster may still bring the slot, is hidden
    // when it comes again after the roster's generation moved on, and is then forgotten.
    const auto scene = visibility("s9", kPartitionNow, "private");
    // The order of the rounds is the point. Round two repeats generation 0, so the change keeps
    // waiting; round three sees 1 > 0 and hides it. Round four finds nothing remembered and starts
    // a new wait at generation 2.
    const struct
    {
        std::int64_t generation;
        const char *decision;
    } rounds[] = {{0, "deferred"}, {0, "deferred"}, {1, "hidden"}, {2, "deferred"}};
    for (const auto &round : rounds) {
        SCOPED_TRACE(round.generation);
        EXPECT_EQ(decisionsOf(sort({scene}, round.generation)),
                  std::vector<std::string>{round.decision});
    }
}

TEST_F(IngressPartitionTest, WithoutAPermissionServiceScenesPassAndWithoutSlotsDecisionsAreFinal)
{
    // Without a permission service even the private scene s4 passes, and no refresh is requested.
    EXPECT_EQ(
        decisionsOf(sort({title("s1", kPartitionNow), visibility("s4", kPartitionNow, "private"),
                          title("x", kPartitionNow, true, "session")},
                         0, false)),
        (std::vector<std::string>{"visible", "visible", "visible"}));
    EXPECT_EQ(m_refreshes, 0);
    // Nothing publishes roster slots: a private scene of nobody's slot is hidden at once.
    EXPECT_EQ(decisionsOf(sort({visibility("s2", kPartitionNow, "private")}, std::nullopt)),
              std::vector<std::string>{"hidden"});
    // A team scene of a team the user is not in.
    m_context.memberships.clear();
    EXPECT_EQ(decisionsOf(sort({visibility("s3", kPartitionNow, "entity")})),
              std::vector<std::string>{"hidden"});
}

} // namespace

// The fixture and helpers live in the unnamed namespace closed above, and stay usable here because
// this is the same translation unit.
TEST_F(IngressPartitionTest, APageReadsItsStoredScenesInOneStatementAndDecidesEachByAllItsChanges)
{
    // Two stored scenes, one private to another player and one of mine, and a new one made
    // private by its last change; each with several changes in the page, interleaved.
    for (const auto &[id, slot] :
         {std::pair{"stored_other", "slot_other"}, std::pair{"stored_mine", "slot_mine"}}) {
        CrdtDocument d(id, CrdtMeta{partitionAt(1), partitionAt(1), "team_1", "owner_2", {}, {}},
                       "scene");
        d.fields.set("visibility", LwwRegister{JsonValue(Json("private")), partitionAt(1)});
        SimpleOrSet slots;
        slots.add(slot, partitionAt(1));
        d.sets.set("roster_slot_ids", slots);
        ASSERT_TRUE(runTask(m_repo.upsertDocument(std::move(d))).ok());
    }
    std::vector<Json> page;
    // The page size in the offset gives each title its own clock: 0, 1, 2, then 13, 14, 15, then
    // 26, 27, 28 milliseconds after now. No two changes form a clock group.
    for (int round = 0; round < 3; ++round)
        for (const char *id : {"stored_other", "stored_mine", "fresh"})
            page.push_back(title(id, kPartitionNow + round * 10 + static_cast<int>(page.size())));
    page.push_back(visibility("fresh", kPartitionNow + 100, "private"));
    // The counter runs on from the setup, so only the difference around the sort counts. Three
    // scenes with ten changes may cost one read statement.
    const auto before = m_dao.documentReadStatements();
    // With no roster generation a private scene is hidden at once instead of deferred.
    const auto sorted = sort(page, std::nullopt);
    EXPECT_EQ(m_dao.documentReadStatements() - before, 1);
    // The pattern other, mine, fresh repeats three times. The fresh titles are hidden although the
    // change that makes the scene private comes last in the page.
    const std::vector<std::string> expected = {"hidden", "visible", "hidden",  "hidden", "visible",
                                               "hidden", "hidden",  "visible", "hidden", "hidden"};
    EXPECT_EQ(decisionsOf(sorted), expected);
}
