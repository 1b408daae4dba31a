/*
 * Checks the user setting record against a real database file and in its printed form. Values go
 * in through the companion and an upsert on the key column, and come back through fromRow. The
 * printing test needs no database.
 */
#include "data/services/zavro_db/user_setting_record.h"

#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::runTask;

namespace {

// Both fields are set, so value() relies on toColumns succeeding.
ColumnValues setting(const std::string &key, const std::string &value)
{
    UserSettingTableCompanion record;
    record.key = key;
    record.value = value;
    return record.toColumns().value();
}

} // namespace

TEST(UserSettingRecord, WritingAKeyTwiceKeepsOneRowAndAMissingKeyReadsAsNone)
{
    QTemporaryDir dir;
    ZavroDb db(dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration());
    // The column that decides whether a row already exists: the second upsert of "k" meets the
    // first row and changes its value from 1 to 2.
    const std::vector<std::string_view> key{"key"};
    ASSERT_TRUE(runTask(db.upsert(userSettingTableDescription(), setting("k", "1"), key)).ok());
    ASSERT_TRUE(runTask(db.upsert(userSettingTableDescription(), setting("k", "2"), key)).ok());
    std::function<Result<DbUserSetting>(const SqlRow &)> read = &DbUserSetting::fromRow;
    const auto rows = runTask(db.select<DbUserSetting>("SELECT * FROM user_settings", {}, read));
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows.value(), (std::vector<DbUserSetting>{{"k", "2"}}));
    // No matching row is a success with an empty list, not a failure.
    const auto missing = runTask(
        db.select<DbUserSetting>("SELECT * FROM user_settings WHERE key = ?", {"never"}, read));
    EXPECT_TRUE(missing.value().empty());
}

TEST(UserSettingRecord, SecretFamiliesPrintMasked)
{
    struct Case
    {
        const char *key;
        bool masked;
    };
    // The last key shows that masking is chosen by key and does not hide ordinary settings.
    for (const Case c : {Case{"recorder_token_box", true}, Case{"share_signing_key_org", true},
                         Case{"recorder_last_url_v1", false}}) {
        const DbUserSetting row{c.key, "s3cret"};
        // The text is searched for the value, so the check works both ways: a masked row must not
        // contain it and a plain row must.
        EXPECT_EQ(row.toString().find("s3cret") == std::string::npos, c.masked) << c.key;
    }
}
