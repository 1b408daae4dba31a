/*
 * Runs the settings use cases one at a time against a FakeSettingsRepo and compares the settings
 * left behind. Each use case gets the same shared repo, so a test can seed a state, call the use
 * case through runTask and read the result from current(). The cases cover the lower limit of the
 * storage budget, the upkeep of the override list, and setters leaving other fields alone.
 */
#include "domain/features/settings/settings_use_cases.h"

#include "tests/fakes/fake_settings_repo.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

using Overrides = std::vector<std::pair<std::string, bool>>;

} // namespace

TEST(SettingsUseCases, TheStorageBudgetIsNeverBelowTwoGigabytes)
{
    auto settings = std::make_shared<FakeSettingsRepo>();
    SetStorageBudgetGbUseCase setBudget(settings);
    // Values under 2, zero and negatives included, are raised to 2 and the call still succeeds; 2
    // and 500 are stored as given.
    for (const auto &[gb, stored] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {0, 2}, {1, 2}, {-5, 2}, {2, 2}, {500, 500}}) {
        SCOPED_TRACE(gb);
        ASSERT_TRUE(runTask(setBudget.call(gb)).ok());
        EXPECT_EQ(settings->current().storageBudgetGb, stored);
    }
}

TEST(SettingsUseCases, AFeatureOverrideLastsOnlyWhileItDiffersFromTheDefault)
{
    struct Case
    {
        const char *what;
        Overrides before;
        AppFeature feature;
        bool enabled;
        Overrides after;
    };
    // The lists hold only deviations from the defaults: TacticsBoards is on by default, so
    // switching it on erases its key. A new key goes to the end, and an existing one is changed in
    // place.
    const Case cases[] = {
        {"off stores false", {}, AppFeature::TacticsBoards, false, {{"tacticsBoards", false}}},
        {"on again removes the key",
         {{"tacticsBoards", false}},
         AppFeature::TacticsBoards,
         true,
         {}},
        {"unknown keys are dropped",
         {{"oldFeature", true}, {"voiceChannels", true}},
         AppFeature::SessionStats,
         false,
         {{"voiceChannels", true}, {"sessionStats", false}}},
        {"a stored switch keeps its place",
         {{"playbackV2", false}, {"voiceChannels", true}},
         AppFeature::PlaybackV2,
         true,
         {{"playbackV2", true}, {"voiceChannels", true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new repo for each case keeps overrides from leaking into the next one.
        auto settings = std::make_shared<FakeSettingsRepo>();
        AppSettings start;
        start.featureOverrides = c.before;
        settings->settings.add(start);
        ASSERT_TRUE(runTask(SetFeatureEnabledUseCase(settings).call(c.feature, c.enabled)).ok());
        EXPECT_EQ(settings->current().featureOverrides, c.after);
    }
}

TEST(SettingsUseCases, EachSetterRewritesOnlyItsOwnField)
{
    auto settings = std::make_shared<FakeSettingsRepo>();
    AppSettings start;
    // This field and the override are set so that a setter writing back fresh default settings
    // would be noticed.
    start.authIdentifier = "kept";
    start.featureOverrides = {{"tacticsBoards", false}};
    settings->settings.add(start);

    ASSERT_TRUE(runTask(SetLanguageUseCase(settings).call(AppLanguage::En)).ok());
    ASSERT_TRUE(runTask(SetThemeUseCase(settings).call(ThemeMode::Light)).ok());
    ASSERT_TRUE(runTask(SetAutoDownloadUseCase(settings).call(true)).ok());
    ASSERT_TRUE(runTask(SetAllowPlaybackOnMobileDataUseCase(settings).call(false)).ok());
    ASSERT_TRUE(
        runTask(SetStorageFullPolicyUseCase(settings).call(StorageFullPolicy::EvictOldest)).ok());
    ASSERT_TRUE(runTask(ResetFeatureOverridesUseCase(settings).call()).ok());

    AppSettings expected = start;
    expected.language = AppLanguage::En;
    expected.themeMode = ThemeMode::Light;
    expected.autoDownload = true;
    expected.allowPlaybackOnMobileData = false;
    expected.storageFullPolicy = StorageFullPolicy::EvictOldest;
    expected.featureOverrides.clear();
    EXPECT_EQ(settings->current(), expected);
    // Six calls were made above, so one update per call is expected.
    EXPECT_EQ(settings->updates.size(), 6u);
    EXPECT_EQ(GetAuthIdentifierUseCase(settings).call(), "kept");
}
