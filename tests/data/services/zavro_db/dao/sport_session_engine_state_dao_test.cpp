/*
 * Checks three DAOs through the database that the shared fixture supplies. The engine state tests
 * write a session's row by two routes, one carrying the full inputs and one a pushed state, and
 * read it back to see which columns an equal, older or newer version may change. The last test
 * takes the spec cache and the drafts through writing, reading and removal. DAO calls return
 * tasks, which runTask turns into results.
 */
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"

#include "data/services/zavro_db/dao/sport_mode_spec_cache_dao.h"
#include "data/services/zavro_db/dao/tactics_board_draft_dao.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"

using namespace zavro;
using zavro::test::runTask;

namespace {

using SportSessionEngineStateDaoTest = test::DaoTestDb;

TEST_F(SportSessionEngineStateDaoTest, APushedStateReplacesOnlyAnOlderVersion)
{
    SportSessionEngineStateDao dao(*m_db);
    ASSERT_TRUE(
        runTask(dao.upsertInputs("s1", 5, "live", "{\"v\":5}", "[1]", "{\"spec\":1}")).ok());
    ASSERT_TRUE(runTask(dao.upsertManifest("s1", "{\"m\":1}")).ok());

    // Version 5 meets the stored 5, and equal is not newer, so the call succeeds yet leaves status
    // and state as they were.
    ASSERT_TRUE(runTask(dao.upsertIfNewer("s1", 5, "ended", "{\"v\":\"same\"}")).ok());
    auto row = runTask(dao.findBySession("s1")).value().value();
    EXPECT_EQ(row.engineStatus, "live");
    EXPECT_EQ(row.engineStateJson, "{\"v\":5}");

    // Version 6 is above 5 and replaces version, status and state together. The push carries no
    // parties, spec or manifest, so those columns must survive from the earlier calls.
    ASSERT_TRUE(runTask(dao.upsertIfNewer("s1", 6, "ended", "{\"v\":6}")).ok());
    row = runTask(dao.findBySession("s1")).value().value();
    EXPECT_EQ(row.engineStateVersion, 6);
    EXPECT_EQ(row.engineStatus, "ended");
    EXPECT_EQ(row.partiesJson, std::optional<std::string>("[1]"));
    EXPECT_EQ(row.sportModeSpecJson, std::optional<std::string>("{\"spec\":1}"));
    EXPECT_EQ(row.uiManifestJson, std::optional<std::string>("{\"m\":1}"));
    EXPECT_FALSE(row.updatedAt.isUtc());
}

TEST_F(SportSessionEngineStateDaoTest, OlderInputsUpdateOnlyPartiesAndDefinition)
{
    SportSessionEngineStateDao dao(*m_db);
    ASSERT_TRUE(runTask(dao.upsertInputs("s1", 4, "live", "{\"v\":4}", "[1]", "{}")).ok());
    // Version 3 is below the stored 4, so version, status and state stay, while parties and
    // definition are still taken from this later call.
    ASSERT_TRUE(runTask(dao.upsertInputs("s1", 3, "old", "{\"v\":3}", "[2]", "{\"b\":2}")).ok());
    auto row = runTask(dao.findBySession("s1")).value().value();
    EXPECT_EQ(row.engineStateVersion, 4);
    EXPECT_EQ(row.engineStatus, "live");
    EXPECT_EQ(row.engineStateJson, "{\"v\":4}");
    EXPECT_EQ(row.partiesJson, std::optional<std::string>("[2]"));
    EXPECT_EQ(row.sportModeSpecJson, std::optional<std::string>("{\"b\":2}"));
}

TEST_F(SportSessionEngineStateDaoTest, UpdatesOfASessionWithoutARowWriteNothing)
{
    SportSessionEngineStateDao dao(*m_db);
    // Both calls report success with no row to change, and neither may create one, since neither
    // is given an engine state to put in it.
    ASSERT_TRUE(runTask(dao.upsertManifest("none", "{}")).ok());
    ASSERT_TRUE(runTask(dao.updateParties("none", "[]")).ok());
    EXPECT_EQ(runTask(dao.findBySession("none")).value(), std::nullopt);
}

TEST_F(SportSessionEngineStateDaoTest, OverlappingPushesKeepTheHighestVersion)
{
    SportSessionEngineStateDao dao(*m_db);
    // Both tasks are created before either is run to its end; 6 must not overwrite 7.
    auto seven = dao.upsertIfNewer("s1", 7, "seven", "{}");
    auto six = dao.upsertIfNewer("s1", 6, "six", "{}");
    EXPECT_TRUE(runTask(std::move(seven)).ok());
    EXPECT_TRUE(runTask(std::move(six)).ok());
    EXPECT_EQ(runTask(dao.findBySession("s1")).value()->engineStatus, "seven");
}

TEST_F(SportSessionEngineStateDaoTest, SpecCacheAndDraftsRoundTrip)
{
    SportModeSpecCacheDao specs(*m_db);
    EXPECT_EQ(runTask(specs.find("handball")).value(), std::nullopt);
    ASSERT_TRUE(runTask(specs.upsert("handball", "{\"a\":1}")).ok());
    ASSERT_TRUE(runTask(specs.upsert("handball", "{\"a\":2}")).ok());
    EXPECT_EQ(runTask(specs.find("handball")).value(), std::optional<std::string>("{\"a\":2}"));

    TacticsBoardDraftDao drafts(*m_db);
    const auto at = DbDateTime::utc(DbInstant{std::chrono::seconds{100}});
    ASSERT_TRUE(runTask(drafts.upsert("b1", "[]", at)).ok());
    ASSERT_TRUE(runTask(drafts.upsert("b2", "[{}]", at)).ok());
    EXPECT_EQ(runTask(drafts.get("b1")).value()->layoutJson, "[]");
    ASSERT_TRUE(runTask(drafts.clear("b1")).ok());
    EXPECT_EQ(runTask(drafts.get("b1")).value(), std::nullopt);
    // The wipe is checked on b2, because b1 is already gone through clear.
    ASSERT_TRUE(runTask(drafts.wipeLocalState()).ok());
    EXPECT_EQ(runTask(drafts.get("b2")).value(), std::nullopt);
}

} // namespace
