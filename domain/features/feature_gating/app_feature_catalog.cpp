#include "domain/features/feature_gating/app_feature_catalog.h"

#include <array>

namespace zavro {

namespace {

constexpr std::array<std::pair<AppFeature, std::string_view>, 5> featureNames{{
    {AppFeature::SessionStats, "sessionStats"},
    {AppFeature::TacticsBoards, "tacticsBoards"},
    {AppFeature::ExternalPresentation, "externalPresentation"},
    {AppFeature::VoiceChannels, "voiceChannels"},
    {AppFeature::PlaybackV2, "playbackV2"},
}};

std::vector<AppFeatureDefinition> catalogue()
{
    using P = AppFeaturePlatform;
    return {
        {AppFeature::SessionStats, AppFeatureStage::Stable, AppFeatureCategory::Session, 10, true,
         true, std::nullopt},
        {AppFeature::TacticsBoards, AppFeatureStage::Experimental, AppFeatureCategory::Session, 20,
         true, true, std::nullopt},
        {AppFeature::ExternalPresentation, AppFeatureStage::Stable, AppFeatureCategory::Session, 30,
         true, true, std::set<P>{P::Ios, P::Android, P::Macos, P::Windows}},
        {AppFeature::VoiceChannels, AppFeatureStage::Experimental, AppFeatureCategory::Session, 40,
         false, true, std::set<P>{P::Ios, P::Android, P::Macos}},
        {AppFeature::PlaybackV2, AppFeatureStage::Experimental, AppFeatureCategory::Diagnostics, 10,
         false, false, std::nullopt},
    };
}

} // namespace

std::string_view appFeatureName(AppFeature feature)
{
    for (const auto &[f, name] : featureNames)
        if (f == feature)
            return name;
    return {};
}

std::optional<AppFeature> appFeatureFromName(std::string_view name)
{
    for (const auto &[feature, n] : featureNames)
        if (n == name)
            return feature;
    return std::nullopt;
}

const std::vector<AppFeatureDefinition> &AppFeatureCatalog::all()
{
    static const std::vector<AppFeatureDefinition> definitions = catalogue();
    return definitions;
}

const AppFeatureDefinition &AppFeatureCatalog::definitionOf(AppFeature feature)
{
    // The catalogue lists the features in the order of the enumeration.
    return all().at(static_cast<std::size_t>(feature));
}

FeatureAvailability evaluateFeatureAvailability(const AppFeatureDefinition &definition,
                                                bool remoteKillSwitch,
                                                std::optional<bool> userOverride)
{
    if (definition.stage == AppFeatureStage::Internal)
        return FeatureAvailability::unavailable(FeatureUnavailableReason::InternalOnly);
    if (remoteKillSwitch)
        return FeatureAvailability::unavailable(FeatureUnavailableReason::RemoteKillSwitch);
    if (definition.platforms && !definition.platforms->contains(thisClientPlatform))
        return FeatureAvailability::unavailable(FeatureUnavailableReason::UnsupportedPlatform);
    if (userOverride.value_or(definition.enabledByDefault))
        return FeatureAvailability::available();
    return FeatureAvailability::unavailable(FeatureUnavailableReason::UserDisabled);
}

} // namespace zavro
