#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "domain/features/downloads/active_download_state.h"
#include "domain/features/downloads/session_download_dependencies.h"
#include "domain/models/session/media.h"
#include "domain/models/session/session.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class DownloadProgressPublisher;
class FirstValueWaits;
class PlaylistResolver;
class SegmentWorkerPool;
class SessionDownloadStarts;
struct BoxRecording;
template <typename T> class SharedOutcome;

/// A video the engine downloads: an HLS format ("HlsHevc", "hls_h264", ...).
bool isHlsDownloadMedia(const Media &media);

/// A media id the downloads may use as a folder name and URL segment.
bool isDownloadableMediaId(const std::string &mediaId);

/// The session's videos with the connected box's recordings of that session merged in: a
/// recording with a URL becomes a video (replacing the session's video of the same id, whose cloud
/// sources it keeps after the box's), appended in the box's order. The very same list comes back
/// when no recording matches; a recording whose id cannot name a folder is left out.
std::vector<Media> enrichSessionMediaWithBoxRecordings(const std::vector<Media> &media,
                                                       const std::string &sessionId,
                                                       const std::vector<BoxRecording> &recordings);

/// A session's videos as read once, with the box's recordings of it merged in.
struct SessionVideos
{
    std::size_t sessionMediaCount = 0;
    std::size_t boxRecordingCount = 0;
    std::vector<Media> media;
};

/// The videos of a session, read once from its stream with the box's recordings merged in, and
/// a running download kept in line with them: videos it lacks are resolved and added. One sync
/// per session at a time; any number of requests during one lead to exactly one more. Main
/// thread only; owned by the engine, whose `alive` token and tasks it shares.
class SessionMediaSync
{
public:
    SessionMediaSync(const SessionDownloadDependencies &deps, const ActiveDownloads &downloads,
                     PlaylistResolver &playlists, SessionDownloadStarts &starts,
                     DownloadProgressPublisher &progress, SegmentWorkerPool &workers,
                     FirstValueWaits &firstValueWaits, TaskSet &tasks, std::shared_ptr<bool> alive);

    /// The videos of `media` the engine downloads, in their order; an id that cannot name a
    /// folder is left out with a warning.
    std::vector<Media> downloadableMedia(const std::vector<Media> &media) const;
    /// None without a session stream, when the session cannot be read, or once the engine is
    /// gone.
    QCoro::Task<std::optional<SessionVideos>> readSessionVideos(std::string entityId,
                                                                std::string sessionId);
    /// The merged videos, logged under `label`; none as for `readSessionVideos`.
    QCoro::Task<std::optional<std::vector<Media>>>
    sessionMedia(std::string entityId, std::string sessionId, std::string label);
    /// Adds to the session's running download the videos it lacks.
    QCoro::Task<void> syncSessionMedia(std::string entityId, std::string sessionId,
                                       std::string reason);
    /// Whether the session's list of videos changed since the last look, or a video of it
    /// still waits for its playlist and the last sync lies the sync interval back.
    bool sessionMediaMayHaveChanged(const std::string &sessionId,
                                    const std::vector<MediaInterval> &videoIntervals,
                                    const ActiveDownloadState &state);
    void clear();

private:
    using Job = SharedOutcome<bool>;

    QCoro::Task<void> runMediaSyncJob(std::shared_ptr<bool> alive, std::string entityId,
                                      std::string sessionId, std::string reason,
                                      std::shared_ptr<Job> job);
    QCoro::Task<void> runMediaSync(std::string entityId, std::string sessionId, std::string reason);

    const SessionDownloadDependencies &m_deps;
    const ActiveDownloads &m_downloads;
    PlaylistResolver &m_playlists;
    SessionDownloadStarts &m_starts;
    DownloadProgressPublisher &m_progress;
    SegmentWorkerPool &m_workers;
    FirstValueWaits &m_firstValueWaits;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    std::map<std::string, std::shared_ptr<Job>> m_mediaSyncJobs;
    std::set<std::string> m_mediaSyncRequested;
    std::map<std::string, std::vector<MediaInterval>> m_lastVideoIntervals;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
