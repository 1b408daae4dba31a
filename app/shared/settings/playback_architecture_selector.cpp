/*
 * Picks the playback architecture by one feature: RegistryV2 when PlaybackV2 is available, Legacy
 * in every other case. The free function asks the selector registered in the locator.
 */
#include "app/shared/settings/playback_architecture_selector.h"

#include "domain/features/settings/feature_availability_service.h"

#include "core/locator/service_locator.h"

namespace zavro {

PlaybackArchitectureSelector::PlaybackArchitectureSelector(
    std::shared_ptr<FeatureAvailabilityService> features)
    : m_features(std::move(features))
{}

PlaybackArchitectureDecision PlaybackArchitectureSelector::selectForNewHandle() const
{
    // Evaluated at each call, so handles created before and after a feature change can differ.
    if (m_features && m_features->isAvailable(AppFeature::PlaybackV2))
        return {PlaybackArchitectureMode::RegistryV2};
    return {PlaybackArchitectureMode::Legacy};
}

PlaybackArchitectureDecision selectPlaybackArchitecture(ServiceLocator &locator)
{
    return locator.get<PlaybackArchitectureSelector>()->selectForNewHandle();
}

} // namespace zavro
