#include "app/shared/settings/settings_repo_impl.h"

#include "core/platform/in_memory_key_value_store.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace zavro;
using namespace zavro::test;

namespace {

using Values = std::map<std::string, std::string>;

/// Lets a write that the load started, and did not await, reach the store.
void settingsSettle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

AppSettings english(ThemeMode theme)
{
    AppSettings settings;
    settings.language = AppLanguage::En;
    settings.themeMode = theme;
    return settings;
}

} // namespace

TEST(SettingsRepoImpl, LoadsOnceMigratesTheExperimentalSwitchAndWritesOnlyWhatChanged)
{
    AppSettings voice = english(ThemeMode::Light);
    voice.featureOverrides = {{"voiceChannels", true}};
    AppSettings tactics = english(ThemeMode::Light);
    tactics.featureOverrides = {{"tacticsBoards", false}};
    struct Case
    {
        const char *what;
        std::optional<std::string> stored;
        AppSettings loaded;
        /// What "settings" holds after the load; none: exactly what was stored.
        std::optional<std::string> writtenBack;
    };
    const Case cases[] = {
        {"fresh install", std::nullopt, AppSettings{}, std::nullopt},
        {"two keys", R"({"language":"en","theme_mode":"light"})", english(ThemeMode::Light),
         std::nullopt},
        {"snake-case switch",
         R"({"language":"en","theme_mode":"light","experimentalFeaturesEnabled":true})", voice,
         voice.toJsonText()},
        {"old switch name",
         R"({"language":"en","theme_mode":"light","experimental_features_enabled":true})", voice,
         voice.toJsonText()},
        {"switch off",
         R"({"language":"en","theme_mode":"light","experimental_features_enabled":false})",
         english(ThemeMode::Light), std::nullopt},
        {"overrides already there",
         R"({"language":"en","theme_mode":"light","experimentalFeaturesEnabled":true,)"
         R"("feature_overrides":{"tacticsBoards":false}})",
         tactics, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Values values;
        if (c.stored)
            values[SettingsRepoImpl::key] = *c.stored;
        auto store = std::make_shared<InMemoryKeyValueStore>(values);
        SettingsRepoImpl repo(store);
        settingsSettle();
        EXPECT_EQ(repo.current(), c.loaded);
        const auto now = store->getString(SettingsRepoImpl::key);
        EXPECT_EQ(now, c.writtenBack ? c.writtenBack : c.stored);
        // A migrated record is written without the old switch.
        if (c.writtenBack) {
            EXPECT_EQ(now->find("xperimental"), std::string::npos);
        }
    }
}

TEST(SettingsRepoImpl, AnUndecodableValueFallsBackAndIsKeptAsideAtTheFirstChange)
{
    const std::string corrupt = R"({"language":"klingon","theme_mode":"light"})";
    auto store = std::make_shared<InMemoryKeyValueStore>(Values{{SettingsRepoImpl::key, corrupt}});
    SettingsRepoImpl repo(store);
    settingsSettle();
    EXPECT_EQ(repo.current(), AppSettings{});
    // Nothing is written at load: the bad text stays where it was.
    EXPECT_EQ(store->values(), (Values{{SettingsRepoImpl::key, corrupt}}));

    AppSettings next;
    next.debugEnabled = true;
    ASSERT_TRUE(runTask(repo.updateSettings(next)).ok());
    EXPECT_EQ(store->values(), (Values{{SettingsRepoImpl::key, next.toJsonText()},
                                       {SettingsRepoImpl::unreadableBackupKey, corrupt}}));
}

TEST(SettingsRepoImpl, PublishesAChangeBeforeWritingAndKeepsItWhenTheWriteFails)
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    SettingsRepoImpl repo(store);
    std::vector<AppSettings> seen;
    auto subscription = repo.watch().listen([&](const AppSettings &s) { seen.push_back(s); });

    store->failWritesWith(Failure::diskNearFull("full"));
    AppSettings next = english(ThemeMode::System);
    auto writing = repo.updateSettings(next);
    // Published synchronously, before the write got anywhere.
    EXPECT_EQ(seen, (std::vector<AppSettings>{AppSettings{}, next}));
    const auto written = runTask(std::move(writing));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.failure().kind(), FailureKind::DiskNearFull);
    EXPECT_EQ(repo.current(), next);
    EXPECT_FALSE(store->getString(SettingsRepoImpl::key).has_value());
}
