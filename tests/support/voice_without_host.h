#pragma once

#include "app/features/voice/gst_peer_connection.h"
#include "app/features/voice/voice_engine_factory.h"
#include "app/features/voice/voice_registration.h"
#include "core/locator/service_locator.h"
#include "tests/support/service_replacements.h"

#include <memory>

namespace zavro::test {

/// The voice services the host registers, for a test's App that runs without the host: the App's
/// own voice registration over the test's channels, every audio component there, and no channel
/// joined until the test joins one. A voice session the test put in place stays. A channel
/// joined talks with a test tone into a silent output, and ICE gathers on 127.0.0.1 only: no
/// sound device and no other interface of the machine is used.
inline void registerVoiceWithoutHost(ServiceLocator &locator, MethodChannelRegistry &channels)
{
    ServiceReplacements::replace(locator, std::make_shared<VoiceMediaAvailability>());
    auto devices = std::make_shared<GstVoiceOptions>();
    devices->microphone = "audiotestsrc is-live=true wave=sine freq=440 volume=0.3";
    devices->output = "fakesink sync=false";
    devices->localAddresses = {"127.0.0.1"};
    ServiceReplacements::replace(locator, std::move(devices));
    registerVoice(locator, channels);
}

} // namespace zavro::test
