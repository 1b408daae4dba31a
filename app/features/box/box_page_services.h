#pragma once

#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/features/session/intent_bridges.h"
#include "app/shared/settings/playback_architecture_selector.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppNoticeCenter;
class DisconnectAdminUseCase;
class FailurePresentation;
class ForgetBoxRecordingUseCase;
class KeepAwake;
class MediaServer;
class MediaServerPlaybackGateway;
class NotificationService;
class PermissionContextSource;
class PermissionService;
class RecorderLocalApi;
class ServiceLocator;
class StopRecordingUseCase;
class TimerSource;
class VideoPlayerLibrary;
class ZavroBoxBloc;
struct BoxPanelServices;

/// What the box page is built from; a test's page may leave out all but the box state (the page
/// then offers less).
struct BoxPageServices
{
    std::shared_ptr<ZavroBoxBloc> box;
    std::shared_ptr<MediaServer> mediaServer;
    /// The registry path: taken when the decision says so and a gateway is there.
    PlaybackArchitectureDecision architecture;
    std::shared_ptr<MediaServerPlaybackGateway> playbackGateway;
    PlaybackIntentDriverFactory drivers;
    std::shared_ptr<VideoPlayerLibrary> players;
    /// What keeps the display awake while a camera or recording shows; none lets it sleep.
    std::shared_ptr<KeepAwake> keepAwake;
    std::shared_ptr<PermissionService> permissions;
    std::shared_ptr<PermissionContextSource> permissionContext;
    /// The stored admin token of a box; none without one.
    std::function<QCoro::Task<std::optional<std::string>>(std::string recorderId)> adminToken;
    std::shared_ptr<StopRecordingUseCase> stopRecording;
    std::shared_ptr<ForgetBoxRecordingUseCase> forgetRecording;
    std::shared_ptr<DisconnectAdminUseCase> disconnectAdmin;
    std::shared_ptr<NotificationService> notifications;
    std::shared_ptr<AppNoticeCenter> notices;
    std::shared_ptr<FailurePresentation> failures;
    /// The box's administration client; a plain one when none is given.
    std::shared_ptr<RecorderLocalApi> localApi;
    /// The page's own admin sign-in (the rail's "Sign in").
    BoxAdminAuthServices adminSignIn;
    /// The tick of a running recording's duration; Qt's timers when none is given.
    std::shared_ptr<TimerSource> timers;
    /// The wall clock the running duration is read from; the system's when none is given.
    std::function<std::chrono::system_clock::time_point()> now;
    /// What the side-bar panels are built from, looked up at the first panel; none offers no
    /// panel containers.
    std::function<BoxPanelServices()> panels;

    /// Everything the page takes from the App's services, over the App's box state and timers.
    static BoxPageServices from(ServiceLocator &locator, std::shared_ptr<ZavroBoxBloc> box,
                                std::shared_ptr<TimerSource> timers);
};

} // namespace zavro
