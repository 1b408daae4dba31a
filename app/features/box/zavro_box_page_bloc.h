#pragma once

#include "app/features/box/box_kinds.h"
#include "app/features/session/intent_bridges.h"
#include "app/shared/settings/playback_architecture_selector.h"
#include "core/result/failure.h"
#include "core/state/bloc.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "video_player/models/video_info.h"

#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

class MediaServer;
class ZavroVideoPlayerControllerImpl;
class ZavroViewPortController;

struct BoxNoSelection
{
    bool operator==(const BoxNoSelection &) const = default;
};
struct BoxCameraSelected
{
    std::int64_t id = 0;
    bool operator==(const BoxCameraSelected &) const = default;
};
struct BoxRecordingSelected
{
    std::string uuid;
    bool operator==(const BoxRecordingSelected &) const = default;
};
using BoxSelection = std::variant<BoxNoSelection, BoxCameraSelected, BoxRecordingSelected>;

/// The box page's state: the application's box state and what the page shows of it. Each new
/// selection gets a new `selectionSerial`, so choosing the same camera again is a new selection
/// (and loads again) while a kept one stays the same.
struct ZavroBoxPageState
{
    BoxDiscoveryStatus discoveryStatus = BoxDiscoveryUnknown{};
    std::vector<BoxCamera> cameras;
    std::vector<BoxRecording> recordings;
    BoxSelection selection = BoxNoSelection{};
    std::uint64_t selectionSerial = 0;

    bool connected() const
    {
        return std::holds_alternative<BoxDiscoveryConnected>(discoveryStatus);
    }
    /// The listed camera the selection names; none for another selection or a camera gone.
    const BoxCamera *selectedCamera() const;
    const BoxRecording *selectedRecording() const;
    /// "cam:<id>", "rec:<uuid>", or empty for no selection.
    std::string selectionKey() const;

    bool operator==(const ZavroBoxPageState &) const = default;
};

struct ZavroBoxPageStarted
{
};
struct ZavroBoxPageCameraSelected
{
    std::int64_t cameraId = 0;
};
struct ZavroBoxPageRecordingSelected
{
    std::string uuid;
};
using ZavroBoxPageEvent =
    std::variant<ZavroBoxPageStarted, ZavroBoxPageCameraSelected, ZavroBoxPageRecordingSelected>;

/// What the box page's state container is built from. The player and the viewport belong to the
/// page; the container only drives them and must be told of a replaced player.
struct ZavroBoxPageServices
{
    std::shared_ptr<ZavroBoxStateSource> box;
    std::shared_ptr<MediaServer> mediaServer;
    ZavroVideoPlayerControllerImpl *player = nullptr;
    ZavroViewPortController *viewport = nullptr;
    /// Legacy plays through the media server's proxy; the registry plays through playback
    /// handles, and only with a gateway.
    PlaybackArchitectureDecision architecture;
    std::shared_ptr<MediaServerPlaybackGateway> playbackGateway;
    /// Makes the registry path's driver over the page's player; one that makes none leaves the
    /// handle's endpoints to the player itself.
    PlaybackIntentDriverFactory drivers;
};

/// The registry's track of a box recording: its archive playlist (the live one while it is
/// empty), the live playlist while it records, fetched from the box.
VideoTrack boxRecordingTrack(const BoxRecording &recording);

/// The box page's state container: follows the application's box state, keeps the selection (a
/// camera, a recording or nothing; the first ready camera of a connected box when nothing is
/// chosen, nothing once the box link drops), loads the selection into the page's player through
/// the media server's proxy (or, for a camera without a live recording, its RTSP preview), and
/// sizes the viewport. On the registry path a recording plays through a playback handle that holds
/// every listed recording, so choosing another one opens endpoints of the same handle; only the
/// latest load reaches the player. Lives as long as its page, whose handles it releases on
/// `close()`; main thread only.
class ZavroBoxPageBloc : public Bloc<ZavroBoxPageEvent, ZavroBoxPageState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the box page with the box state and its player")
    Q_PROPERTY(bool connected READ connected NOTIFY stateChanged)
    Q_PROPERTY(int cameraCount READ cameraCount NOTIFY stateChanged)
    /// "camera", "recording" or "".
    Q_PROPERTY(zavro::box_kinds::Selection selection READ selection NOTIFY stateChanged)
    Q_PROPERTY(QString selectionKey READ selectionKey NOTIFY stateChanged)
    Q_PROPERTY(QString selectedRecordingUuid READ selectedRecordingUuid NOTIFY stateChanged)
    Q_PROPERTY(qint64 selectedCameraId READ selectedCameraId NOTIFY stateChanged)
    /// The picture shows a camera live: a chosen camera, or a recording the box is still making.
    Q_PROPERTY(bool showsLive READ showsLive NOTIFY stateChanged)
    /// The name of the camera whose picture or recording is shown; empty when it has none.
    Q_PROPERTY(QString shownCameraName READ shownCameraName NOTIFY stateChanged)
public:
    explicit ZavroBoxPageBloc(ZavroBoxPageServices services, QObject *parent = nullptr);
    ~ZavroBoxPageBloc() override;

    Q_INVOKABLE void selectCamera(qint64 cameraId) { add(ZavroBoxPageCameraSelected{cameraId}); }
    Q_INVOKABLE void selectRecording(const QString &uuid)
    {
        add(ZavroBoxPageRecordingSelected{uuid.toStdString()});
    }

    /// Follows `player` from now on and loads the current selection into it; the old one is the
    /// page's to dispose. A registry driver of the old player is disposed.
    void replaceVideoController(ZavroVideoPlayerControllerImpl *player);
    ZavroVideoPlayerControllerImpl *player() const { return m_services.player; }
    /// Why the chosen camera's preview was not opened (its stream is no RTSP URL); none once
    /// another load starts. Changes notify through `stateChanged()`.
    const std::optional<Failure> &previewRefused() const { return m_previewRefused; }

    bool connected() const { return state().connected(); }
    int cameraCount() const { return int(state().cameras.size()); }
    box_kinds::Selection selection() const;
    /// "", "camera" or "recording", for logs and tests.
    QString selectionKind() const;
    QString selectionKey() const { return QString::fromStdString(state().selectionKey()); }
    QString selectedRecordingUuid() const;
    qint64 selectedCameraId() const;
    bool showsLive() const;
    QString shownCameraName() const;

    /// The viewport's maximal rotation for content of `rotationDegrees`: the rotation in radians,
    /// the unit the viewport turns by across the content's width.
    static double maxRotationOf(double rotationDegrees);

    /// The playback handles this page registered and still holds.
    const std::vector<PlaybackHandleRef> &registrations() const { return m_registrations; }
    bool hasDriver() const { return m_driver != nullptr; }

    /// Disposes the registry driver and releases every handle this page registered, one after
    /// the other, in the background.
    void close() override;

private:
    void onStarted(ZavroBoxPageStarted);
    void onCameraSelected(ZavroBoxPageCameraSelected event);
    void onRecordingSelected(ZavroBoxPageRecordingSelected event);
    void follow(const ZavroBoxState &box);
    void select(BoxSelection selection);
    void load();
    void loadCamera(const BoxCamera &camera);
    void loadRecording(const BoxRecording &recording, bool asCamera);
    void loadThroughProxy(const BoxRecording &recording, bool asCamera);
    QCoro::Task<> loadThroughHandle(BoxRecording recording);
    QCoro::Task<Result<PlaybackHandleRef>> registrationFor(VideoTrack track);
    QCoro::Task<> previewCamera(std::uint64_t generation, VideoInfo video);
    void dropDriver();
    void followPlayer();
    void onPlayerValue();

    ZavroBoxPageServices m_services;
    std::optional<Failure> m_previewRefused;
    std::uint64_t m_serial = 0;
    std::uint64_t m_generation = 0;
    VideoSize m_lastSize;
    Subscription m_playerSubscription;
    std::vector<PlaybackHandleRef> m_registrations;
    std::shared_ptr<PlaybackIntentDriver> m_driver;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
