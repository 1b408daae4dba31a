/*
 * Checks that replacing an entity's tagging focus swaps the whole list, gives its rows one time
 * and leaves other entities untouched, and that a watcher learns of the change. Stored rows are
 * read back through watchForEntity, so the tests see the effect of each write as a subscriber
 * would.
 */
#include "data/services/zavro_db/dao/tagging_focus_dao.h"

#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <set>

using namespace zavro;
using zavro::test::runTask;

namespace {

DbDateTime taggingFocusAt(int seconds)
{
    return DbDateTime::utc(DbInstant{std::chrono::seconds{1709287200 + seconds}});
}

class TaggingFocusDaoTest : public testing::Test
{
protected:
    std::set<std::string> focusOf(const std::string &entityId)
    {
        std::optional<std::vector<DbTaggingFocus>> seen;
        // The callback refers to seen, so the subscription is declared after it and destroyed
        // first. The wait ends with the first list delivered.
        auto subscription = m_dao.watchForEntity(entityId).listen(
            [&](const std::vector<DbTaggingFocus> &rows) { seen = rows; });
        EXPECT_TRUE(test::runUntil([&] { return seen.has_value(); }));
        std::set<std::string> uuids;
        for (const auto &row : seen.value_or(std::vector<DbTaggingFocus>{})) {
            uuids.insert(row.categoryUuid);
            m_times.insert(row.updatedAt.instant.time_since_epoch().count());
        }
        return uuids;
    }

    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    TaggingFocusDao m_dao{m_db};
    std::set<std::int64_t> m_times;
};

} // namespace

TEST_F(TaggingFocusDaoTest, AReplacementIsWholeStampedOnceAndLeavesOtherEntitiesAlone)
{
    ASSERT_TRUE(runTask(m_dao.replaceForEntity("team", {"a", "b"}, taggingFocusAt(0))).ok());
    ASSERT_TRUE(runTask(m_dao.replaceForEntity("other", {"a"}, taggingFocusAt(0))).ok());
    // c is given twice and must not make the call fail; a is dropped, b kept and c added.
    ASSERT_TRUE(runTask(m_dao.replaceForEntity("team", {"b", "c", "c"}, taggingFocusAt(5))).ok());
    m_times.clear();
    EXPECT_EQ(focusOf("team"), (std::set<std::string>{"b", "c"}));
    // b was already stored at offset 0, so a single time shows that it was stamped anew along with
    // c.
    EXPECT_EQ(m_times.size(), 1u);
    EXPECT_EQ(focusOf("other"), (std::set<std::string>{"a"}));

    ASSERT_TRUE(runTask(m_dao.replaceForEntity("team", {}, taggingFocusAt(6))).ok());
    EXPECT_TRUE(focusOf("team").empty());
    ASSERT_TRUE(runTask(m_dao.clearForEntity("other")).ok());
    EXPECT_TRUE(focusOf("other").empty());
}

TEST_F(TaggingFocusDaoTest, AWatcherSeesTheEmptyListOnceTheReplacementCommits)
{
    ASSERT_TRUE(runTask(m_dao.replaceForEntity("team", {"a"}, taggingFocusAt(0))).ok());
    std::vector<std::size_t> sizes;
    auto subscription = m_dao.watchForEntity("team").listen(
        [&](const std::vector<DbTaggingFocus> &rows) { sizes.push_back(rows.size()); });
    // The first list must arrive before the replacement starts, or the watcher could miss the size
    // of 1 and see only the empty list.
    ASSERT_TRUE(test::runUntil([&] { return sizes.size() == 1; }));
    ASSERT_TRUE(runTask(m_dao.replaceForEntity("team", {}, taggingFocusAt(1))).ok());
    ASSERT_TRUE(test::runUntil([&] { return sizes.size() == 2; }));
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 0}));
}
