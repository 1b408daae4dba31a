#pragma once

#include "app/features/session/intent_bridges.h"

namespace zavro {

/// The drivers the intent bridge makes on the registry playback path: each binds the page's
/// libmpv controller to a playback coordinator of the page's gateway. None (the bridge then
/// drives the player directly) when the player is not the App's controller.
PlaybackIntentDriverFactory playbackV2IntentDrivers();

} // namespace zavro
