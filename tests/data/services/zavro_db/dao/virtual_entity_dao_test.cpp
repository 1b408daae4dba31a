/*
 * Runs VirtualEntityDao::ensure against a real database file in a temporary directory and reads
 * the table back with plain SQL, so the checks don't depend on the DAO's own reads. One test
 * covers overlapping and repeated calls, the other a row that already holds the inbox id.
 */
#include "data/services/zavro_db/dao/virtual_entity_dao.h"

#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::runTask;

namespace {

class VirtualEntityDaoTest : public testing::Test
{
protected:
    std::vector<DbVirtualEntity> rows()
    {
        std::function<Result<DbVirtualEntity>(const SqlRow &)> read = &DbVirtualEntity::fromRow;
        auto all =
            runTask(m_db.select<DbVirtualEntity>("SELECT * FROM virtual_entities_v1", {}, read));
        // ASSERT macros need a void function, so this only records the failure; the empty list
        // then fails the caller's size check.
        EXPECT_TRUE(all.ok());
        return all.ok() ? all.value() : std::vector<DbVirtualEntity>{};
    }

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the database goes before the directory that holds
    // its file.
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    VirtualEntityDao m_dao{m_db};
};

} // namespace

TEST_F(VirtualEntityDaoTest, OverlappingEnsuresBothSucceedAndKeepTheFirstRow)
{
    // Both calls are made before either result is awaited, so the second can't rely on the first
    // being finished.
    auto first = m_dao.ensure();
    auto second = m_dao.ensure();
    EXPECT_TRUE(runTask(std::move(first)).ok());
    EXPECT_TRUE(runTask(std::move(second)).ok());
    const auto once = rows();
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].id, "entity_inbox_local");
    EXPECT_EQ(once[0].kind, "inbox");
    EXPECT_EQ(once[0].displayName, "Geteilt mit mir");
    EXPECT_TRUE(once[0].createdAt.isUtc());
    ASSERT_TRUE(runTask(m_dao.ensure()).ok());
    EXPECT_EQ(rows(), once);
}

TEST_F(VirtualEntityDaoTest, AnExistingInboxRowIsLeftUnchanged)
{
    // Same id as the inbox row but another kind and name, so an overwrite would show in the checks
    // below.
    const std::string insert =
        "INSERT INTO virtual_entities_v1 VALUES "
        "('entity_inbox_local', 'custom', 'Mine', '2024-01-01T00:00:00.000Z')";
    ASSERT_TRUE(runTask(m_db.customStatement(insert)).ok());
    ASSERT_TRUE(runTask(m_dao.ensure()).ok());
    const auto all = rows();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].kind, "custom");
    EXPECT_EQ(all[0].displayName, "Mine");
}
