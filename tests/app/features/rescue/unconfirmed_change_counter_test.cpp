/*
 * Checks how many of this device's changes UnconfirmedChangeCounter reports as not confirmed by
 * the server. Rows are written through short-lived ZavroDb objects on a temporary file, and the
 * counter then opens the same path by itself. A missing file counts as zero, while an unreadable
 * one has to be a failure.
 */
#include "app/features/rescue/unconfirmed_change_counter.h"

#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using namespace zavro;
using namespace zavro::test;

namespace {

// stamp(1700000000002, "device_a") gives 1700000000002:000000:device_a. With times of equal
// length, the text order is the time order.
std::string stamp(std::int64_t millis, const std::string &node)
{
    return std::to_string(millis) + ":000000:" + node;
}

class UnconfirmedChangeCounterTest : public testing::Test
{
protected:
    std::string path() const { return m_dir.filePath("zavro_db.sqlite").toStdString(); }

    // The time also forms the document id, so changes with different times belong to different
    // documents. Without `org` the column is stored as NULL.
    void change(const std::string &node, std::int64_t millis, std::optional<std::string> org)
    {
        exec("INSERT INTO change_log (hlc, node_id, document_id, document_type, operation, org_id) "
             "VALUES (?, ?, ?, 'scene', '{}', ?)",
             {stamp(millis, node), node, "doc_" + std::to_string(millis),
              org ? SqlValue(*org) : SqlValue(SqlNull{})});
    }
    void exec(std::string sql, SqlArgs args = {})
    {
        // Creates the file and its schema on first use, and is gone before the counter runs.
        ZavroDb db(path(), appSchemaMigration());
        ASSERT_TRUE(runTask(db.customStatement(std::move(sql), std::move(args))).ok());
    }
    Result<std::int64_t> count() { return runTask(UnconfirmedChangeCounter(path()).count()); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(UnconfirmedChangeCounterTest, NoDatabaseLosesNothing)
{
    const auto counted = count();
    ASSERT_TRUE(counted.ok());
    EXPECT_EQ(counted.value(), 0);
    // Counting must not create the database it looks for.
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(UnconfirmedChangeCounterTest, CountsOwnChangesPastTheirOrganisationsConfirmedFrontier)
{
    // Names device_a as this device, which is what leaves out the device_b row below.
    exec("INSERT INTO hlc_state (node_id, last_hlc) VALUES ('device_a', ?)",
         {stamp(1700000000009, "device_a")});
    // The vector reads {"device_a":"1700000000002:000000:device_a"} and belongs to org_1 alone.
    exec("INSERT INTO sync_peers (peer_id, version_vector) VALUES "
         "('dizuvorare_confirmed:org_1', ?)",
         {std::string(R"({"device_a":")") + stamp(1700000000002, "device_a") + "\"}"});
    change("device_a", 1700000000001, "org_1"); // confirmed
    change("device_a", 1700000000002, "org_1"); // confirmed: at the frontier
    change("device_a", 1700000000003, "org_1"); // past it
    change("device_a", 1700000000004, "org_2"); // org_2 has no frontier
    change("device_a", 1700000000005, "org_2");
    change("device_a", 1700000000006, std::nullopt); // never sent to any organisation
    change("device_b", 1700000000007, "org_2");      // another device's change
    const auto counted = count();
    ASSERT_TRUE(counted.ok()) << counted.failure().message().value_or("");
    // The changes ending in 3, 4, 5 and 6 remain: one past the frontier, two for org_2 and one
    // without an organisation.
    EXPECT_EQ(counted.value(), 4);
}

TEST_F(UnconfirmedChangeCounterTest, AnUnreadableDatabaseIsAFailureNotZero)
{
    // 4096 letters carry no SQLite header, so the file exists but cannot be read as a database.
    std::ofstream(path(), std::ios::binary) << std::string(4096, 'z');
    EXPECT_FALSE(count().ok());
}
