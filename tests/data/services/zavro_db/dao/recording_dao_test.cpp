/*
 * Tests how RecordingDao stores recordings as JSON text and gives them back, on a fresh SQLite
 * file per test. The value is encoded once more on writing and decoded on reading, so the raw
 * column and the DAO's answer differ. Writes come in batches that succeed or fail as a whole, with
 * the uuid deciding which row is replaced or deleted.
 */
#include "data/services/zavro_db/dao/recording_dao.h"

#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::runTask;

namespace {

class RecordingDaoTest : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    RecordingDao m_dao{m_db};
};

} // namespace

TEST_F(RecordingDaoTest, TheValueIsEncodedTwiceAndASecondSaveReplacesIt)
{
    const std::string first = R"({"uuid":"r1","name":"Match"})";
    // The name contains escaped quotes, so a layer of encoding that was lost or applied twice
    // would break or change the text.
    const std::string second = R"({"uuid":"r1","name":"Match \"final\""})";
    ASSERT_TRUE(
        runTask(m_dao.upsertAll({RecordingTableCompanion::insert("e1", "s1", "r1", first)})).ok());
    ASSERT_TRUE(runTask(m_dao.upsertAll({RecordingTableCompanion::insert("e1", "s1", "r1", second),
                                         RecordingTableCompanion::insert("e1", "s1", "r2", first)}))
                    .ok());
    const auto raw =
        runTask(m_db.customSelect("SELECT value FROM recording_table WHERE uuid = 'r1'"));
    ASSERT_TRUE(raw.ok());
    const auto stored = std::get<std::string>(raw.value().at(0).values().at(0));
    // The column holds a JSON string whose content is itself JSON. The text {"uuid":"r1"} would be
    // stored as "{\"uuid\":\"r1\"}", which is why it begins and ends with a quote.
    EXPECT_EQ(stored.front(), '"');
    EXPECT_EQ(stored.back(), '"');

    auto all = runTask(m_dao.getAll());
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.value().size(), 2u);
    for (const auto &row : all.value()) {
        // The records above name no recorder, so this value does not come from the test's
        // arguments.
        EXPECT_EQ(row.recorderId, "box");
        if (row.uuid == "r1") {
            // Comparing parsed values makes spacing irrelevant; what counts is that one decoding
            // gives back the content of the second save.
            EXPECT_EQ(nlohmann::ordered_json::parse(row.value),
                      nlohmann::ordered_json::parse(second));
        }
    }
}

TEST_F(RecordingDaoTest, AnIncompleteRecordWritesNothingOfItsBatch)
{
    RecordingTableCompanion incomplete;
    incomplete.uuid = std::string("r2");
    incomplete.value = std::string("{}");
    // The complete record stands first, so writing row by row without undoing would leave r1
    // behind. The empty table shows that the batch is all or nothing.
    EXPECT_FALSE(runTask(m_dao.upsertAll(
                             {RecordingTableCompanion::insert("e1", "s1", "r1", "{}"), incomplete}))
                     .ok());
    EXPECT_TRUE(runTask(m_dao.getAll()).value().empty());
    EXPECT_TRUE(runTask(m_dao.upsertAll({})).ok());
}

TEST_F(RecordingDaoTest, DeleteByUuidRemovesOnlyThatRow)
{
    ASSERT_TRUE(runTask(m_dao.upsertAll({RecordingTableCompanion::insert("e1", "s1", "r1", "{}"),
                                         RecordingTableCompanion::insert("e1", "s1", "r2", "{}")}))
                    .ok());
    ASSERT_TRUE(runTask(m_dao.deleteByUuid("r1")).ok());
    // Deleting an unknown uuid is a success, so callers need not look first.
    ASSERT_TRUE(runTask(m_dao.deleteByUuid("absent")).ok());
    const auto all = runTask(m_dao.getAll());
    ASSERT_EQ(all.value().size(), 1u);
    EXPECT_EQ(all.value()[0].uuid, "r2");
}
