#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "domain/features/box/zavro_box_state.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppNoticeCenter;
class LanguageChangeWatch;
class OneShotTimer;
class PermissionContextSource;
class PermissionService;
class StartRecordingUseCase;
class StopRecordingUseCase;
class TimerSource;

/// The restart attempts the box makes before it gives up on a camera.
inline constexpr std::int64_t maxCameraRestartAttempts = 5;

/// The label of the reason a camera's recording was aborted.
QString failureClassLabel(const std::optional<std::string> &failureClass);
/// Whole seconds until the camera's next restart, truncated; 0 without one or once it is due.
std::int64_t secondsUntilNextRestart(const BoxCamera &camera,
                                     std::chrono::system_clock::time_point now);
/// The banner's sentence for a disrupted camera in the installed language; empty for a camera
/// that is not disrupted.
QString disruptionBannerText(const BoxCamera &camera, std::chrono::system_clock::time_point now);

/// What the disruption banners of one session need from the rest of the App.
struct RecordingDisruptionServices
{
    std::shared_ptr<ZavroBoxStateSource> box;
    std::shared_ptr<PermissionContextSource> permissions;
    std::shared_ptr<PermissionService> permissionService;
    std::shared_ptr<StartRecordingUseCase> startRecording;
    std::shared_ptr<StopRecordingUseCase> stopRecording;
    /// Completes with true only when the user confirmed stopping.
    std::function<QCoro::Task<bool>()> confirmStop;
    AppNoticeCenter *notices = nullptr;
    std::shared_ptr<TimerSource> timers;
    std::function<std::chrono::system_clock::time_point()> now;
};

/// One banner per camera of the connected box whose recording for this session is restarting or
/// failed to restart, in camera order: its sentence (counting down the seconds to the next
/// restart once a second), and the Retry and Stop actions the user may take. Retry is offered
/// after a failure that a retry can mend (not wrong credentials), Stop only where the owner
/// offers it and the box means to record; neither without the start-recording right, nor while
/// either runs. A failed action is shown as an error notice, also after the banners are gone.
/// Main thread only; owned by the view's owner.
class RecordingDisruptionBanners : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the view's owner with the box state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CameraIdRole = Qt::UserRole + 1,
        KeyRole,
        RetryKeyRole,
        StopKeyRole,
        TextRole,
        FailedRole,
        ShowRetryRole,
        ShowStopRole,
    };

    RecordingDisruptionBanners(RecordingDisruptionServices services, std::string sessionId,
                               std::string fallbackEntityId, bool offerStop,
                               QObject *parent = nullptr);
    ~RecordingDisruptionBanners() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    Q_INVOKABLE void retry(qint64 cameraId);
    Q_INVOKABLE void stop(qint64 cameraId);
    /// Stops listening and counting; running actions still raise their notices.
    void close();

    struct Row
    {
        BoxCamera camera;
        std::string entityId;
        std::optional<std::string> recorderId;
        std::optional<std::string> recordingToStop;
        bool operator==(const Row &) const = default;
    };
    const std::vector<Row> &rows() const { return m_rows; }
    bool showsRetry(std::int64_t cameraId) const;
    bool showsStop(std::int64_t cameraId) const;

Q_SIGNALS:
    void countChanged();

private:
    struct Busy
    {
        bool retrying = false;
        bool stopping = false;
    };
    void onBoxState(const ZavroBoxState &state);
    void setRows(std::vector<Row> rows);
    void refreshAll();
    void restartCountdown();
    const Row *rowOf(std::int64_t cameraId) const;
    bool allowed(const Row &row) const;
    QCoro::Task<> runRetry(Row row);
    QCoro::Task<> runStop(Row row, std::string recordingId);

    RecordingDisruptionServices m_services;
    std::string m_sessionId;
    std::string m_fallbackEntityId;
    bool m_offerStop;
    std::optional<ZavroBoxState> m_lastState;
    std::vector<Row> m_rows;
    std::map<std::int64_t, Busy> m_busy;
    Subscription m_boxSubscription;
    Subscription m_permissionSubscription;
    std::unique_ptr<OneShotTimer> m_countdown;
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
    TaskSet m_tasks;
    bool m_closed = false;
    ZavroLogger m_log{"RecordingDisruptionBanners"};
};

} // namespace zavro
