#pragma once

#include "app/features/voice/voice_engine_factory.h"
#include "app/features/voice/voice_registration.h"
#include "core/locator/service_locator.h"
#include "tests/support/service_replacements.h"

#include <memory>

namespace zavro::test {

/// The voice services the host registers, for a test's App that runs without the host: the App's
/// own voice registration over the test's channels, every audio component there, and no channel
/// joined until the test joins one. A voice session the test put in place stays.
inline void registerVoiceWithoutHost(ServiceLocator &locator, MethodChannelRegistry &channels)
{
    ServiceReplacements::replace(locator, std::make_shared<VoiceMediaAvailability>());
    registerVoice(locator, channels);
}

} // namespace zavro::test
