/*
 * Checks how a feature's availability is decided and that the catalogue is consistent with itself.
 * The decision takes a definition, a kill switch and the user's optional choice, and returns
 * either availability or the reason that ruled it out. Where several reasons hold at once, the
 * tests fix which one is reported.
 */
#include "domain/features/feature_gating/app_feature_catalog.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

FeatureAvailability unavailable(FeatureUnavailableReason reason)
{
    return FeatureAvailability::unavailable(reason);
}

} // namespace

TEST(AppFeatureCatalog, DecidesAvailabilityByStageKillSwitchPlatformThenTheUsersChoice)
{
    using R = FeatureUnavailableReason;
    struct Case
    {
        AppFeature feature;
        bool killSwitch;
        std::optional<bool> userOverride;
        FeatureAvailability expected;
    };
    // A nullopt choice leaves the decision to the feature's default: voice channels are then off
    // and tactics boards on. An explicit true or false overrides that default. The last row sets
    // both the kill switch and a user's true, and the kill switch wins.
    const Case cases[] = {
        // Voice channels are offered on phones and on this desktop client (which counts as
        // macOS), off until the user switches them on.
        {AppFeature::VoiceChannels, false, std::nullopt, unavailable(R::UserDisabled)},
        {AppFeature::VoiceChannels, false, true, FeatureAvailability::available()},
        {AppFeature::PlaybackV2, false, std::nullopt, unavailable(R::UserDisabled)},
        {AppFeature::PlaybackV2, false, true, FeatureAvailability::available()},
        {AppFeature::TacticsBoards, false, false, unavailable(R::UserDisabled)},
        {AppFeature::TacticsBoards, false, std::nullopt, FeatureAvailability::available()},
        {AppFeature::ExternalPresentation, false, std::nullopt, FeatureAvailability::available()},
        {AppFeature::SessionStats, true, true, unavailable(R::RemoteKillSwitch)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string{appFeatureName(c.feature)});
        EXPECT_EQ(evaluateFeatureAvailability(AppFeatureCatalog::definitionOf(c.feature),
                                              c.killSwitch, c.userOverride),
                  c.expected);
    }
}

TEST(AppFeatureCatalog, AnInternalFeatureIsUnavailableWhateverElseHolds)
{
    // A copy, so the changed stage doesn't leak into the catalogue that the other tests read.
    auto definition = AppFeatureCatalog::definitionOf(AppFeature::SessionStats);
    definition.stage = AppFeatureStage::Internal;
    // The kill switch is on as well, yet the reason must be InternalOnly, which puts the stage
    // ahead of the switch.
    EXPECT_EQ(evaluateFeatureAvailability(definition, true, true),
              unavailable(FeatureUnavailableReason::InternalOnly));
}

TEST(AppFeatureCatalog, EveryFeatureHasItsDefinitionAndItsStoredName)
{
    for (const auto &definition : AppFeatureCatalog::all()) {
        // Both lookups must lead back to the same feature. Two features that shared a stored name
        // would fail here, since a name can resolve to only one of them.
        EXPECT_EQ(AppFeatureCatalog::definitionOf(definition.feature), definition);
        EXPECT_EQ(appFeatureFromName(appFeatureName(definition.feature)), definition.feature);
    }
    // A name that belongs to no feature gives nullopt and not some default feature.
    EXPECT_EQ(appFeatureFromName("experimentalFeaturesEnabled"), std::nullopt);
}
