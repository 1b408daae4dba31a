#pragma once

#include <memory>

namespace zavro {

class FeatureAvailabilityService;
class ServiceLocator;

enum class PlaybackArchitectureMode { Legacy, RegistryV2 };

struct PlaybackArchitectureDecision
{
    PlaybackArchitectureMode mode = PlaybackArchitectureMode::Legacy;
    bool operator==(const PlaybackArchitectureDecision &) const = default;
};

/// Chooses, for every new playback handle, between the playback registry with its coordinator
/// and the media server's legacy proxy. A page asks once when it starts and keeps the decision
/// for its whole life.
class PlaybackArchitectureSelector
{
public:
    /// Without a feature availability service every handle takes the legacy road.
    explicit PlaybackArchitectureSelector(std::shared_ptr<FeatureAvailabilityService> features);

    /// The registry when the second playback architecture is available, else legacy.
    PlaybackArchitectureDecision selectForNewHandle() const;

private:
    std::shared_ptr<FeatureAvailabilityService> m_features;
};

/// The architecture of a page opening now: the registry while the selector takes it (feature
/// `playbackV2`) and a playback gateway is registered; legacy otherwise, so a test's media server
/// without the gateway never gets handles it cannot serve. Without a registered selector, one over
/// the registered feature availability decides.
PlaybackArchitectureDecision selectPlaybackArchitecture(ServiceLocator &locator);

} // namespace zavro
