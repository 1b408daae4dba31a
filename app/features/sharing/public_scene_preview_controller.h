#pragma once

#include "app/shared/views/player/current_player_source.h"
#include "core/config/app_config.h"
#include "domain/features/sharing/share_scene_payload.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class ClampedZavroVideoPlayerController;
class HlsModeProbe;
class KeepAwake;
class MediaServer;
class MediaServerPlaybackGateway;
class PlaybackArchitectureSelector;
class ScenePreviewCubit;
class ServerRepo;
class ServiceLocator;
class TimerSource;
class VideoPlayerLibrary;
class ZavroVideoPlayerControlModel;
class ZavroVideoPlayerControllerImpl;

/// What the public scene preview plays with.
struct PublicScenePreviewServices
{
    /// The hosts a thumbnail may come from.
    AppConfig config;
    std::shared_ptr<VideoPlayerLibrary> players;
    /// The cloud's playback address of the shared video; a signed-out account gets a failure.
    std::shared_ptr<ServerRepo> server;
    std::shared_ptr<HlsModeProbe> probe;
    std::shared_ptr<MediaServer> mediaServer;
    /// Decides, when the preview opens, whether it plays through the playback registry's gateway;
    /// none: the media server's legacy proxy.
    std::shared_ptr<PlaybackArchitectureSelector> architecture;
    std::shared_ptr<MediaServerPlaybackGateway> gateway;
    /// What keeps the display awake while the scene plays; none lets it sleep.
    std::shared_ptr<KeepAwake> keepAwake;

    /// The engine's registered services.
    static PublicScenePreviewServices from(ServiceLocator &locator);
};

/// What the public scene preview page shows: its player "PublicScenePreview", the clamped
/// controller and controls over the scene's window, and the cubit that drives them. Built by the
/// landing page from its services and started at once. Main thread only.
class PublicScenePreviewController : public QObject, public CurrentPlayerSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the share landing page")
    Q_PROPERTY(zavro::ScenePreviewCubit *cubit READ cubit CONSTANT)
    Q_PROPERTY(zavro::ZavroVideoPlayerControlModel *controls READ controls CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString sharerName READ sharerName CONSTANT)
    /// The countdown's background image; empty when the link names none we may fetch.
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl CONSTANT)
    Q_MOC_INCLUDE("app/features/sharing/scene_preview_cubit.h")
    Q_MOC_INCLUDE("video_player/view/player_control_model.h")

public:
    /// `timers` drive the live settle wait and the countdown (Qt timers unless given).
    PublicScenePreviewController(ShareScenePayload payload, PublicScenePreviewServices services,
                                 std::shared_ptr<TimerSource> timers = {},
                                 QObject *parent = nullptr);
    ~PublicScenePreviewController() override;

    /// The thumbnail URL when it is https on the cloud's or the object storage's host; a link
    /// may name any address, and the image would be fetched without asking.
    static std::optional<std::string> allowedThumbnail(const std::optional<std::string> &url,
                                                       const AppConfig &config);

    ScenePreviewCubit *cubit() const { return m_cubit.get(); }
    ZavroVideoPlayerControlModel *controls() const { return m_controls.get(); }
    ZavroVideoPlayerControllerImpl *player() const { return m_player.get(); }
    QString title() const;
    QString sharerName() const;
    QString thumbnailUrl() const { return m_thumbnail; }

    // CurrentPlayerSource
    ZavroVideoPlayerControllerImpl *currentPlayer() const override { return m_player.get(); }
    KeepAwake *keepAwake() const override { return m_keepAwake.get(); }
    void watchCurrentPlayer(QObject *context, std::function<void()> changed) override;

private:
    ShareScenePayload m_payload;
    std::shared_ptr<KeepAwake> m_keepAwake;
    QString m_thumbnail;
    std::shared_ptr<ZavroVideoPlayerControllerImpl> m_player;
    std::unique_ptr<ClampedZavroVideoPlayerController> m_clamped;
    std::unique_ptr<ZavroVideoPlayerControlModel> m_controls;
    std::unique_ptr<ScenePreviewCubit> m_cubit;
};

} // namespace zavro
