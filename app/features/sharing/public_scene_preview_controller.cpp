/*
 * Assembles the playback of one shared scene and takes it apart again. The constructor stacks the
 * parts, each on the one before: player, controller clamped to the scene's window, controls, and
 * finally the cubit, which receives the services and is started at once. The destructor shuts them
 * down in the opposite order. A thumbnail address from the link is kept only if its host is one of
 * the two configured ones.
 */
#include "app/features/sharing/public_scene_preview_controller.h"

#include "app/features/sharing/scene_preview_cubit.h"
#include "app/shared/settings/playback_architecture_selector.h"
#include "core/locator/service_locator.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/inbox/hls_mode_probe.h"
#include "domain/features/media/media_server.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "video_player/controller/clamped_zavro_video_player_controller.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/lifecycle/app_lifecycle.h"
#include "video_player/video_player_library.h"
#include "video_player/view/player_control_model.h"

#include <QQmlEngine>
#include <QUrl>

namespace zavro {

namespace {

// Lower-cased, as is the thumbnail's host, so that the comparison does not depend on how the
// configuration is written.
QString previewHostOf(const std::string &url)
{
    return QUrl(QString::fromStdString(url)).host().toLower();
}

// A coroutine rather than a plain failure, so that both branches of the fetch below return the
// same awaitable type.
QCoro::Task<Result<std::string>> noCloud()
{
    co_return Failure::network("no cloud connection");
}

// Without a signed-in account the cloud call fails, and the page shows that it could not load.
ScenePreviewCubit::PlaybackUrlFetch playbackUrlOf(std::shared_ptr<ServerRepo> repo)
{
    std::weak_ptr<ServerRepo> server = repo;
    // The closure holds the repo weakly, so a preview that is still open does not keep it alive;
    // once the repo is gone, a fetch yields the network failure.
    return [server](std::string videoId) -> QCoro::Task<Result<std::string>> {
        if (auto repo = server.lock())
            return repo->getVideoPlaybackUrl(std::move(videoId));
        return noCloud();
    };
}

} // namespace

PublicScenePreviewServices PublicScenePreviewServices::from(ServiceLocator &locator)
{
    PublicScenePreviewServices services;
    // The configuration is copied by value, so AppConfig must be registered in the locator; the
    // other services are kept as shared pointers.
    services.config = *locator.get<AppConfig>();
    services.players = locator.get<VideoPlayerLibrary>();
    services.server = locator.get<ServerRepo>();
    services.probe = locator.get<HlsModeProbe>();
    services.mediaServer = locator.get<MediaServer>();
    services.architecture = locator.get<PlaybackArchitectureSelector>();
    services.gateway = locator.get<MediaServerPlaybackGateway>();
    services.keepAwake = locator.get<KeepAwake>();
    return services;
}

PublicScenePreviewController::PublicScenePreviewController(ShareScenePayload payload,
                                                           PublicScenePreviewServices services,
                                                           std::shared_ptr<TimerSource> timers,
                                                           QObject *parent)
    : QObject(parent), m_payload(std::move(payload)), m_keepAwake(services.keepAwake)
{
    // Reads m_payload, not the parameter, which has been moved from by now. A refused address
    // leaves m_thumbnail empty.
    if (const auto thumbnail = allowedThumbnail(m_payload.thumbnailUrl, services.config))
        m_thumbnail = QString::fromStdString(*thumbnail);

    m_player = services.players->createPlayer("PublicScenePreview");
    const auto window = SceneClamp::fromSeconds(m_payload.startSeconds, m_payload.durationSeconds);
    // Takes the player by reference, as the controls below take the clamped controller. That fixes
    // the order here and the reverse one in the destructor.
    m_clamped = std::make_unique<ClampedZavroVideoPlayerController>(
        PlayerSceneClamp{window.start, window.duration}, *m_player);
    m_controls = std::make_unique<ZavroVideoPlayerControlModel>(*m_clamped, PlayerClock::system());
    // The unique_ptr owns the controls. Explicit C++ ownership keeps the QML engine from
    // collecting them as well, which would delete them twice; the same holds for the cubit below.
    QQmlEngine::setObjectOwnership(m_controls.get(), QQmlEngine::CppOwnership);

    ScenePreviewCubit::Services cubit;
    cubit.playbackUrl = playbackUrlOf(services.server);
    cubit.probe = services.probe;
    cubit.player = m_player;
    cubit.mediaServer = services.mediaServer;
    // The registry only with its gateway: the decision is taken once, as the preview opens.
    cubit.architecture = services.architecture && services.gateway
                             ? services.architecture->selectForNewHandle().mode
                             : PlaybackArchitectureMode::Legacy;
    cubit.gateway = services.gateway;
    cubit.timers = std::move(timers);
    m_cubit = std::make_unique<ScenePreviewCubit>(m_payload, std::move(cubit));
    QQmlEngine::setObjectOwnership(m_cubit.get(), QQmlEngine::CppOwnership);
    // Comes last, when all the members the cubit works with are in place.
    m_cubit->start();
}

PublicScenePreviewController::~PublicScenePreviewController()
{
    // The cubit first (it lets go of the registry driver in the background, keeping the player
    // alive meanwhile), then the clamped controller, then the player.
    m_cubit->close();
    // The controls were built on the clamped controller, so they close before it is disposed.
    m_controls->close();
    m_clamped->dispose();
    m_player->dispose();
}

std::optional<std::string>
PublicScenePreviewController::allowedThumbnail(const std::optional<std::string> &url,
                                               const AppConfig &config)
{
    if (!url || url->empty())
        return std::nullopt;
    // Strict parsing rejects a malformed address instead of repairing it, so the checks see what
    // the link really said. User info is refused because text before an "@" can look like the
    // host.
    const QUrl parsed(QString::fromStdString(*url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().toLower() != u"https" || !parsed.userInfo().isEmpty())
        return std::nullopt;
    const auto host = parsed.host().toLower();
    // Hosts must be equal, so with "api.example" configured "img.api.example" is refused. The
    // empty check matters when a base URL is not configured: its host is empty too and would match
    // an address without one.
    if (host.isEmpty() || (host != previewHostOf(config.apiBaseUrl) &&
                           host != previewHostOf(config.objectStorageBaseUrl)))
        return std::nullopt;
    return url;
}

QString PublicScenePreviewController::title() const
{
    return QString::fromStdString(m_payload.title.value_or(std::string{}));
}

QString PublicScenePreviewController::sharerName() const
{
    return QString::fromStdString(m_payload.sharerName.value_or(std::string{}));
}

// The callback is never called, because m_player is set once in the constructor and
// currentPlayer() keeps returning it.
void PublicScenePreviewController::watchCurrentPlayer(QObject *context,
                                                      std::function<void()> changed)
{
    // One player for the page's whole life.
    (void)context;
    (void)changed;
}

} // namespace zavro

#include "moc_public_scene_preview_controller.cpp"
