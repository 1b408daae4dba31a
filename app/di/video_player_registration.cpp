#include "app/di/video_player_registration.h"

#include "app/bootstrap/rescue_bundle.h"
#include "app/di/init_environment.h"
#include "core/config/init_zavro_base.h"
#include "core/locator/service_locator.h"
#include "core/result/failure.h"
#include "video_player/facility/mpv_facility.h"
#include "video_player/lifecycle/qt_app_lifecycle.h"
#include "video_player/video_player_library.h"

namespace zavro {

namespace {

void registerLibrary(ServiceLocator &locator)
{
    if (locator.isRegistered<VideoPlayerLibrary>())
        return;
    locator.registerLazySingleton<VideoPlayerLibrary>([] {
        return std::make_shared<VideoPlayerLibrary>(std::make_shared<MpvFacility>(),
                                                    std::make_shared<QtAppLifecycle>());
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
}

} // namespace zavro
