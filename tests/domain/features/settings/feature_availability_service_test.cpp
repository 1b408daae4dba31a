/*
 * Checks how the overrides stored in AppSettings become on/off answers, a stream of changes and a
 * list of switchable features. The tests push settings states into a FakeSettingsRepo that the
 * service shares, then ask the service. One service instance is queried before and after a change,
 * so its answers have to follow the latest stored state.
 */
#include "domain/features/settings/feature_availability_service.h"

#include "domain/features/settings/settings_use_cases.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

AppSettings withOverrides(std::vector<std::pair<std::string, bool>> overrides)
{
    AppSettings settings;
    settings.featureOverrides = std::move(overrides);
    return settings;
}

} // namespace

TEST(FeatureAvailabilityService, TheUsersOverridesSwitchFeaturesOnUntilTheyAreReset)
{
    auto settings = std::make_shared<FakeSettingsRepo>();
    settings->settings.add(withOverrides({{"voiceChannels", true}, {"playbackV2", true}}));
    FeatureAvailabilityServiceImpl service(settings);
    EXPECT_TRUE(service.isAvailable(AppFeature::VoiceChannels));
    EXPECT_TRUE(service.isAvailable(AppFeature::PlaybackV2));

    ASSERT_TRUE(runTask(ResetFeatureOverridesUseCase(settings).call()).ok());
    // With the overrides gone the defaults answer: these three features are on, while the two that
    // were overridden above fall back to off.
    EXPECT_TRUE(service.isAvailable(AppFeature::SessionStats));
    EXPECT_TRUE(service.isAvailable(AppFeature::TacticsBoards));
    EXPECT_TRUE(service.isAvailable(AppFeature::ExternalPresentation));
    EXPECT_FALSE(service.isAvailable(AppFeature::VoiceChannels));
    EXPECT_FALSE(service.isAvailable(AppFeature::PlaybackV2));
}

TEST(FeatureAvailabilityService, WatchAvailableRepeatsOnlyChanges)
{
    auto settings = std::make_shared<FakeSettingsRepo>();
    FeatureAvailabilityServiceImpl service(settings);
    std::vector<bool> seen;
    auto subscription =
        service.watchAvailable(AppFeature::TacticsBoards).listen([&](bool available) {
            seen.push_back(available);
        });
    AppSettings other;
    other.debugEnabled = true;
    settings->settings.add(other);
    // Five states give three values: the default true, no repeat for the debug flag, false here,
    // no repeat when only sessionStats changes, then true again once the overrides are gone.
    settings->settings.add(withOverrides({{"tacticsBoards", false}}));
    settings->settings.add(withOverrides({{"tacticsBoards", false}, {"sessionStats", false}}));
    settings->settings.add(AppSettings{});
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

TEST(FeatureAvailabilityService, ListsTheSwitchableFeaturesEvenWhileSwitchedOff)
{
    auto settings = std::make_shared<FakeSettingsRepo>();
    settings->settings.add(withOverrides({{"tacticsBoards", false}}));
    FeatureAvailabilityServiceImpl service(settings);
    std::vector<AppFeature> listed;
    for (const auto &definition : service.toggleableFeatures())
        listed.push_back(definition.feature);
    // The comparison fixes the order as well as the content. PlaybackV2 is not in the list
    // although an override can switch it, and TacticsBoards stays listed while it is off.
    EXPECT_EQ(listed, (std::vector<AppFeature>{AppFeature::SessionStats, AppFeature::TacticsBoards,
                                               AppFeature::ExternalPresentation,
                                               AppFeature::VoiceChannels}));
}
