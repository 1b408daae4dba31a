#pragma once

#include "app/features/scene_container/scene_container_kinds.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "app/shared/views/player/current_player_source.h"
#include "domain/features/box/zavro_box_state.h"
#include "panzoomer/controller/view_controller.h"
#include "video_player/zavro_video_player_controller.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/failure.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zavro {

class KeepAwake;
class PermissionContextSource;
class PermissionService;
class StartRecordingUseCase;
class StopRecordingUseCase;
class ZavroVideoPlayerControllerImpl;

/// Why a start failed, as the dialog tells it.
enum class RecordingStartFailure { SessionDeleted, CameraBusy, CouldNotStart };
/// A conflict of code "session_deleted" is a deleted session, any other conflict a busy camera,
/// anything else a start that did not happen.
RecordingStartFailure recordingStartFailureOf(const Failure &failure);

/// A camera a recording runs on (or is meant to), as the dialog's busy list shows it.
struct BusyBoxCamera
{
    BoxCamera camera;
    bool disrupted = false;
    std::optional<std::string> stopRecordingId;
    std::optional<std::string> sessionId;
    std::optional<std::string> entityId;
    std::optional<std::chrono::system_clock::time_point> startedAt;
    bool operator==(const BusyBoxCamera &) const = default;
};

/// The box's cameras split for a start: the free ones and the busy ones, each in the box's
/// order. A camera that is neither (offline and idle) is in no list.
struct BoxCameraChoice
{
    std::vector<BoxCamera> free;
    std::vector<BusyBoxCamera> busy;
};
BoxCameraChoice boxCameraChoice(const ZavroBoxState &state);

/// The preview's stream of a camera: its "sub" stream, else its first; none without streams.
std::optional<BoxCameraStream> previewStreamOf(const BoxCamera &camera);

/// "09:05" in the local time zone.
std::string startedAtText(std::chrono::system_clock::time_point time);

/// What the start recording dialog needs from the rest of the App. Only the box state is
/// required; without the use cases nothing is started or stopped.
struct StartRecordingDialogServices
{
    std::shared_ptr<ZavroBoxStateSource> box;
    std::shared_ptr<StartRecordingUseCase> startRecording;
    std::shared_ptr<StopRecordingUseCase> stopRecording;
    /// Who may start and stop here: without both nobody may.
    std::shared_ptr<PermissionContextSource> permissions;
    std::shared_ptr<PermissionService> permissionService;
    /// The live title of a session; none while unknown.
    std::function<Stream<std::optional<std::string>>(std::string sessionId)> sessionTitle;
    /// Asks the storage budget for a fresh look before a recording may start.
    std::function<void()> refreshStorage;
    /// Opens a location of the App (another session's workspace).
    std::function<void(std::string location)> go;
    /// The preview's player and its viewport; without a player nothing is previewed.
    std::unique_ptr<ZavroVideoPlayerController> preview;
    std::unique_ptr<ViewController> viewport;
    /// What keeps the display awake while the preview shows the camera; none lets it sleep.
    std::shared_ptr<KeepAwake> keepAwake;
};

/// The modal dialog through which a coach starts a recording on one of the box's free cameras
/// for the session open in the workspace, previews the camera, stops a busy camera's recording
/// or opens the session a busy camera records. It writes nothing itself: the use cases talk to
/// the box, and what they change comes back through the box state. Lives while the dialog is
/// open; the view calls `close()` when it goes. Main thread.
class StartRecordingDialogController : public QObject, public CurrentPlayerSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the workspace for its session")
    Q_PROPERTY(zavro::StartRecordingDialogController::Status status READ status NOTIFY changed)
    /// cameraId, name, selected; in the box's order, keyed by camera.
    Q_PROPERTY(zavro::NamedRowsModel *freeCameras READ freeCameras CONSTANT)
    /// cameraId, name, disrupted, bannerText, title, hasSession, since, showJump, showStop,
    /// stopping; in the box's order, keyed by camera.
    Q_PROPERTY(zavro::NamedRowsModel *busyCameras READ busyCameras CONSTANT)
    Q_PROPERTY(qint64 selectedCameraId READ selectedCameraId NOTIFY changed)
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
    /// What shows over the preview.
    Q_PROPERTY(
        zavro::scene_container_kinds::PreviewState previewState READ previewState NOTIFY changed)
    Q_PROPERTY(QString previewError READ previewError NOTIFY changed)
public:
    enum class Status { NotConnected, NoCameras, Cameras };
    Q_ENUM(Status)

    StartRecordingDialogController(std::string entityId, std::string sessionId,
                                   StartRecordingDialogServices services,
                                   QObject *parent = nullptr);
    ~StartRecordingDialogController() override;

    Status status() const;
    /// Filled anew whenever the dialog changes.
    NamedRowsModel *freeCameras() const { return m_freeCameras.get(); }
    NamedRowsModel *busyCameras() const { return m_busyCameras.get(); }
    qint64 selectedCameraId() const { return m_selected.value_or(-1); }
    bool starting() const { return m_starting; }
    PreviewState previewState() const;
    QString previewError() const;
    ZavroVideoPlayerControllerImpl *previewPlayer() const;
    ViewController *viewport() const { return m_services.viewport.get(); }
    bool isClosed() const { return m_closed; }

    /// The preview player and its viewport until the dialog closes.
    ZavroVideoPlayerControllerImpl *currentPlayer() const override { return previewPlayer(); }
    ZavroViewPortController *currentViewport() const override;
    KeepAwake *keepAwake() const override { return m_services.keepAwake.get(); }
    void watchCurrentPlayer(QObject *context, std::function<void()> changed) override;

    Q_INVOKABLE void selectCamera(qint64 cameraId);
    /// The start button.
    Q_INVOKABLE void start();
    /// A busy tile's stop button: reads the session's title, then asks the view to confirm.
    Q_INVOKABLE void requestStop(qint64 cameraId);
    /// The confirmation's answer; a tap outside it is no.
    Q_INVOKABLE void answerStop(qint64 cameraId, bool confirmed);
    /// A busy tile's "Open session": closes the dialog and opens that session.
    Q_INVOKABLE void jump(qint64 cameraId);
    /// Cancels what runs and lets go of the preview player. A second call does nothing.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    /// The dialog is done (started, this session recording on the camera, or a jump).
    void closeRequested();
    /// Why the box did not take a start; `StartNotAllowed` when the user may not start
    /// recordings in this session, and nothing was sent.
    void startFailed(zavro::scene_container_kinds::StartFailure reason);
    /// Confirm stopping the recording titled `title` (empty for another recording) that runs
    /// since `since` (empty when unknown).
    void stopConfirmationRequested(qint64 cameraId, const QString &title, const QString &since);
    void stopFailed();

private:
    void onBoxState(const ZavroBoxState &state);
    QVariantList freeCameraRows() const;
    QVariantList busyCameraRows() const;
    const BoxCamera *cameraOf(std::int64_t id) const;
    bool closeIfRecordingThisSession(std::int64_t cameraId);
    /// Whether the user may start recordings in the session of `entityId`, on the connected
    /// box.
    bool mayRecordFor(const std::string &entityId) const;
    /// Stopping a busy camera is a right in the session that camera records, not in this one.
    bool mayStop(const BusyBoxCamera &busy) const;
    void loadPreview(const BoxCamera &camera);
    QCoro::Task<> runStart(std::int64_t cameraId);
    QCoro::Task<> runRequestStop(BusyBoxCamera busy);
    QCoro::Task<> runStop(std::string recordingId);

    std::string m_entityId;
    std::string m_sessionId;
    StartRecordingDialogServices m_services;
    ViewLocalizations m_l10n;
    ZavroBoxState m_state;
    BoxCameraChoice m_choice;
    std::optional<std::int64_t> m_selected;
    bool m_starting = false;
    bool m_buffering = false;
    bool m_hasPlayed = false;
    std::optional<Failure> m_previewRefused;
    std::set<std::string> m_stopping;
    std::map<std::string, std::string> m_titles;
    std::map<std::string, Subscription> m_titleSubscriptions;
    bool m_selectionQueued = false;
    bool m_closed = false;
    Subscription m_boxSubscription;
    Subscription m_values;
    Subscription m_buffers;
    Subscription m_playing;
    TaskSet m_tasks;
    std::unique_ptr<NamedRowsModel> m_freeCameras =
        std::make_unique<NamedRowsModel>(QByteArrayList{"cameraId", "name", "selected"});
    std::unique_ptr<NamedRowsModel> m_busyCameras = std::make_unique<NamedRowsModel>(
        QByteArrayList{"cameraId", "name", "disrupted", "bannerText", "title", "hasSession",
                       "since", "showJump", "showStop", "stopping"});
    ZavroLogger m_log{"StartRecordingDialog"};
};

} // namespace zavro
