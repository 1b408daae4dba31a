#include "app/features/box/box_page_rows.h"

#include "app/features/box/box_kinds.h"
#include "app/features/box/box_list_model.h"
#include "app/features/box/box_recording_card.h"
#include "app/features/box/zavro_box_page_bloc.h"
#include "app/shared/format/time_format.h"
#include "core/async/timer_source.h"

#include <algorithm>

namespace zavro {

namespace {

box_kinds::CameraStatus cameraStatusKind(BoxCameraStatus status)
{
    using K = box_kinds::CameraStatus;
    switch (status) {
    case BoxCameraStatus::Discovered: return K::CameraDiscovered;
    case BoxCameraStatus::Ready: return K::CameraReady;
    case BoxCameraStatus::AuthenticationFailed: return K::CameraAuthenticationFailed;
    case BoxCameraStatus::NotReachable: return K::CameraNotReachable;
    case BoxCameraStatus::StreamNotFound: return K::CameraStreamNotFound;
    case BoxCameraStatus::ConnectionRefused: return K::CameraConnectionRefused;
    case BoxCameraStatus::UnknownError: return K::CameraUnknownError;
    case BoxCameraStatus::Offline: return K::CameraOffline;
    }
    return K::CameraUnknownError;
}

box_kinds::RecordingMark recordingMark(const BoxRecording &recording)
{
    if (recording.abortedAt)
        return box_kinds::RecordingMark::RecordingAborted;
    return recording.type == BoxRecordingType::Finished
               ? box_kinds::RecordingMark::RecordingFinished
               : box_kinds::RecordingMark::RecordingRunning;
}

bool recordsNow(BoxCameraRuntimeState state)
{
    return state == BoxCameraRuntimeState::Starting || state == BoxCameraRuntimeState::Recording ||
           state == BoxCameraRuntimeState::Stopping;
}

const QStringList cameraRoles = {QStringLiteral("cameraId"),  QStringLiteral("name"),
                                 QStringLiteral("status"),    QStringLiteral("notShared"),
                                 QStringLiteral("sizeText"),  QStringLiteral("recordingDot"),
                                 QStringLiteral("isSelected")};
const QStringList recordingRoles = {QStringLiteral("uuid"),
                                    QStringLiteral("title"),
                                    QStringLiteral("subtitle"),
                                    QStringLiteral("mark"),
                                    QStringLiteral("isSelected"),
                                    QStringLiteral("showStop"),
                                    QStringLiteral("showActions"),
                                    QStringLiteral("showExclude"),
                                    QStringLiteral("cloudCopy"),
                                    QStringLiteral("showDeleteLocal"),
                                    QStringLiteral("showDeleteEverywhere"),
                                    QStringLiteral("stopping"),
                                    QStringLiteral("busy")};

} // namespace

BoxPageRows::BoxPageRows(std::shared_ptr<TimerSource> timers, Clock now,
                         std::function<void()> onTick)
    : m_timers(std::move(timers)), m_now(std::move(now)), m_onTick(std::move(onTick)),
      m_cameras(std::make_unique<BoxListModel>(cameraRoles)),
      m_recordings(std::make_unique<BoxListModel>(recordingRoles))
{}

BoxPageRows::~BoxPageRows() = default;

void BoxPageRows::show(const ZavroBoxPageState &state, Rights rights, const AppLocalizations &texts)
{
    auto cameras = state.cameras;
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const BoxCamera &a, const BoxCamera &b) { return a.name < b.name; });
    const auto *selectedCamera = std::get_if<BoxCameraSelected>(&state.selection);
    std::vector<QVariantMap> cameraRows;
    for (const auto &camera : cameras) {
        cameraRows.push_back({
            {QStringLiteral("cameraId"), qint64(camera.id)},
            {QStringLiteral("name"), QString::fromStdString(camera.name)},
            {QStringLiteral("status"), int(cameraStatusKind(camera.status))},
            {QStringLiteral("notShared"), camera.notShared},
            {QStringLiteral("sizeText"),
             QStringLiteral("%1x%2").arg(camera.width).arg(camera.height)},
            {QStringLiteral("recordingDot"), recordsNow(camera.runtimeState)},
            {QStringLiteral("isSelected"), selectedCamera && selectedCamera->id == camera.id},
        });
    }
    m_cameras->setRows(std::move(cameraRows));

    std::vector<BoxRecording> recordings;
    for (const auto &recording : state.recordings)
        if (!recording.sessionDeleted)
            recordings.push_back(recording);
    std::stable_sort(recordings.begin(), recordings.end(),
                     [](const auto &a, const auto &b) { return a.startTime > b.startTime; });
    // A card's flags go with the card.
    for (auto it = m_flags.begin(); it != m_flags.end();) {
        const bool listed = std::any_of(recordings.begin(), recordings.end(),
                                        [&](const auto &r) { return r.uuid == it->first; });
        it = listed ? std::next(it) : m_flags.erase(it);
    }
    const auto *selectedRecording = std::get_if<BoxRecordingSelected>(&state.selection);
    const bool canManage = rights.canManage;
    std::vector<QVariantMap> recordingRows;
    const auto now = m_now ? m_now() : std::chrono::system_clock::now();
    bool anyRunning = false;
    for (const auto &recording : recordings) {
        const auto card = boxRecordingCard(recording, canManage, rights.mayManageCloudSync);
        // A running recording lasts from its start until now, a finished one as long as the box
        // says.
        std::optional<std::chrono::milliseconds> duration = recording.duration;
        if (card.running) {
            duration =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - recording.startTime);
            anyRunning = true;
        }
        const auto flags = m_flags.count(recording.uuid) ? m_flags.at(recording.uuid) : CardFlags{};
        recordingRows.push_back({
            {QStringLiteral("uuid"), QString::fromStdString(recording.uuid)},
            {QStringLiteral("title"),
             QString::fromStdString(formatStartTime(texts, recording.startTime))},
            {QStringLiteral("subtitle"),
             duration ? QString::fromStdString(boxRecordingDurationText(*duration)) : QString()},
            {QStringLiteral("mark"), int(recordingMark(recording))},
            {QStringLiteral("isSelected"),
             selectedRecording && selectedRecording->uuid == recording.uuid},
            {QStringLiteral("showStop"), card.showStop},
            {QStringLiteral("showActions"), card.showActionsMenu},
            {QStringLiteral("showExclude"), card.showExclude},
            {QStringLiteral("cloudCopy"), card.completeCloudCopy},
            {QStringLiteral("showDeleteLocal"), card.showDeleteOnBox},
            {QStringLiteral("showDeleteEverywhere"), card.showDeleteEverywhere},
            {QStringLiteral("stopping"), flags.stopping},
            {QStringLiteral("busy"), flags.excluding || flags.deleting},
        });
    }
    m_recordings->setRows(std::move(recordingRows));
    tickWhileRecording(anyRunning);
}

void BoxPageRows::tickWhileRecording(bool recording)
{
    if (!recording) {
        m_durationTick.reset();
        return;
    }
    if (m_durationTick && m_durationTick->isActive())
        return;
    if (!m_durationTick) {
        auto timers = m_timers ? m_timers : qtTimerSource();
        m_durationTick = timers->createTimer([this] { m_onTick(); });
    }
    m_durationTick->start(std::chrono::seconds(1));
}

void BoxPageRows::stop()
{
    m_durationTick.reset();
}

} // namespace zavro
