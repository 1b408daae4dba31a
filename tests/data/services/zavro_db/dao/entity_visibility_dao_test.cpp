#include "data/services/zavro_db/dao/entity_visibility_dao.h"

#include "data/services/zavro_db/dao/virtual_entity_dao.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"

using namespace zavro;
using zavro::test::runTask;

namespace {

DbDateTime at(std::int64_t seconds)
{
    return DbDateTime::utc(DbInstant{std::chrono::seconds{seconds}});
}

using EntityVisibilityDaoTest = test::DaoTestDb;

TEST_F(EntityVisibilityDaoTest, OverlappingEnsureCallsInsertTheInboxOnce)
{
    VirtualEntityDao dao(*m_db);
    auto first = dao.ensure();
    auto second = dao.ensure();
    EXPECT_TRUE(runTask(std::move(first)).ok());
    EXPECT_TRUE(runTask(std::move(second)).ok());
    const auto created = rows("SELECT * FROM virtual_entities_v1");
    ASSERT_EQ(created.size(), 1u);
    const auto entity = DbVirtualEntity::fromRow(created[0]).value();
    EXPECT_EQ(entity.id, "entity_inbox_local");
    EXPECT_EQ(entity.kind, "inbox");
    EXPECT_EQ(entity.displayName, "Geteilt mit mir");
    ASSERT_TRUE(runTask(dao.ensure()).ok());
    EXPECT_EQ(DbVirtualEntity::fromRow(rows("SELECT * FROM virtual_entities_v1")[0])->createdAt,
              entity.createdAt);
}

TEST_F(EntityVisibilityDaoTest, MarkingVisibleNeverOverridesADecisionWhileABoxAnswerDoes)
{
    EntityVisibilityDao dao(*m_db);
    ASSERT_TRUE(runTask(dao.upsert("e1", "hidden", "Team", std::nullopt, at(10))).ok());
    ASSERT_TRUE(runTask(dao.markVisibleIfAbsent("e1", "Team", at(20))).ok());
    EXPECT_EQ(runTask(dao.findById("e1")).value()->status, "hidden");

    ASSERT_TRUE(runTask(dao.markVisibleIfAbsent("e2", "", at(20))).ok());
    ASSERT_TRUE(runTask(dao.upsert("e2", "hidden", "B", std::string("rec_1"), at(30))).ok());
    const auto e2 = runTask(dao.findById("e2")).value().value();
    EXPECT_EQ(e2.status, "hidden");
    EXPECT_EQ(e2.firstSeenViaRecorderId, std::optional<std::string>("rec_1"));
    EXPECT_EQ(e2.decidedAt, at(30));

    ASSERT_TRUE(runTask(dao.updateStatus("e2", "visible", at(40))).ok());
    EXPECT_EQ(runTask(dao.findById("e2")).value()->decidedAt, at(40));
}

TEST_F(EntityVisibilityDaoTest, IdListsLongerThanTheVariableLimitAreChunked)
{
    EntityVisibilityDao dao(*m_db);
    std::vector<std::string> ids;
    for (int i = 0; i < 1200; ++i)
        ids.push_back("e" + std::to_string(i));
    for (const auto &id : {"e0", "e999", "e1199"})
        ASSERT_TRUE(runTask(dao.markVisibleIfAbsent(id, "", at(1))).ok());
    EXPECT_EQ(runTask(dao.findByIds(ids)).value().size(), 3u);
    EXPECT_TRUE(runTask(dao.findByIds({})).value().empty());
    ASSERT_TRUE(runTask(dao.deleteByIds(ids)).ok());
    EXPECT_TRUE(rows("SELECT * FROM entity_visibility_v1").empty());
}

TEST_F(EntityVisibilityDaoTest, OnlyExactlyVisibleRowsAreWatchedAsVisibleAndWipeEmptiesBoth)
{
    EntityVisibilityDao dao(*m_db);
    ASSERT_TRUE(runTask(dao.upsert("a", "visible", "", std::nullopt, at(1))).ok());
    ASSERT_TRUE(runTask(dao.upsert("b", "VISIBLE", "", std::nullopt, at(1))).ok());
    ASSERT_TRUE(runTask(m_db->customStatement(
                            "INSERT INTO known_recorders_v1 (recorder_id, display_name, "
                            "first_connected_at, last_connected_at, last_seen_entity_ids_json) "
                            "VALUES ('r', 'Box', '2024-01-01T00:00:00Z', "
                            "'2024-01-01T00:00:00Z', '[]')"))
                    .ok());
    std::vector<std::vector<DbEntityVisibility>> seen;
    const auto subscription = dao.watchVisible().listen(
        [&](const std::vector<DbEntityVisibility> &rows) { seen.push_back(rows); });
    ASSERT_TRUE(test::runUntil([&] { return seen.size() == 1; }));
    ASSERT_EQ(seen[0].size(), 1u);
    EXPECT_EQ(seen[0][0].entityId, "a");

    ASSERT_TRUE(runTask(dao.wipeAll()).ok());
    ASSERT_TRUE(test::runUntil([&] { return seen.back().empty(); }));
    EXPECT_TRUE(rows("SELECT * FROM known_recorders_v1").empty());
}

} // namespace
