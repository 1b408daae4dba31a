/*
 * Holds the in-memory store and the QSettings store to the same contract, then checks what applies
 * to the file-backed one: its texts survive in a file, and a directory that can't be created is
 * reported as a failure. Reads return directly, while writes and removals are coroutines driven by
 * runTask.
 */
#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/qsettings_key_value_store.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

using namespace zavro;
using zavro::test::runTask;

namespace {

std::filesystem::path pathOf(const QTemporaryDir &dir)
{
    return dir.path().toStdString();
}

} // namespace

TEST(KeyValueStore, BothStoresKeepTextsAndForgetRemovedKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = QSettingsKeyValueStore::open(pathOf(dir) / "support");
    ASSERT_TRUE(settings.ok()) << settings.failure().toString();
    const std::pair<const char *, std::shared_ptr<KeyValueStore>> stores[] = {
        {"in memory", std::make_shared<InMemoryKeyValueStore>()},
        {"QSettings", settings.value()},
    };
    // Commas, semicolons, equals signs, quotes, line breaks and non-ASCII letters all need care in
    // an INI file, so they must come back unchanged.
    const std::string tricky = "a, b = c; ünïcode\nnext line \"quoted\" #hash";
    for (const auto &[name, store] : stores) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store->getString("app_uuid").has_value());
        ASSERT_TRUE(runTask(store->setString("app_uuid", tricky)).ok());
        EXPECT_EQ(store->getString("app_uuid"), tricky);
        ASSERT_TRUE(runTask(store->setString("app_uuid", "")).ok());
        EXPECT_EQ(store->getString("app_uuid"), "");
        ASSERT_TRUE(runTask(store->remove("app_uuid")).ok());
        EXPECT_FALSE(store->getString("app_uuid").has_value());
        // Removing a key that was not set counts as success.
        EXPECT_TRUE(runTask(store->remove("never_set")).ok());
    }
}

TEST(QSettingsKeyValueStore, WritesReachTheFileAndANewStoreReadsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // This handle ends with the inner scope, so the read below goes through a second store.
        auto store = QSettingsKeyValueStore::open(pathOf(dir)).value();
        ASSERT_TRUE(runTask(store->setString("node_id", "device_0123456789ab")).ok());
    }
    EXPECT_TRUE(std::filesystem::exists(pathOf(dir) / "preferences.ini"));
    auto reopened = QSettingsKeyValueStore::open(pathOf(dir)).value();
    EXPECT_EQ(reopened->getString("node_id"), "device_0123456789ab");
}

TEST(QSettingsKeyValueStore, ADirectoryThatCannotBeCreatedIsAFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary stream closes at the end of the statement and leaves a regular file, under
    // which no directory can be made.
    std::ofstream(pathOf(dir) / "file") << "in the way";
    const auto store = QSettingsKeyValueStore::open(pathOf(dir) / "file" / "support");
    ASSERT_FALSE(store.ok());
    EXPECT_EQ(store.failure().kind(), FailureKind::NotAvailable);
}
