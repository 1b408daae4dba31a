#include "app/features/voice/voice_registration.h"

#include "app/features/voice/active_voice_session_impl.h"
#include "app/features/voice/voice_engine_factory.h"

#include "domain/features/settings/feature_availability_service.h"

#include "core/locator/service_locator.h"

namespace zavro {

void registerVoice(ServiceLocator &locator, MethodChannelRegistry &toHost)
{
    if (locator.isRegistered<ActiveVoiceSession>())
        return;
    ActiveVoiceSessionDeps deps;
    deps.engineFactory = [] { return makeDesktopVoiceEngine(); };
    deps.transport = [&locator] { return locator.getIfRegistered<RecorderVoiceTransport>(); };
    deps.features = [&locator] { return locator.getIfRegistered<FeatureAvailabilityService>(); };
    deps.permissions = std::make_shared<DesktopVoicePermissionFacility>();
    deps.channels = &toHost;
    auto session = std::make_shared<ActiveVoiceSessionImpl>(std::move(deps));
    locator.registerSingleton(session);
    locator.registerSingleton<ActiveVoiceSession>(session);
}

} // namespace zavro
