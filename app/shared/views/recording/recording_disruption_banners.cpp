/*
 * Keeps a row per disrupted camera and works out its sentence and buttons whenever a view reads
 * them. Box states go through onBoxState, which builds the rows, to setRows, which resets the
 * model and the countdown; timer ticks and changes of language, permissions or busy flags only
 * make views read again. retry and stop repeat the check behind their button, then run a coroutine
 * that marks the camera busy, awaits the use case and reports a failure as a notice. After close,
 * a running coroutine no longer touches the model.
 */
#include "app/shared/views/recording/recording_disruption_banners.h"

#include "app/shared/keys/view_keys.h"
#include "app/shared/l10n/language_change_watch.h"
#include "app/shared/notices/app_notice_center.h"
#include "core/async/timer_source.h"
#include "domain/features/box/recording_use_cases.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include <QCoreApplication>
#include <QPointer>

namespace zavro {

namespace {

constexpr auto countdownInterval = std::chrono::seconds{1};

} // namespace

QString failureClassLabel(const std::optional<std::string> &failureClass)
{
    // A missing class becomes an empty string and, like a class not listed here, ends at the
    // general label at the bottom.
    const std::string value = failureClass.value_or("");
    if (value == "auth_failed")
        return QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                           "Wrong camera credentials");
    if (value == "network_unreachable")
        return QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                           "Camera unreachable");
    if (value == "stream_unstable")
        return QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                           "Unstable connection");
    if (value == "stream_frozen")
        return QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                           "Camera stream frozen");
    if (value == "disk_full")
        return QCoreApplication::translate("zavro::RecordingDisruptionBanners", "Storage full");
    if (value == "internal")
        return QCoreApplication::translate("zavro::RecordingDisruptionBanners", "Internal error");
    return QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                       "Lost connection to camera");
}

std::int64_t secondsUntilNextRestart(const BoxCamera &camera,
                                     std::chrono::system_clock::time_point now)
{
    if (!camera.nextRestartAt)
        return 0;
    // The cast cuts toward zero: 2.9 seconds left gives 2 and 0.4 gives 0. A restart 3 seconds
    // overdue gives -3, which the clamp below turns into 0.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(*camera.nextRestartAt - now).count();
    return std::max<std::int64_t>(0, seconds);
}

QString disruptionBannerText(const BoxCamera &camera, std::chrono::system_clock::time_point now)
{
    if (camera.runtimeState == BoxCameraRuntimeState::RestartFailed)
        return QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                           "Recording aborted — %1")
            .arg(failureClassLabel(camera.lastFailureClass));
    if (camera.runtimeState != BoxCameraRuntimeState::Restarting)
        return {};
    const auto seconds = secondsUntilNextRestart(camera, now);
    // Covers a restart that is due and one without a known time, since both count as 0 seconds.
    if (seconds < 1)
        return QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                           "Lost connection to camera — retrying now");
    // Each arg fills the lowest placeholder left, so the order of the calls matters: 12 seconds on
    // attempt 2 reads "retrying in 12s (2/5)".
    return QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                       "Lost connection to camera — retrying in %1s (%2/%3)")
        .arg(seconds)
        .arg(camera.restartAttempts)
        .arg(maxCameraRestartAttempts);
}

RecordingDisruptionBanners::RecordingDisruptionBanners(RecordingDisruptionServices services,
                                                       std::string sessionId,
                                                       std::string fallbackEntityId, bool offerStop,
                                                       QObject *parent)
    : QAbstractListModel(parent), m_services(std::move(services)),
      m_sessionId(std::move(sessionId)), m_fallbackEntityId(std::move(fallbackEntityId)),
      m_offerStop(offerStop)
{
    // The timer is made before the box is listened to, because a box state leads to
    // restartCountdown, which uses m_countdown without a null check. It fires once, so the
    // callback has to arm it again for the next second.
    m_countdown = m_services.timers->createTimer([this] {
        refreshAll();
        restartCountdown();
    });
    m_languageWatch = std::make_unique<LanguageChangeWatch>([this] { refreshAll(); });
    if (m_services.permissions)
        m_permissionSubscription = m_services.permissions->watch().listen(
            [this](const PermissionContext &) { refreshAll(); });
    // Without a box no state arrives and the model stays empty.
    if (m_services.box)
        m_boxSubscription = m_services.box->watch().listen(
            [this](const ZavroBoxState &state) { onBoxState(state); });
}

RecordingDisruptionBanners::~RecordingDisruptionBanners()
{
    close();
}

void RecordingDisruptionBanners::close()
{
    // Never set back. It keeps restartCountdown from arming the timer again and tells running
    // coroutines to leave the rows alone. The language watch is not ended here, so rows still
    // present are translated anew.
    m_closed = true;
    m_boxSubscription.cancel();
    m_permissionSubscription.cancel();
    if (m_countdown)
        m_countdown->stop();
}

int RecordingDisruptionBanners::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordingDisruptionBanners::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const auto &row = m_rows[std::size_t(index.row())];
    const auto id = row.camera.id;
    switch (role) {
    case CameraIdRole: return qint64(id);
    case KeyRole: return QString::fromStdString(BoxViewKeys::disruptionBanner(id));
    case RetryKeyRole: return QString::fromStdString(BoxViewKeys::disruptionRetryButton(id));
    case StopKeyRole: return QString::fromStdString(BoxViewKeys::disruptionStopButton(id));
    // Computed from the clock at the moment of reading, so a dataChanged is all it takes to move
    // the countdown on.
    case TextRole: return disruptionBannerText(row.camera, m_services.now());
    case FailedRole: return row.camera.runtimeState == BoxCameraRuntimeState::RestartFailed;
    case ShowRetryRole: return showsRetry(id);
    case ShowStopRole: return showsStop(id);
    default: return {};
    }
}

QHash<int, QByteArray> RecordingDisruptionBanners::roleNames() const
{
    return {{CameraIdRole, "cameraId"},   {KeyRole, "bannerKey"},    {RetryKeyRole, "retryKey"},
            {StopKeyRole, "stopKey"},     {TextRole, "bannerText"},  {FailedRole, "failed"},
            {ShowRetryRole, "showRetry"}, {ShowStopRole, "showStop"}};
}

void RecordingDisruptionBanners::onBoxState(const ZavroBoxState &state)
{
    // Only the cameras, the recordings and the connected box change what is shown.
    if (m_lastState && m_lastState->cameras == state.cameras &&
        m_lastState->recordings == state.recordings &&
        m_lastState->connectedRecorderId() == state.connectedRecorderId())
        return;
    // The first state gets here whatever it holds, as nothing is stored yet. States skipped above
    // are not stored, but they match the stored one in all that is compared.
    m_lastState = state;
    std::vector<Row> rows;
    for (const auto &camera : state.disruptedCamerasOf(m_sessionId)) {
        const auto *latest = state.latestRecordingOf(camera);
        // The entity of the latest recording wins over the fallback. It is used both for the
        // permission check and for starting the recording again.
        Row row{camera, latest && latest->entityId ? *latest->entityId : m_fallbackEntityId,
                state.connectedRecorderId(), std::nullopt};
        // A running recording is the one to stop; between restart attempts there may be none, and
        // then the latest one is taken. With neither, recordingToStop stays empty and Stop is not
        // shown.
        if (m_offerStop && camera.recordingIntent) {
            if (camera.activeRecording)
                row.recordingToStop = camera.activeRecording->recordingId;
            else if (latest)
                row.recordingToStop = latest->uuid;
        }
        rows.push_back(std::move(row));
    }
    setRows(std::move(rows));
}

void RecordingDisruptionBanners::setRows(std::vector<Row> rows)
{
    // Compared before the move below replaces the old rows. The signal waits until the reset is
    // over, so a listener that reads count gets the new size.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
    restartCountdown();
}

void RecordingDisruptionBanners::refreshAll()
{
    // An empty model has no first or last index to report.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void RecordingDisruptionBanners::restartCountdown()
{
    if (m_closed)
        return;
    // Stopped first, so the countdown stays off when no camera is restarting. A new set of rows
    // begins a full second again.
    m_countdown->stop();
    // One restarting camera is enough, since a tick refreshes all rows together.
    for (const auto &row : m_rows) {
        if (row.camera.runtimeState == BoxCameraRuntimeState::Restarting) {
            m_countdown->start(countdownInterval);
            return;
        }
    }
}

// The pointer leads into m_rows and is valid only until setRows replaces them, so callers must not
// keep it across a co_await.
const RecordingDisruptionBanners::Row *
RecordingDisruptionBanners::rowOf(std::int64_t cameraId) const
{
    for (const auto &row : m_rows)
        if (row.camera.id == cameraId)
            return &row;
    return nullptr;
}

bool RecordingDisruptionBanners::allowed(const Row &row) const
{
    // A missing permission service counts as a refusal, which hides both Retry and Stop.
    if (!m_services.permissions || !m_services.permissionService)
        return false;
    // Stop is judged by the start-recording right as well, within the entity and recorder stored
    // in the row.
    return m_services.permissionService
        ->decide(m_services.permissions->current(), Permission::StartRecording,
                 SessionScope{row.entityId, row.recorderId})
        .isAllowed();
}

bool RecordingDisruptionBanners::showsRetry(std::int64_t cameraId) const
{
    const auto *row = rowOf(cameraId);
    if (!row || row->camera.runtimeState != BoxCameraRuntimeState::RestartFailed)
        return false;
    // A camera without an entry is idle. Either action hides both buttons, so a retry and a stop
    // marked busy don't overlap on one camera.
    const auto busy = m_busy.find(cameraId);
    if (busy != m_busy.end() && (busy->second.retrying || busy->second.stopping))
        return false;
    // Wrong credentials fail again until someone fixes them on the box.
    return allowed(*row) && row->camera.lastFailureClass != "auth_failed";
}

bool RecordingDisruptionBanners::showsStop(std::int64_t cameraId) const
{
    const auto *row = rowOf(cameraId);
    if (!row || !row->recordingToStop)
        return false;
    const auto busy = m_busy.find(cameraId);
    if (busy != m_busy.end() && (busy->second.retrying || busy->second.stopping))
        return false;
    return allowed(*row);
}

void RecordingDisruptionBanners::retry(qint64 cameraId)
{
    // Asked again because a tap may arrive after the row has changed. A yes also proves that the
    // row exists, so the pointer below can be dereferenced.
    if (!showsRetry(cameraId))
        return;
    m_tasks.start(runRetry(*rowOf(cameraId)));
}

void RecordingDisruptionBanners::stop(qint64 cameraId)
{
    if (!showsStop(cameraId))
        return;
    const auto *row = rowOf(cameraId);
    // The row and the id are passed by value, so the coroutine has its own copies when the rows
    // are replaced while it waits. showsStop has already made sure that recordingToStop is set.
    m_tasks.start(runStop(*row, *row->recordingToStop));
}

QCoro::Task<> RecordingDisruptionBanners::runRetry(Row row)
{
    QPointer self(this);
    const auto cameraId = row.camera.id;
    // The message in the language of the moment the user tapped.
    const auto deletedText =
        QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                    "Recording can't start because the session has been deleted.")
            .toStdString();
    const auto busyText =
        QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                    "This camera is currently recording in another session.")
            .toStdString();
    const auto failedText =
        QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                    "Could not start the recording. Please try again.")
            .toStdString();
    // What the failure path needs after the wait is held in locals, because this object may be
    // gone by then. The notice center is not owned here, hence the guarded pointer.
    QPointer<AppNoticeCenter> notices(m_services.notices);
    auto log = m_log;
    // Marked before the wait, so that a second tap is refused by showsRetry while the first one
    // runs.
    m_busy[cameraId].retrying = true;
    refreshAll();
    // The local shared pointer keeps the use case alive until its call has finished.
    auto useCase = m_services.startRecording;
    const auto result = co_await useCase->call(cameraId, row.entityId, m_sessionId);
    // Only the busy flag depends on this object still being there and open; the log and the notice
    // below go ahead regardless.
    if (self && !self->m_closed) {
        self->m_busy[cameraId].retrying = false;
        self->refreshAll();
    }
    if (result.ok())
        co_return;
    const auto &failure = result.failure();
    log.warning("restart of camera " + std::to_string(cameraId) + " failed", ErrorInfo(failure));
    if (!notices)
        co_return;
    AppNoticeSpec spec;
    // One id per camera, such as recording-restart-failed-7 for camera 7, so repeated failures of
    // a camera share it.
    spec.id = "recording-restart-failed-" + std::to_string(cameraId);
    spec.variant = AppNoticeVariant::Error;
    spec.icon = AppNoticeIcon::ErrorOutline;
    spec.source = AppNoticeSource::Direct;
    // The deleted session is tested first and so wins even if the failure is also a conflict.
    spec.message = isRecordingStartSessionDeleted(failure)   ? deletedText
                   : failure.kind() == FailureKind::Conflict ? busyText
                                                             : failedText;
    notices->upsert(std::move(spec));
}

QCoro::Task<> RecordingDisruptionBanners::runStop(Row row, std::string recordingId)
{
    QPointer self(this);
    const auto cameraId = row.camera.id;
    const auto failedText = QCoreApplication::translate("zavro::RecordingDisruptionBanners",
                                                        "Failed to stop the recording.")
                                .toStdString();
    QPointer<AppNoticeCenter> notices(m_services.notices);
    auto log = m_log;
    // Copied into the coroutine, so that whatever the function captured outlives the wait for the
    // user's answer.
    auto confirm = m_services.confirmStop;
    bool confirmed = false;
    // Without a function to ask the user, confirmed stays false and nothing is stopped.
    if (confirm) {
        auto confirmation = confirm();
        confirmed = co_await std::move(confirmation);
    }
    // The banners may have been closed or destroyed while the question was open, and the lines
    // below use members.
    if (!confirmed || !self || self->m_closed)
        co_return;
    // Set only after the user agreed, so a declined question leaves no flag to clear.
    m_busy[cameraId].stopping = true;
    refreshAll();
    auto useCase = m_services.stopRecording;
    const auto result = co_await useCase->call(recordingId);
    if (self && !self->m_closed) {
        self->m_busy[cameraId].stopping = false;
        self->refreshAll();
    }
    if (result.ok())
        co_return;
    log.warning("stop of interrupted recording " + recordingId + " failed",
                ErrorInfo(result.failure()));
    if (!notices)
        co_return;
    AppNoticeSpec spec;
    spec.id = "recording-stop-failed-" + std::to_string(cameraId);
    spec.variant = AppNoticeVariant::Error;
    spec.icon = AppNoticeIcon::ErrorOutline;
    spec.source = AppNoticeSource::Direct;
    spec.message = failedText;
    notices->upsert(std::move(spec));
}

} // namespace zavro

#include "moc_recording_disruption_banners.cpp"
