#include "app/features/box/box_page_services.h"

#include "app/features/box/box_page_panels.h"
#include "app/features/box/box_panel_services.h"
#include "app/features/box/zavro_box_bloc.h"
#include "app/features/session/playback_v2_intent_driver.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/notices/app_notice_center.h"
#include "core/locator/service_locator.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/media/media_server.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/notifications/notification_service.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"

namespace zavro {

namespace {

QCoro::Task<std::optional<std::string>> readToken(std::shared_ptr<RecorderAdminTokenStore> store,
                                                  std::string recorderId)
{
    auto reading = store->getToken(std::move(recorderId));
    const auto token = co_await std::move(reading);
    if (!token || !token.value())
        co_return std::nullopt;
    std::string value = *token.value();
    co_return value;
}

} // namespace

BoxPageServices BoxPageServices::from(ServiceLocator &locator, std::shared_ptr<ZavroBoxBloc> box,
                                      std::shared_ptr<TimerSource> timers)
{
    BoxPageServices services;
    services.mediaServer = locator.get<MediaServer>();
    // The decision holds for the page's life; a page opened later asks again.
    services.architecture = selectPlaybackArchitecture(locator);
    services.playbackGateway = locator.get<MediaServerPlaybackGateway>();
    services.drivers = playbackV2IntentDrivers();
    services.players = locator.get<VideoPlayerLibrary>();
    services.keepAwake = locator.get<KeepAwake>();
    services.permissions = locator.get<PermissionService>();
    services.permissionContext = locator.get<PermissionContextSource>();
    services.adminToken = [tokens =
                               locator.get<RecorderAdminTokenStore>()](std::string recorderId) {
        return readToken(tokens, std::move(recorderId));
    };
    services.stopRecording = locator.get<StopRecordingUseCase>();
    services.forgetRecording = locator.get<ForgetBoxRecordingUseCase>();
    services.disconnectAdmin = locator.get<DisconnectAdminUseCase>();
    services.notifications = locator.get<NotificationService>();
    services.notices = locator.get<AppNoticeCenter>();
    services.failures = locator.get<FailurePresentation>();
    services.localApi = locator.get<RecorderLocalApi>();
    services.adminSignIn = BoxAdminAuthController::servicesFrom(locator, box.get());
    services.timers = timers;
    services.panels = BoxPagePanels::servicesFrom(locator, box.get(), std::move(timers));
    services.box = std::move(box);
    return services;
}

} // namespace zavro
