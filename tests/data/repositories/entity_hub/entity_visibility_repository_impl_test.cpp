#include "data/repositories/entity_hub/entity_visibility_repository_impl.h"

#include "data/services/zavro_db/dao/entity_visibility_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

TEST(EntityVisibilityRepositoryImpl, TheCloudNeverOverridesADecisionAndThePersonalEntityStaysOut)
{
    QTemporaryDir dir;
    ZavroDb db{dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    EntityVisibilityDao dao(db);
    EntityVisibilityRepositoryImpl repo(dao, [] { return std::optional<std::string>("personal"); });
    const auto at = DbDateTime::utc(
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
    ASSERT_TRUE(runTask(dao.upsert("hidden_team", "hidden", "H", std::nullopt, at)));

    for (const auto *id : {"hidden_team", "team", "personal"})
        ASSERT_TRUE(runTask(repo.markVisibleFromDizuvorare("name", id)));
    EXPECT_EQ(runTask(dao.findById("hidden_team")).value()->status, "hidden");
    EXPECT_EQ(runTask(repo.filterUndecided({"team", "fresh", "hidden_team", "other"})).value(),
              (std::vector<std::string>{"fresh", "other"}));

    std::set<std::string> shown, all;
    auto a = repo.watchVisibleEntityIds().listen([&](const auto &ids) { shown = ids; });
    auto b = repo.watchVisibleEntityIdsUnfiltered().listen([&](const auto &ids) { all = ids; });
    ASSERT_TRUE(runUntil([&] { return all.size() == 2; }));
    EXPECT_EQ(shown, std::set<std::string>{"team"});
    EXPECT_EQ(all, (std::set<std::string>{"personal", "team"}));

    ASSERT_TRUE(runTask(repo.removeEntries({"team"})));
    ASSERT_TRUE(runUntil([&] { return all.size() == 1; }));
    EXPECT_TRUE(shown.empty());
}

} // namespace
