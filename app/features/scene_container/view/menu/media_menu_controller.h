#pragma once

#include "domain/models/session/media.h"

#include "core/async/task_set.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class KeyedRowsModel;
class NotificationService;
class PlayerPositionCubit;
class SessionPageBloc;
class SetSessionUploadExcludedUseCase;
class StopRecordingUseCase;
class ViewLocalizations;
class WatchSessionUploadExcludedUseCase;
class ZavroBoxStateSource;

/// One video of the media menu.
struct MediaMenuRow
{
    std::string id;
    std::string name;
    bool selected = false;
    /// A video only the box can play plays only while the box is connected.
    bool playable = true;
    /// No format: nothing can play it here.
    bool noFormat = false;
    /// Its recording runs live on the box.
    bool live = false;
    /// The stop button: live on the box and the user may start recordings.
    bool showStop = false;
    bool operator==(const MediaMenuRow &) const = default;
};

/// The session's videos newest first, with what the box and the user's rights allow.
std::vector<MediaMenuRow> mediaMenuRows(const std::vector<Media> &media,
                                        const std::optional<std::string> &selectedId,
                                        bool boxConnected,
                                        const std::set<std::string> &liveRecordingIds,
                                        bool mayStartRecordings);

struct MediaMenuServices
{
    SessionPageBloc *page = nullptr;
    PlayerPositionCubit *position = nullptr;
    std::shared_ptr<ZavroBoxStateSource> box;
    /// Rights in the session of the connected box (none when no box is connected).
    std::function<bool(const std::optional<std::string> &recorderId)> mayStartRecordings;
    std::function<bool(const std::optional<std::string> &recorderId)> mayEditSession;
    std::shared_ptr<StopRecordingUseCase> stopRecording;
    /// The app's stop-recording confirmation: true only when the user confirmed. Without one
    /// nothing is stopped.
    std::function<QCoro::Task<bool>()> confirmStop;
    /// Where a failed stop is reported as a failure notice; without it, a snack bar says so.
    std::shared_ptr<NotificationService> notifications;
    std::shared_ptr<WatchSessionUploadExcludedUseCase> watchUploadExcluded;
    std::shared_ptr<SetSessionUploadExcludedUseCase> setUploadExcluded;
    std::function<void(const std::string &)> notify;
};

/// The media panel of a session with one video source: switching the played video, stopping a
/// live recording on the box, and the switch that keeps the session's videos from the cloud.
/// Owned by the workspace page's session group; main thread only.
class MediaMenuController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace page with its session page")
    Q_PROPERTY(zavro::KeyedRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool uploadExclusionShown READ uploadExclusionShown NOTIFY changed)
    Q_PROPERTY(bool uploadExcluded READ uploadExcluded NOTIFY changed)
    /// The recording row above the videos: while the session is live by its schedule, the user
    /// may start recordings and the box is not about to record, or while a camera of the
    /// session is disrupted.
    Q_PROPERTY(bool controlsRowShown READ controlsRowShown NOTIFY changed)
    Q_MOC_INCLUDE("app/shared/views/lists/keyed_rows_model.h")
public:
    explicit MediaMenuController(MediaMenuServices services, QObject *parent = nullptr);
    ~MediaMenuController() override;

    KeyedRowsModel *rows() const { return m_rows.get(); }
    bool loaded() const;
    bool uploadExclusionShown() const;
    bool uploadExcluded() const { return m_excluded; }
    bool controlsRowShown() const { return m_controlsRow; }

    /// A tap on a video: false when nothing can play it (the view explains why), else true,
    /// after a playable video was selected at the current session moment.
    Q_INVOKABLE bool activate(const QString &mediaId);
    /// Asks the user to confirm, then stops the video's recording on the box while its card
    /// still offers that; the spinner stays until the box no longer reports it live, and a
    /// failure brings the button back with a failure notice.
    Q_INVOKABLE void stopRecording(const QString &mediaId);
    Q_INVOKABLE void toggleUploadExclusion();

Q_SIGNALS:
    void changed();

private:
    void refresh();
    QCoro::Task<> stop(std::string mediaId);
    /// The recording of the video whose card shows its stop button now; none otherwise.
    std::optional<std::string> stoppableRecording(const std::string &mediaId) const;
    QCoro::Task<> writeExclusion(bool before);
    std::optional<std::string> recorderId() const;

    MediaMenuServices m_services;
    std::unique_ptr<KeyedRowsModel> m_rows;
    std::unique_ptr<ViewLocalizations> m_l10n;
    std::set<std::string> m_stopping;
    Subscription m_boxWatch;
    Subscription m_excludedWatch;
    bool m_excluded = false;
    bool m_scheduleLive = false;
    bool m_controlsRow = false;
    Subscription m_scheduleWatch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro
