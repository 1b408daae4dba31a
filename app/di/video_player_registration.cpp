#include "app/di/video_player_registration.h"

#include "app/bootstrap/rescue_bundle.h"
#include "app/di/init_environment.h"
#include "app/shared/services/screen_saver_keep_awake.h"
#include "app/shared/settings/eight_k_playback_policy.h"
#include "core/config/app_config.h"
#include "core/config/init_zavro_base.h"
#include "core/locator/service_locator.h"
#include "core/result/failure.h"
#include "domain/features/account/auth_state_repository.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/qt_app_lifecycle.h"
#include "video_player/preview/video_preview_frame_repository.h"
#include "video_player/video_player_library.h"

#include <QtQml/qqmlextensionplugin.h>

// The player controls' QML module lives in the static video player library; its plugin is
// linked in and registered with every engine of the App.
Q_IMPORT_QML_PLUGIN(Zavro_VideoPlayerPlugin)

namespace zavro {

namespace {

/// The signed-in account's access token when the account state is registered.
QCoro::Task<std::optional<std::string>>
currentAccessToken(std::shared_ptr<AuthStateRepository> auth)
{
    const auto state = auth->current();
    if (!state)
        co_return std::nullopt;
    co_return state->session.token;
}

void registerLibrary(ServiceLocator &locator)
{
    locator.registerLazySingleton<VideoPreviewFrameRepository>([&locator] {
        VideoPreviewFrameRepository::Options options;
        if (auto auth = locator.getIfRegistered<AuthStateRepository>())
            options.tokenProvider = [auth] { return currentAccessToken(auth); };
        if (auto config = locator.getIfRegistered<AppConfig>())
            options.cloudApiBaseUrl = config->apiBaseUrl;
        return std::make_shared<VideoPreviewFrameRepository>(std::move(options));
    });
    // One for the App: every video view that shows a picture holds the display awake through it.
    locator.registerLazySingleton<KeepAwake>(
        [] { return std::make_shared<ScreenSaverKeepAwake>(sessionBusScreenSaver()); });
    // The engine's lifecycle on its own: the App tells it when its windows hide and show.
    locator.registerLazySingleton<QtAppLifecycle>(
        [] { return std::make_shared<QtAppLifecycle>(); });
    locator.registerLazySingleton<VideoPlayerLibrary>([&locator] {
        return std::make_shared<VideoPlayerLibrary>(std::make_shared<MpvFacility>(),
                                                    locator.get<QtAppLifecycle>());
    });
}

} // namespace

QCoro::Task<> initZavroVideoPlayer(ServiceLocator &locator)
{
    registerLibrary(locator);
    co_return;
}

QCoro::Task<> initZavroVideoPlayerSecondaryEngine(ServiceLocator &locator)
{
    const auto directory = platformSupportDirectory();
    if (!directory)
        throw FailureException(Failure::notAvailable("application support directory"));
    co_await initZavroBase(locator, InitEnvironment::production(*directory).openKeyValueStore);
    registerLibrary(locator);
    // The mirror's player asks the same kind of gate as the main window's.
    installPlaybackGate(locator);
}

} // namespace zavro
