/*
 * Checks the rules by which visibility decisions and known recorders are stored, filtered and
 * wiped, over a database file in a temporary directory. The tests act through the repository and
 * go to the DAO beneath it where they need a raw status word or want to see the stored row. The
 * fake account supplies the personal entity, which the repository filters out when it reads.
 * One-off calls are awaited with runTask, watched values with runUntil.
 */
#include "data/repositories/entity_hub/entity_visibility_repository_impl.h"

#include "data/services/zavro_db/dao/entity_visibility_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace zavro;
using namespace std::chrono_literals;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

// A whole number of milliseconds, so the cast to microseconds in at() loses nothing and stored
// times can be compared for equality.
const auto fixedNow = std::chrono::system_clock::time_point(1'765'880'000'000ms);

// Leaves the memberships empty: these tests use the session just for its personal entity.
ServerAuthSession sessionWithPersonal(std::string personal)
{
    ServerAuthSession session;
    session.token = "token";
    session.userId = "user";
    session.personalEntityId = std::move(personal);
    return session;
}

/// The repository over a real database at the current schema, its clock standing still.
class EntityVisibilityRepositoryImplTest : public ::testing::Test
{
protected:
    // fixedNow in the form the DAO takes and returns, for rows written or read without the
    // repository.
    DbDateTime at() const
    {
        return DbDateTime::utc(std::chrono::time_point_cast<std::chrono::microseconds>(fixedNow));
    }
    // Subscribes, waits for the first value and drops the subscription on return, so each call
    // reads the table afresh. A timeout fails the expectation and gives an empty list.
    std::vector<EntityVisibilityRecord> records()
    {
        std::optional<std::vector<EntityVisibilityRecord>> latest;
        auto sub = repo.watchAll().listen([&](const auto &value) { latest = value; });
        EXPECT_TRUE(runUntil([&] { return latest.has_value(); }));
        return latest.value_or(std::vector<EntityVisibilityRecord>{});
    }

    // Declared first and so destroyed last: the database is closed before its directory is
    // removed.
    QTemporaryDir dir;
    ZavroDb db{dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    EntityVisibilityDao dao{db};
    test::FakeAuthStateRepository auth;
    EntityVisibilityRepositoryImpl repo{dao, auth.watch(), [] { return fixedNow; }};
};

TEST_F(EntityVisibilityRepositoryImplTest,
       TheCloudNeverOverridesADecisionAndThePersonalEntityStaysOut)
{
    auth.setSession(sessionWithPersonal("personal"));
    // Written through the DAO, so a hidden row is there before the cloud's mark arrives.
    ASSERT_TRUE(runTask(dao.upsert("hidden_team", "hidden", "H", std::nullopt, at())));

    // The name comes before the id in this call. The hidden row stays as it is, "team" gets a
    // visible one, and "personal" gets one too, which the unfiltered watch shows below.
    for (const auto *id : {"hidden_team", "team", "personal"})
        ASSERT_TRUE(runTask(repo.markVisibleFromDizuvorare("name", id)));
    EXPECT_EQ(runTask(dao.findById("hidden_team")).value()->status, "hidden");
    // Keeps the ids without a row, in the order given: team and hidden_team drop out, fresh and
    // other remain.
    EXPECT_EQ(runTask(repo.filterUndecided({"team", "fresh", "hidden_team", "other"})).value(),
              (std::vector<std::string>{"fresh", "other"}));
    // Duplicates stay duplicates; a hidden row counts as a decision.
    EXPECT_EQ(runTask(repo.filterUndecided({"a", "hidden_team", "a"})).value(),
              (std::vector<std::string>{"a", "a"}));
    EXPECT_TRUE(runTask(repo.filterUndecided({})).value().empty());

    std::set<std::string> shown, all;
    // Both watches read the same rows; `shown` leaves out the personal entity and `all` keeps it.
    // The wait looks at `all`, and `shown` is expected to be up to date by then.
    auto a = repo.watchVisibleEntityIds().listen([&](const auto &ids) { shown = ids; });
    auto b = repo.watchVisibleEntityIdsUnfiltered().listen([&](const auto &ids) { all = ids; });
    ASSERT_TRUE(runUntil([&] { return all.size() == 2; }));
    EXPECT_EQ(shown, std::set<std::string>{"team"});
    EXPECT_EQ(all, (std::set<std::string>{"personal", "team"}));

    ASSERT_TRUE(runTask(repo.removeEntries({"team"})));
    ASSERT_TRUE(runUntil([&] { return all.size() == 1; }));
    EXPECT_TRUE(shown.empty());
}

TEST_F(EntityVisibilityRepositoryImplTest,
       ThePersonalEntityStaysFilteredAfterSignOutUntilAnotherArrives)
{
    // Marked before any session is set, so there is no personal entity to filter yet and all three
    // ids show.
    for (const auto *id : {"p1", "p2", "team"})
        ASSERT_TRUE(runTask(repo.markVisibleFromDizuvorare("", id)));
    std::set<std::string> shown;
    auto sub = repo.watchVisibleEntityIds().listen([&](const auto &ids) { shown = ids; });
    ASSERT_TRUE(runUntil([&] { return shown.size() == 3; }));

    // No wait follows: the new session has to change the watched set before setSession returns.
    auth.setSession(sessionWithPersonal("p1"));
    EXPECT_EQ(shown, (std::set<std::string>{"p2", "team"}));
    // Signing out leaves no personal entity to compare with, so the last known one has to go on
    // being filtered or p1 would appear as a team.
    auth.setSession(std::nullopt);
    EXPECT_EQ(shown, (std::set<std::string>{"p2", "team"}));
    std::vector<std::string> listed;
    // watchAll leaves out the same entity as the set of visible ids.
    for (const auto &record : records())
        listed.push_back(record.entityId);
    EXPECT_EQ(listed, (std::vector<std::string>{"p2", "team"}));

    // The new personal entity replaces the remembered one and isn't added to it: p2 disappears and
    // p1 comes back.
    auth.setSession(sessionWithPersonal("p2"));
    EXPECT_EQ(shown, (std::set<std::string>{"p1", "team"}));
}

TEST_F(EntityVisibilityRepositoryImplTest, DecisionsReplaceRowsAndStatusChangesOnlyExistingOnes)
{
    // An empty batch is a success and not an error.
    ASSERT_TRUE(runTask(repo.recordDecisions({})));
    // "a" comes twice and the later entry wins as a whole: the status becomes Hidden, the name A2,
    // and the recorder rec-1 is gone and not carried over.
    ASSERT_TRUE(runTask(repo.recordDecisions({
        {"a", EntityVisibilityStatus::Visible, "A", std::string("rec-1")},
        {"b", EntityVisibilityStatus::Hidden, "B", std::nullopt},
        {"a", EntityVisibilityStatus::Hidden, "A2", std::nullopt},
    })));
    ASSERT_TRUE(runTask(repo.setStatus("b", EntityVisibilityStatus::Visible)));
    // Succeeds although there is no such row, and must not create one; the last line of the test
    // looks for it.
    ASSERT_TRUE(runTask(repo.setStatus("nobody", EntityVisibilityStatus::Hidden)));

    // b changed its status and kept its name, so setStatus leaves the rest of the row alone.
    EXPECT_EQ(records(), (std::vector<EntityVisibilityRecord>{
                             {"a", EntityVisibilityStatus::Hidden, fixedNow, "A2", std::nullopt},
                             {"b", EntityVisibilityStatus::Visible, fixedNow, "B", std::nullopt},
                         }));
    EXPECT_FALSE(runTask(dao.findById("nobody")).value().has_value());
}

TEST_F(EntityVisibilityRepositoryImplTest, AnUnknownStatusWordReadsVisibleButIsNotInTheVisibleSet)
{
    // Goes through the DAO because the repository takes the enum and couldn't write a word outside
    // it.
    ASSERT_TRUE(runTask(dao.upsert("odd", "maybe", "O", std::nullopt, at())));
    ASSERT_TRUE(runTask(dao.upsert("team", "visible", "T", std::nullopt, at())));
    const auto listed = records();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].status, EntityVisibilityStatus::Visible);

    // The two reads differ for the same row: the record maps "maybe" to Visible, while the set
    // takes in just the row that says "visible". One can't be derived from the other.
    std::optional<std::set<std::string>> shown;
    auto sub = repo.watchVisibleEntityIds().listen([&](const auto &ids) { shown = ids; });
    ASSERT_TRUE(runUntil([&] { return shown.has_value(); }));
    EXPECT_EQ(*shown, std::set<std::string>{"team"});
}

TEST_F(EntityVisibilityRepositoryImplTest,
       ARecorderConnectKeepsItsFirstTimeAndReportsUndecidedTeams)
{
    // A hidden team counts as decided, so t1 is missing from the undecided ones reported next.
    ASSERT_TRUE(runTask(repo.recordDecisions({{"t1", EntityVisibilityStatus::Hidden, "", {}}})));
    const auto first = runTask(repo.recordRecorderConnect("rec-1", "Box A", {"t1", "t2", "t3"}));
    ASSERT_TRUE(first);
    // True marks the first connect of this recorder; the ids are those of its teams without a
    // decision.
    EXPECT_EQ(first.value(), (RecorderConnectResult{true, {"t2", "t3"}}));
    ASSERT_TRUE(runTask(repo.recordDecisions({{"t2", EntityVisibilityStatus::Visible, "", {}},
                                              {"t3", EntityVisibilityStatus::Visible, "", {}}})));

    // The same recorder id updates the existing row: the name becomes Box B and the list of teams
    // is replaced, not merged, so t1 is no longer in the JSON.
    const auto second = runTask(repo.recordRecorderConnect("rec-1", "Box B", {"t2", "t3"}));
    ASSERT_TRUE(second);
    EXPECT_EQ(second.value(), (RecorderConnectResult{false, {}}));
    const auto row = runTask(dao.findRecorder("rec-1")).value();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->displayName, "Box B");
    EXPECT_EQ(row->lastSeenEntityIdsJson, R"(["t2","t3"])");
    EXPECT_EQ(row->firstConnectedAt, at());

    std::optional<std::vector<KnownRecorder>> recorders;
    auto sub = repo.watchKnownRecorders().listen([&](const auto &value) { recorders = value; });
    ASSERT_TRUE(runUntil([&] { return recorders.has_value(); }));
    EXPECT_EQ(*recorders, (std::vector<KnownRecorder>{{"rec-1", "Box B"}}));
}

TEST_F(EntityVisibilityRepositoryImplTest, AWipeEmptiesBothTables)
{
    // One row in each table, so a wipe that reached just one of them would be noticed.
    ASSERT_TRUE(runTask(repo.recordDecisions({{"t1", EntityVisibilityStatus::Visible, "", {}}})));
    ASSERT_TRUE(runTask(repo.recordRecorderConnect("rec-1", "Box", {"t1"})));
    ASSERT_TRUE(runTask(repo.wipeLocalState()));
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(runTask(dao.findRecorder("rec-1")).value().has_value());
    // With its row gone, t1 counts as undecided again.
    EXPECT_EQ(runTask(repo.filterUndecided({"t1"})).value(), std::vector<std::string>{"t1"});
}

} // namespace
