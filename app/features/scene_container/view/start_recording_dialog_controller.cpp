/*
 * Drives the dialog that previews a free box camera, starts a recording on it, and stops or jumps
 * to recordings on busy ones. Box states pass through onBoxState, which sorts the cameras into
 * free and busy, follows the session titles and queues a default selection; the changed signal
 * then refreshes both camera lists. Starting and stopping run as coroutines held by m_tasks, which
 * check after each wait that the object still exists and is open before they touch it. Results
 * leave as signals for the view, and close ends all of this for good.
 */
#include "app/features/scene_container/view/start_recording_dialog_controller.h"

#include "app/routing/app_route.h"
#include "app/shared/failures/failure_texts.h"
#include "app/shared/settings/rtsp_preview_url.h"
#include "app/shared/views/recording/recording_disruption_banners.h"
#include "domain/features/box/recording_use_cases.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/models/scene_container/scene_container_ref.h"
#include "panzoomer/controller/view_controller.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/zavro_video_player_controller.h"

#include "core/stream/first_value.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace zavro {

namespace {

constexpr double fallbackWidth = 1920;
constexpr double fallbackHeight = 1080;

} // namespace

// The deleted session is tested first, so a failure that is also a Conflict is reported as a
// deleted session and not as a busy camera.
RecordingStartFailure recordingStartFailureOf(const Failure &failure)
{
    if (isRecordingStartSessionDeleted(failure))
        return RecordingStartFailure::SessionDeleted;
    if (failure.kind() == FailureKind::Conflict)
        return RecordingStartFailure::CameraBusy;
    return RecordingStartFailure::CouldNotStart;
}

BoxCameraChoice boxCameraChoice(const ZavroBoxState &state)
{
    BoxCameraChoice choice;
    for (const auto &camera : state.cameras) {
        if (ZavroBoxState::isFreeToStart(camera)) {
            choice.free.push_back(camera);
            continue;
        }
        // A camera that is neither free nor occupied lands in neither list, so the dialog does not
        // show it.
        if (!ZavroBoxState::isOccupied(camera))
            continue;
        BusyBoxCamera busy;
        busy.camera = camera;
        busy.disrupted = camera.isDisrupted();
        busy.stopRecordingId = state.stopRecordingIdOf(camera);
        busy.sessionId = state.sessionIdOfCamera(camera);
        const auto *latest = state.latestRecordingOf(camera);
        // The camera's own active recording goes first; the latest recording known to the state
        // only fills what is still empty. Team and start time are filled separately, so they may
        // come from different sources.
        if (camera.activeRecording) {
            busy.entityId = camera.activeRecording->entityId;
            busy.startedAt = camera.activeRecording->startedAt;
        }
        if (!busy.entityId && latest)
            busy.entityId = latest->entityId;
        if (!busy.startedAt && latest)
            busy.startedAt = latest->startTime;
        choice.busy.push_back(std::move(busy));
    }
    return choice;
}

// Prefers the stream whose type is exactly "sub", wherever it stands, and else takes the first:
// "main, sub" gives the second, "main" alone gives that one. Empty only for a camera without
// streams.
std::optional<BoxCameraStream> previewStreamOf(const BoxCamera &camera)
{
    if (camera.streams.empty())
        return std::nullopt;
    for (const auto &stream : camera.streams)
        if (stream.type == "sub")
            return stream;
    return camera.streams.front();
}

// Converts to the machine's time zone and keeps hour and minute without a date: 14:05 UTC reads
// "16:05" on a machine two hours ahead.
std::string startedAtText(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC)
        .toLocalTime()
        .toString(QStringLiteral("HH:mm"))
        .toStdString();
}

StartRecordingDialogController::StartRecordingDialogController(
    std::string entityId, std::string sessionId, StartRecordingDialogServices services,
    QObject *parent)
    : QObject(parent), m_entityId(std::move(entityId)), m_sessionId(std::move(sessionId)),
      m_services(std::move(services)), m_l10n(*this, [this] { Q_EMIT changed(); })
{
    // The camera lists follow every change, so their tiles change in place.
    connect(this, &StartRecordingDialogController::changed, this, [this] {
        // This is the constructor's first connection to changed. Qt calls slots in the order they
        // were connected, so views that connect later find the lists already up to date.
        m_freeCameras->setRows(freeCameraRows());
        m_busyCameras->setRows(busyCameraRows());
    });
    // The storage is looked at again before a recording may fill it; the answer is not waited
    // for.
    if (m_services.refreshStorage)
        m_services.refreshStorage();
    if (auto *player = m_services.preview.get()) {
        m_values = player->valueStream().listen([this](const ZavroVideoPlayerValue &) {
            if (!m_closed)
                Q_EMIT changed();
        });
        // m_hasPlayed latches at the first playback of the selected camera and is cleared only by
        // selectCamera. Later pauses therefore do not bring the loading state back.
        m_playing = player->playingStream().listen([this](bool playing) {
            if (playing && !m_hasPlayed && !m_closed) {
                m_hasPlayed = true;
                Q_EMIT changed();
            }
        });
        // Buffering is read from the concrete controller; with another kind of player m_buffering
        // stays as it is and previewState goes by the status alone.
        if (auto *impl = dynamic_cast<ZavroVideoPlayerControllerImpl *>(player)) {
            m_buffers = impl->bufferingStream().listen([this](bool buffering) {
                // Repeated values are dropped, so changed fires only when buffering really turns
                // on or off.
                if (m_closed || buffering == m_buffering)
                    return;
                m_buffering = buffering;
                Q_EMIT changed();
            });
        }
    }
    if (m_services.box) {
        m_state = m_services.box->current();
        m_boxSubscription = m_services.box->watch().listen(
            [this](const ZavroBoxState &state) { onBoxState(state); });
    }
    // Runs without a box as well, so that the lists and the view get their first changed signal in
    // either case.
    onBoxState(m_state);
}

StartRecordingDialogController::~StartRecordingDialogController()
{
    close();
}

void StartRecordingDialogController::close()
{
    if (m_closed)
        return;
    // Set before the teardown, so that callbacks set off by it find the dialog closed and do
    // nothing.
    m_closed = true;
    m_tasks.close();
    m_boxSubscription.cancel();
    m_values.cancel();
    m_buffers.cancel();
    m_playing.cancel();
    m_titleSubscriptions.clear();
    // The player and the viewport are disposed but their pointers stay set; previewPlayer and
    // currentViewport therefore go by m_closed to return null.
    if (m_services.preview)
        m_services.preview->dispose();
    if (m_services.viewport)
        m_services.viewport->dispose();
}

void StartRecordingDialogController::onBoxState(const ZavroBoxState &state)
{
    if (m_closed)
        return;
    m_state = state;
    // Without a connected box the choice is emptied even if the state still lists cameras, so
    // nothing can be picked or stopped from an old list.
    m_choice = std::holds_alternative<BoxDiscoveryConnected>(state.discoveryStatus)
                   ? boxCameraChoice(state)
                   : BoxCameraChoice{};
    // The busy tiles name their sessions as the titles become known.
    for (const auto &busy : m_choice.busy) {
        // Each session is subscribed to once, however many box states arrive. The subscription
        // stays until close, so a title is still known when its session turns up again on a
        // camera.
        if (!busy.sessionId || !m_services.sessionTitle ||
            m_titleSubscriptions.contains(*busy.sessionId))
            continue;
        // A copy for the lambda: busy lives in m_choice, which the next box state replaces.
        const auto id = *busy.sessionId;
        m_titleSubscriptions[id] =
            m_services.sessionTitle(id).listen([this, id](const std::optional<std::string> &title) {
                // An empty title removes the entry, so the tile falls back to no title instead of
                // keeping an old one.
                if (title)
                    m_titles[id] = *title;
                else
                    m_titles.erase(id);
                if (!m_closed)
                    Q_EMIT changed();
            });
    }
    // A selected camera that became busy or vanished counts as no selection. With other cameras
    // free, the choice moves to the first of them; with none free, the old id stays and start
    // refuses it.
    const bool selectionFree =
        m_selected && std::any_of(m_choice.free.begin(), m_choice.free.end(),
                                  [&](const BoxCamera &c) { return c.id == *m_selected; });
    if (!m_choice.free.empty() && !selectionFree && !m_selectionQueued) {
        // The first free camera is chosen once the frame that shows the list is drawn.
        m_selectionQueued = true;
        // The timer has this object as its context, so Qt drops the call if the object goes first.
        // The flag keeps several box states in a row from queueing more than one call.
        QTimer::singleShot(0, this, [this] {
            m_selectionQueued = false;
            if (m_closed || m_choice.free.empty())
                return;
            // Everything is checked again, because by now the user may have picked a camera or a
            // newer box state may have changed the list.
            const bool stillFree =
                m_selected && std::any_of(m_choice.free.begin(), m_choice.free.end(),
                                          [&](const BoxCamera &c) { return c.id == *m_selected; });
            if (!stillFree)
                selectCamera(m_choice.free.front().id);
        });
    }
    Q_EMIT changed();
}

// The pointer leads into m_state and holds only until the next box state, so it must not be kept
// across a co_await. Null when the box no longer lists the camera.
const BoxCamera *StartRecordingDialogController::cameraOf(std::int64_t id) const
{
    for (const auto &camera : m_state.cameras)
        if (camera.id == id)
            return &camera;
    return nullptr;
}

// Refuses when either permission service is absent. The rights are read at each call, so a change
// counts from the next question on.
bool StartRecordingDialogController::mayRecordFor(const std::string &entityId) const
{
    if (!m_services.permissions || !m_services.permissionService)
        return false;
    return m_services.permissionService
        ->decide(m_services.permissions->current(), Permission::StartRecording,
                 SessionScope{entityId, m_state.connectedRecorderId()})
        .isAllowed();
}

bool StartRecordingDialogController::mayStop(const BusyBoxCamera &busy) const
{
    // A camera that records this session without naming its team records for this team. One
    // whose team is unknown belongs to no team the user is a member of: only the box's admin
    // may stop it.
    if (busy.entityId)
        return mayRecordFor(*busy.entityId);
    // An empty team id stands for an unknown team. A camera without a session never equals
    // m_sessionId, so it takes this path too.
    return mayRecordFor(busy.sessionId == m_sessionId ? m_entityId : std::string());
}

StartRecordingDialogController::Status StartRecordingDialogController::status() const
{
    if (!std::holds_alternative<BoxDiscoveryConnected>(m_state.discoveryStatus))
        return Status::NotConnected;
    // Goes by the two lists, not by the box's cameras: if all of them are neither free nor
    // occupied, the status is still NoCameras.
    if (m_choice.free.empty() && m_choice.busy.empty())
        return Status::NoCameras;
    return Status::Cameras;
}

QVariantList StartRecordingDialogController::freeCameraRows() const
{
    QVariantList list;
    // The number goes out twice, as text in id and as a 64-bit integer in cameraId, the type that
    // selectCamera takes. While nothing is selected, the empty m_selected equals no camera.
    for (const auto &camera : m_choice.free)
        list.append(QVariantMap{{QStringLiteral("id"), QString::number(camera.id)},
                                {QStringLiteral("cameraId"), qint64(camera.id)},
                                {QStringLiteral("name"), QString::fromStdString(camera.name)},
                                {QStringLiteral("selected"), m_selected == camera.id}});
    return list;
}

QVariantList StartRecordingDialogController::busyCameraRows() const
{
    // Read once, so that all banner texts of one refresh are measured against the same moment.
    const auto now = std::chrono::system_clock::now();
    QVariantList list;
    for (const auto &busy : m_choice.busy) {
        QString title;
        if (busy.sessionId) {
            if (const auto it = m_titles.find(*busy.sessionId); it != m_titles.end())
                title = QString::fromStdString(it->second);
        }
        // Own needs both the session and the team to match. A camera that records this session
        // without naming a team is not own, but it gets no jump either, since showJump asks for a
        // team.
        const bool own = busy.sessionId == m_sessionId && busy.entityId == m_entityId;
        QVariantMap row;
        row.insert(QStringLiteral("id"), QString::number(busy.camera.id));
        row.insert(QStringLiteral("cameraId"), qint64(busy.camera.id));
        row.insert(QStringLiteral("name"), QString::fromStdString(busy.camera.name));
        row.insert(QStringLiteral("disrupted"), busy.disrupted);
        row.insert(QStringLiteral("bannerText"),
                   busy.disrupted ? disruptionBannerText(busy.camera, now) : QString());
        row.insert(QStringLiteral("hasSession"), busy.sessionId.has_value());
        row.insert(QStringLiteral("title"), title);
        row.insert(QStringLiteral("since"),
                   busy.startedAt ? QString::fromStdString(startedAtText(*busy.startedAt))
                                  : QString());
        row.insert(QStringLiteral("showJump"), busy.sessionId && busy.entityId && !own);
        row.insert(QStringLiteral("showStop"), busy.stopRecordingId.has_value() && mayStop(busy));
        // Keyed by recording and not by camera, so a new recording on the same camera does not
        // start out as stopping.
        row.insert(QStringLiteral("stopping"),
                   busy.stopRecordingId && m_stopping.contains(*busy.stopRecordingId));
        list.append(row);
    }
    return list;
}

PreviewState StartRecordingDialogController::previewState() const
{
    const auto *player = m_services.preview.get();
    // Failure comes before everything else, even if the camera has already played.
    if (m_previewRefused || (player && player->value().status == ZavroVideoPlayerStatus::kFailure))
        return PreviewState::PreviewFailure;
    const auto status = player ? player->value().status : ZavroVideoPlayerStatus::kNoSource;
    // Loading shows from the selection until the first playback. A selected camera with status
    // kSuccess that still buffers is loading; once playing arrives it is quiet, and later
    // buffering leaves it so. With no selection, no source and no buffering there is nothing to
    // wait for.
    const bool quiet =
        m_hasPlayed ||
        (status != ZavroVideoPlayerStatus::kLoading &&
         (!m_selected || status == ZavroVideoPlayerStatus::kSuccess) && !m_buffering);
    return quiet ? PreviewState::PreviewNone : PreviewState::PreviewLoading;
}

QString StartRecordingDialogController::previewError() const
{
    // A refused address has no text here, although previewState reports PreviewFailure for it.
    if (m_previewRefused)
        return {};
    const auto *player = m_services.preview.get();
    if (!player || !player->value().failure)
        return {};
    // The player's failure carries the engine's own words; the dialog says what failed in the
    // App's, and the log keeps the engine's.
    return QString::fromStdString(standardMessage(*player->value().failure, m_l10n.get()));
}

ZavroVideoPlayerControllerImpl *StartRecordingDialogController::previewPlayer() const
{
    return m_closed ? nullptr
                    : dynamic_cast<ZavroVideoPlayerControllerImpl *>(m_services.preview.get());
}

ZavroViewPortController *StartRecordingDialogController::currentViewport() const
{
    return m_closed ? nullptr : m_services.viewport.get();
}

void StartRecordingDialogController::watchCurrentPlayer(QObject *context,
                                                        std::function<void()> changed)
{
    // The connection ends with context. As changed also fires for titles, box states and much
    // else, the callback has to cope with being called while the player is still the same.
    connect(this, &StartRecordingDialogController::changed, context, std::move(changed));
}

void StartRecordingDialogController::selectCamera(qint64 cameraId)
{
    // Selecting the current camera again does not reload its preview.
    if (m_closed || m_selected == cameraId)
        return;
    const auto *camera = cameraOf(cameraId);
    if (!camera)
        return;
    m_selected = cameraId;
    // Cleared before the new preview loads, so that previewState can report loading again for this
    // camera.
    m_hasPlayed = false;
    m_buffering = false;
    loadPreview(*camera);
    Q_EMIT changed();
}

void StartRecordingDialogController::loadPreview(const BoxCamera &camera)
{
    const auto stream = previewStreamOf(camera);
    // A camera without streams leaves the player as it was.
    if (!stream || !m_services.preview)
        return;
    const auto url = validatedRtspCameraPreviewUrl(stream->url);
    if (!url) {
        // Kept apart from the player's own failure: previewState reports the refusal whatever
        // status the player is in.
        m_previewRefused =
            Failure::notAvailable("RTSP camera preview", std::nullopt)
                .withSupportData(nlohmann::ordered_json{{"details", std::to_string(camera.id)}});
        // The camera shown before must not keep playing under the refusal.
        if (auto *player = previewPlayer())
            player->setSourceError(*m_previewRefused);
        else
            m_tasks.start(m_services.preview->pause());
        return;
    }
    // A usable address ends the refusal left by an earlier camera.
    m_previewRefused.reset();
    // Each side falls back on its own: a camera that reports 0 by 720 gets 1920 by 720, and one
    // without any size 1920 by 1080.
    const VideoSize size{camera.width >= 1 ? double(camera.width) : fallbackWidth,
                         camera.height >= 1 ? double(camera.height) : fallbackHeight};
    if (m_services.viewport) {
        m_services.viewport->updateContent({size.width, size.height}, 0,
                                           ContentScaling::FitHorizontally);
        m_services.viewport->setMode(ViewMode::Autozoom);
    }
    VideoInfo video;
    video.id = "start_recording_preview_" + std::to_string(camera.id);
    video.size = size;
    video.liveUrl = *url;
    m_tasks.start(m_services.preview->load(std::move(video), std::nullopt, true));
}

// If the box already records this session on the camera, the goal of the dialog is reached and it
// asks to close. Callers must return at once on true, since the receiver of closeRequested may
// take the dialog down.
bool StartRecordingDialogController::closeIfRecordingThisSession(std::int64_t cameraId)
{
    const auto *camera = cameraOf(cameraId);
    if (!camera || !m_state.occupiesFor(*camera, m_sessionId))
        return false;
    Q_EMIT closeRequested();
    return true;
}

void StartRecordingDialogController::start()
{
    if (m_closed || !m_selected || m_starting)
        return;
    if (closeIfRecordingThisSession(*m_selected))
        return;
    const auto *camera = cameraOf(*m_selected);
    if (!camera || !ZavroBoxState::isFreeToStart(*camera) || !m_services.startRecording)
        return;
    // Asked last, so the user hears of missing rights only for a start that nothing else rules
    // out.
    if (!mayRecordFor(m_entityId)) {
        m_log.info("start refused: no right to start recordings for this session");
        Q_EMIT startFailed(StartFailure::StartNotAllowed);
        return;
    }
    m_tasks.start(runStart(*m_selected));
}

QCoro::Task<> StartRecordingDialogController::runStart(std::int64_t cameraId)
{
    QPointer self(this);
    // A QCoro task runs up to its first wait as soon as it is called, so this is set before start
    // returns, and a second press finds m_starting true.
    m_starting = true;
    Q_EMIT changed();
    auto useCase = m_services.startRecording;
    const auto result = co_await useCase->call(cameraId, m_entityId, m_sessionId);
    // The pointer is tested first: if the object is gone, m_closed must not be read any more.
    if (!self || m_closed)
        co_return;
    // On success m_starting stays true, so no second start can slip in while the dialog closes.
    if (result.ok()) {
        Q_EMIT closeRequested();
        co_return;
    }
    m_log.warning("start on camera " + std::to_string(cameraId) + " failed",
                  ErrorInfo(result.failure()));
    // The box may record this session on that camera after all.
    if (closeIfRecordingThisSession(cameraId))
        co_return;
    // Reset before the failure is announced, so that the user can try again as soon as the message
    // shows.
    m_starting = false;
    Q_EMIT changed();
    switch (recordingStartFailureOf(result.failure())) {
    case RecordingStartFailure::SessionDeleted:
        Q_EMIT startFailed(StartFailure::StartSessionDeleted);
        break;
    case RecordingStartFailure::CameraBusy:
        Q_EMIT startFailed(StartFailure::StartCameraBusy);
        break;
    case RecordingStartFailure::CouldNotStart:
        Q_EMIT startFailed(StartFailure::StartCouldNotStart);
        break;
    }
}

void StartRecordingDialogController::requestStop(qint64 cameraId)
{
    if (m_closed)
        return;
    for (const auto &busy : m_choice.busy) {
        if (busy.camera.id != cameraId)
            continue;
        // Only leads to the question; nothing is stopped until answerStop. The camera is handed
        // over by value, because m_choice may be replaced while the coroutine waits.
        if (busy.stopRecordingId && !m_stopping.contains(*busy.stopRecordingId) && mayStop(busy))
            m_tasks.start(runRequestStop(busy));
        return;
    }
}

QCoro::Task<> StartRecordingDialogController::runRequestStop(BusyBoxCamera busy)
{
    QPointer self(this);
    QString title;
    if (busy.sessionId && m_services.sessionTitle) {
        // Takes the first value of a new title stream instead of m_titles, so the question waits
        // until that value is there. If the lookup fails or there is no title, the question is
        // still asked, with an empty one.
        auto first = firstValue(m_services.sessionTitle(*busy.sessionId));
        const auto answer = co_await std::move(first);
        if (!self || m_closed)
            co_return;
        if (answer.ok() && answer.value())
            title = QString::fromStdString(*answer.value());
    }
    const auto since =
        busy.startedAt ? QString::fromStdString(startedAtText(*busy.startedAt)) : QString();
    Q_EMIT stopConfirmationRequested(busy.camera.id, title, since);
}

void StartRecordingDialogController::answerStop(qint64 cameraId, bool confirmed)
{
    if (!confirmed || m_closed || !m_services.stopRecording)
        return;
    // Looks the camera up in the current choice: if its recording ended while the question was
    // open, it is no longer found here and nothing is stopped.
    for (const auto &busy : m_choice.busy) {
        if (busy.camera.id != cameraId || !busy.stopRecordingId)
            continue;
        // The box state may have changed while the user confirmed: its camera is asked again.
        if (!m_stopping.contains(*busy.stopRecordingId) && mayStop(busy))
            m_tasks.start(runStop(*busy.stopRecordingId));
        return;
    }
}

QCoro::Task<> StartRecordingDialogController::runStop(std::string recordingId)
{
    QPointer self(this);
    // Entered before the wait, so the tile shows the stop at once and further requests for this
    // recording are turned away.
    m_stopping.insert(recordingId);
    Q_EMIT changed();
    auto useCase = m_services.stopRecording;
    const auto result = co_await useCase->call(recordingId);
    if (!self || m_closed)
        co_return;
    // Removed on success too. The camera stays in the busy list until a box state says otherwise,
    // so for a short while its tile may look as it did before.
    m_stopping.erase(recordingId);
    Q_EMIT changed();
    if (!result.ok()) {
        m_log.warning("stop of recording " + recordingId + " failed", ErrorInfo(result.failure()));
        Q_EMIT stopFailed();
    }
}

void StartRecordingDialogController::jump(qint64 cameraId)
{
    if (m_closed)
        return;
    for (const auto &busy : m_choice.busy) {
        if (busy.camera.id != cameraId)
            continue;
        // The route needs both the team and the session; without either there is nowhere to go and
        // the dialog stays open.
        if (!busy.sessionId || !busy.entityId)
            return;
        // The dialog is asked to close before the app navigates to the other session.
        Q_EMIT closeRequested();
        if (m_services.go) {
            const SceneContainerRef ref(SessionContainerRef{*busy.entityId, *busy.sessionId});
            m_services.go(SceneContainerRoute{ref.toLocation()}.location());
        }
        return;
    }
}

} // namespace zavro
