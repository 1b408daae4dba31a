#pragma once

#include <memory>

namespace zavro {

class FeatureAvailabilityService;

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

} // namespace zavro
