#pragma once

#include "app/shared/presentation/presentation_service.h"

#include <map>
#include <memory>

namespace zavro {

class PlaybackHandleRegistry;
struct PlaybackHandleLease;

/// The mirror's leases on the media server's playback handles. Main thread only; the registry
/// outlives it.
class HandleRegistryMirrorGateway : public PresentationMirrorGateway
{
public:
    explicit HandleRegistryMirrorGateway(PlaybackHandleRegistry &registry);
    ~HandleRegistryMirrorGateway() override;

    /// The handle of a loopback "/playback/v1/<handle>/<track>/..." URL whose track the registry
    /// holds under an active handle; none for every other URL.
    std::optional<std::string> identityForUrl(const std::string &url) const override;
    Result<std::string> acquireMirror(const std::string &handleId) override;
    /// Ignores a lease this gateway did not hand out.
    void release(const std::string &leaseId) override;

private:
    PlaybackHandleRegistry &m_registry;
    std::map<std::string, std::shared_ptr<const PlaybackHandleLease>> m_leases;
};

} // namespace zavro
