#include "app/features/voice/voice_registration.h"

#include "app/features/voice/active_voice_session_impl.h"
#include "app/features/voice/gst_peer_connection.h"
#include "app/features/voice/voice_engine_factory.h"

#include "domain/features/settings/feature_availability_service.h"

#include "core/locator/service_locator.h"

#include <QCoreApplication>

namespace zavro {

void registerVoice(ServiceLocator &locator, MethodChannelRegistry &toHost)
{
    // A test may say what the installation lacks.
    locator.registerLazySingleton<VoiceMediaAvailability>(
        [] { return std::make_shared<VoiceMediaAvailability>(desktopVoiceMediaAvailability()); });
    // The desktop's default microphone and output, ICE on every interface; a test may keep voice
    // to a test tone, a silent output and the loopback address.
    locator.registerLazySingleton<GstVoiceOptions>(
        [] { return std::make_shared<GstVoiceOptions>(); });
    ActiveVoiceSessionDeps deps;
    deps.engineFactory = [&locator] {
        return makeDesktopVoiceEngine(locator.get<GstVoiceOptions>());
    };
    // Looked up as a channel starts: the box transport is registered after voice.
    deps.transport = [&locator] { return locator.get<RecorderVoiceTransport>(); };
    deps.features = [&locator] { return locator.get<FeatureAvailabilityService>(); };
    deps.permissions = std::make_shared<DesktopVoicePermissionFacility>();
    deps.channels = &toHost;
    auto session = std::make_shared<ActiveVoiceSessionImpl>(std::move(deps));
    locator.registerSingleton(session);
    locator.registerSingleton<ActiveVoiceSession>(session);
    leaveVoiceOnQuit(session);
}

void leaveVoiceOnQuit(const std::shared_ptr<ActiveVoiceSessionImpl> &session)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    // A channel the user is still in when the App quits is left, or the box keeps the member.
    QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                     [weak = std::weak_ptr<ActiveVoiceSessionImpl>(session)] {
                         if (const auto active = weak.lock())
                             active->leaveBeforeQuit(voiceLeaveOnQuitBound);
                     });
}

} // namespace zavro
