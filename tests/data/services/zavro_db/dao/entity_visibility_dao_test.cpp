/*
 * Checks how EntityVisibilityDao keeps a visibility decision per entity and a connect record per
 * recorder, using a temporary SQLite file for each test. Writes run to completion through runTask
 * and are read back by id, by id list or through the live query. Times are small offsets from one
 * fixed base, so a test can tell which write a stored time came from.
 */
#include "data/services/zavro_db/dao/entity_visibility_dao.h"

#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::runTask;

namespace {

DbDateTime at(int seconds)
{
    return DbDateTime::utc(DbInstant{std::chrono::seconds{1709287200 + seconds}});
}

class EntityVisibilityDaoTest : public testing::Test
{
protected:
    // A database error is reported as a failure before it becomes nullopt, so expecting no row
    // cannot pass silently on a broken read.
    std::optional<DbEntityVisibility> find(const std::string &id)
    {
        auto row = runTask(m_dao.findById(id));
        EXPECT_TRUE(row.ok());
        return row.ok() ? row.value() : std::nullopt;
    }

    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    EntityVisibilityDao m_dao{m_db};
};

} // namespace

TEST_F(EntityVisibilityDaoTest, MarkVisibleIfAbsentLeavesAnExistingDecisionAlone)
{
    ASSERT_TRUE(runTask(m_dao.upsert("e1", "hidden", "Team", std::string("box1"), at(0))).ok());
    // The row keeps hidden and its decision time at(0), although this call brings a later time and
    // another name. A first sighting must not undo a choice already made.
    ASSERT_TRUE(runTask(m_dao.markVisibleIfAbsent("e1", "Other", at(5))).ok());
    const auto row = find("e1");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isHidden());
    EXPECT_EQ(row->decidedAt, at(0));

    // An upsert, by contrast, replaces the first-seen facts as well: the time moves from at(0) to
    // at(9) and the recorder id is cleared.
    ASSERT_TRUE(runTask(m_dao.upsert("e1", "visible", "Team", std::nullopt, at(9))).ok());
    const auto replaced = find("e1");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->firstSeenAt, at(9));
    EXPECT_EQ(replaced->firstSeenViaRecorderId, std::nullopt);

    // Updating an unknown id succeeds but creates no row.
    EXPECT_TRUE(runTask(m_dao.updateStatus("none", "hidden", at(1))).ok());
    EXPECT_FALSE(find("none"));
}

TEST_F(EntityVisibilityDaoTest, ListsOfIdsAreBoundAndEmptyListsTouchNothing)
{
    EXPECT_TRUE(runTask(m_dao.findByIds({})).value().empty());
    EXPECT_TRUE(runTask(m_dao.deleteByIds({})).ok());
    std::vector<std::string> many;
    for (int i = 0; i < 1200; ++i) {
        many.push_back("e" + std::to_string(i));
        // Rows are made for i = 0, 400 and 800 only, so three of the 1200 ids exist, spread over
        // the list. A lookup that handled just its first part would miss some of them.
        if (i % 400 == 0) {
            ASSERT_TRUE(runTask(m_dao.markVisibleIfAbsent(many.back(), "", at(0))).ok());
        }
    }
    // Bound as a value, this is merely an id that no row has, and the count stays 3. Pasted into
    // the SQL text it would change the query.
    many.push_back("x') OR 1=1 --");
    EXPECT_EQ(runTask(m_dao.findByIds(many)).value().size(), 3u);
    ASSERT_TRUE(runTask(m_dao.deleteByIds(many)).ok());
    EXPECT_TRUE(runTask(m_dao.findByIds(many)).value().empty());
}

TEST_F(EntityVisibilityDaoTest, WatchVisibleDropsHiddenAndUnknownWords)
{
    ASSERT_TRUE(runTask(m_dao.upsert("v", "visible", "", std::nullopt, at(0))).ok());
    ASSERT_TRUE(runTask(m_dao.upsert("h", "hidden", "", std::nullopt, at(0))).ok());
    // A status that is neither word is not hidden according to isHidden(), yet the live query
    // leaves it out. The two are not opposites: watchVisible asks for the word visible itself.
    ASSERT_TRUE(runTask(m_dao.upsert("odd", "maybe", "", std::nullopt, at(0))).ok());
    EXPECT_FALSE(find("odd")->isHidden());
    // The optional separates no delivery so far from a delivered empty list. It is declared before
    // the subscription, so it outlives the callback that writes to it.
    std::optional<std::vector<DbEntityVisibility>> seen;
    auto subscription = m_dao.watchVisible().listen(
        [&](const std::vector<DbEntityVisibility> &rows) { seen = rows; });
    ASSERT_TRUE(test::runUntil([&] { return seen.has_value(); }));
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_EQ(seen->front().entityId, "v");
}

TEST_F(EntityVisibilityDaoTest, AReconnectKeepsTheFirstConnectAndReplacesNameAndEntities)
{
    auto first = runTask(m_dao.recordRecorderConnect("Box", {"e1", "e2"}, at(0), "box1"));
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(first.value());
    // The result is true for the first connect of a box and false from then on. The empty id list
    // replaces e1 and e2 rather than being merged with them.
    auto again = runTask(m_dao.recordRecorderConnect("Box 2", {}, at(10), "box1"));
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value());
    const auto row = runTask(m_dao.findRecorder("box1"));
    ASSERT_TRUE(row.ok() && row.value());
    EXPECT_EQ(row.value()->firstConnectedAt, at(0));
    EXPECT_EQ(row.value()->lastConnectedAt, at(10));
    EXPECT_EQ(row.value()->displayName, "Box 2");
    EXPECT_EQ(row.value()->lastSeenEntityIdsJson, "[]");
}

TEST_F(EntityVisibilityDaoTest, OverlappingFirstConnectsBothSucceedAndOneSeesANewBox)
{
    auto one = m_dao.recordRecorderConnect("Box", {"e1"}, at(0), "box1");
    auto two = m_dao.recordRecorderConnect("Box", {"e1"}, at(1), "box1");
    const auto a = runTask(std::move(one));
    const auto b = runTask(std::move(two));
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    // Exactly one of the two calls may report a new box. The check does not say which, so it does
    // not depend on the order in which they run.
    EXPECT_NE(a.value(), b.value());
    EXPECT_EQ(runTask(m_dao.findRecorder("box1")).value()->lastSeenEntityIdsJson, R"(["e1"])");
}

TEST_F(EntityVisibilityDaoTest, WipeAllEmptiesBothTables)
{
    ASSERT_TRUE(runTask(m_dao.markVisibleIfAbsent("e1", "", at(0))).ok());
    ASSERT_TRUE(runTask(m_dao.recordRecorderConnect("Box", {}, at(0), "box1")).ok());
    ASSERT_TRUE(runTask(m_dao.wipeAll()).ok());
    EXPECT_FALSE(find("e1"));
    EXPECT_FALSE(runTask(m_dao.findRecorder("box1")).value().has_value());
}
