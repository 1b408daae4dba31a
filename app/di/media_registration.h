#pragma once

#include "app/shared/settings/playback_architecture_selector.h"

namespace zavro {

class ServiceLocator;

/// The loopback media server and its playback registries: the handle registry, the guest
/// credentials, the cloud grants (the playback grant from the cloud API when it is registered)
/// and the server over the media download directory, registered as `MediaServer`. Lazy; a
/// `MediaServer` registered before (a test's fake) is left in place. With the real server comes
/// its playback gateway, one instance under `MediaServerPlaybackGateway` (also `PlaybackGateway`),
/// and the `PlaybackArchitectureSelector` over the feature availability service.
void registerMediaServer(ServiceLocator &locator);

} // namespace zavro
