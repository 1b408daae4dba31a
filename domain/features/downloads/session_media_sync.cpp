/*
 * Works out which videos a session has, from its document and from the box, and feeds those its
 * running download lacks into that download. The free functions filter and merge the videos; the
 * class reads both sources once per sync and keeps one job per session in its map.
 * `syncSessionMedia` starts or joins that job, `runMediaSyncJob` releases its waiters, and
 * `runMediaSync` changes the registered state. A session without a running download is left as it
 * is.
 */
#include "domain/features/downloads/session_media_sync.h"

#include "core/async/shared_outcome.h"
#include "core/format/non_empty.h"
#include "core/format/utf8.h"
#include "core/path/safe_path.h"
#include "core/stream/first_value.h"
#include "domain/features/box/box_recording_format.h"
#include "domain/features/box/watch_box_recordings_use_case.h"
#include "domain/features/downloads/download_progress_publisher.h"
#include "domain/features/downloads/playlist_resolver.h"
#include "domain/features/downloads/segment_worker_pool.h"
#include "domain/features/downloads/session_download_starts.h"

#include <algorithm>

namespace zavro {

namespace {} // namespace

bool isHlsDownloadMedia(const Media &media)
{
    if (!media.format)
        return false;
    const auto type = normalizeDownloadFormatType(media.format->type);
    return type == "hlshevc" || type == "hlsh264";
}

bool isDownloadableMediaId(const std::string &mediaId)
{
    // The id names the media's folder and goes into URLs: one plain path segment, and never the
    // media server's own cache tree.
    return SafePath::isSafeSegment(mediaId) && isValidUtf8(mediaId) &&
           normalizeDownloadFormatType(mediaId) != "v2";
}

// A box recording replaces the session's video of the same id, and the others are appended. With A
// and B in the session and B and C on the box, the result is A, then the box's B and C. When no
// recording is kept, the session's list comes back unchanged.
std::vector<Media> enrichSessionMediaWithBoxRecordings(const std::vector<Media> &media,
                                                       const std::string &sessionId,
                                                       const std::vector<BoxRecording> &recordings)
{
    std::vector<const BoxRecording *> kept;
    for (const auto &recording : recordings) {
        if (recording.sessionId != sessionId || (recording.url.empty() && recording.urlVod.empty()))
            continue;
        if (!isDownloadableMediaId(recording.uuid)) {
            // The id stays out of the log: it is whatever the box sent.
            static const ZavroLogger log{"SessionDownloadEngine"};
            log.warning("Leaving out a box recording whose id cannot name a download folder");
            continue;
        }
        kept.push_back(&recording);
    }
    if (kept.empty())
        return media;
    std::map<std::string, const Media *> byId;
    for (const auto &m : media)
        byId.emplace(m.uuid, &m);

    std::vector<Media> added;
    for (const auto *recording : kept) {
        Media m;
        m.uuid = recording->uuid;
        m.recordingId = recording->uuid;
        m.name = recording->cameraName;
        m.startTime = recording->startTime;
        m.duration = recording->duration;
        m.latency = recording->latency;
        m.size = MediaSize{recording->width, recording->height};
        m.rotation = recording->rotation;
        m.isLive = recording->type == BoxRecordingType::Live;
        m.isStatic = !m.isLive;
        m.isTrackingReleased = true;
        MediaFormat format;
        // The box names the codec; downloads, folders and the player key on the HLS type.
        format.type = hlsFormatTypeOfBoxCodec(recording->videoFormat);
        format.url = recording->urlVod;
        format.liveUrl = nonEmpty(recording->url);
        // The box comes first and has a URL in any case: `url`, or `urlVod` when that is empty, as
        // recordings with neither were left out above.
        format.remoteUrls.push_back(
            {recording->url.empty() ? recording->urlVod : recording->url, MediaSource::Recorder});
        // Replacing the session's video would lose its server sources, so they are carried over
        // behind the box. Its other sources are dropped.
        if (const auto same = byId.find(recording->uuid);
            same != byId.end() && same->second->format)
            for (const auto &remote : same->second->format->remoteUrls)
                if (remote.source == MediaSource::Server)
                    format.remoteUrls.push_back(remote);
        m.format = std::move(format);
        added.push_back(std::move(m));
    }
    std::vector<Media> merged;
    for (const auto &m : media)
        if (std::none_of(added.begin(), added.end(),
                         [&](const Media &a) { return a.uuid == m.uuid; }))
            merged.push_back(m);
    merged.insert(merged.end(), added.begin(), added.end());
    return merged;
}

SessionMediaSync::SessionMediaSync(const SessionDownloadDependencies &deps,
                                   const ActiveDownloads &downloads, PlaylistResolver &playlists,
                                   SessionDownloadStarts &starts,
                                   DownloadProgressPublisher &progress, SegmentWorkerPool &workers,
                                   FirstValueWaits &firstValueWaits, TaskSet &tasks,
                                   std::shared_ptr<bool> alive)
    : m_deps(deps), m_downloads(downloads), m_playlists(playlists), m_starts(starts),
      m_progress(progress), m_workers(workers), m_firstValueWaits(firstValueWaits), m_tasks(tasks),
      m_alive(std::move(alive))
{}

std::vector<Media> SessionMediaSync::downloadableMedia(const std::vector<Media> &media) const
{
    std::vector<Media> kept;
    for (const auto &m : media) {
        if (!isHlsDownloadMedia(m))
            continue;
        if (!isDownloadableMediaId(m.uuid)) {
            m_log.warning("Leaving out a video whose id cannot name a download folder");
            continue;
        }
        kept.push_back(m);
    }
    return kept;
}

// A job under way is not stopped: it holds its own pointer and finishes. With the stored intervals
// gone, the next `sessionMediaMayHaveChanged` reports a change.
void SessionMediaSync::clear()
{
    m_mediaSyncJobs.clear();
    m_mediaSyncRequested.clear();
    m_lastVideoIntervals.clear();
}

// None means that the session could not be read, which differs from a session read with no videos.
// The box is optional: when it is missing, gives no value or fails, the session's own videos are
// used alone.
QCoro::Task<std::optional<SessionVideos>> SessionMediaSync::readSessionVideos(std::string entityId,
                                                                              std::string sessionId)
{
    auto alive = m_alive;
    if (!m_deps.watchSession)
        co_return std::nullopt;
    auto readingSession = firstValue(m_deps.watchSession(entityId, sessionId), m_firstValueWaits);
    const auto first = co_await std::move(readingSession);
    if (!*alive || !first || !first->ok())
        co_return std::nullopt;
    const Session session = first->value();
    std::vector<BoxRecording> recordings;
    if (m_deps.watchBoxRecordings) {
        auto readingBox = firstValue(m_deps.watchBoxRecordings->call(), m_firstValueWaits);
        const auto box = co_await std::move(readingBox);
        if (!*alive)
            co_return std::nullopt;
        if (box && box->ok())
            recordings = box->value();
    }
    SessionVideos videos{session.media.size(), recordings.size(),
                         enrichSessionMediaWithBoxRecordings(session.media, sessionId, recordings)};
    co_return videos;
}

QCoro::Task<std::optional<std::vector<Media>>>
SessionMediaSync::sessionMedia(std::string entityId, std::string sessionId, std::string label)
{
    auto reading = readSessionVideos(entityId, sessionId);
    auto videos = co_await std::move(reading);
    if (!videos)
        co_return std::nullopt;
    m_log.info(label + " for " + sessionId +
               ": session.media=" + std::to_string(videos->sessionMediaCount) +
               ", boxRecordings=" + std::to_string(videos->boxRecordingCount) +
               ", enriched=" + std::to_string(videos->media.size()));
    std::vector<Media> merged = std::move(videos->media);
    co_return merged;
}

// A call during a run waits for that run to end, not for the further run it asks for.
QCoro::Task<void> SessionMediaSync::syncSessionMedia(std::string entityId, std::string sessionId,
                                                     std::string reason)
{
    auto job = m_mediaSyncJobs[sessionId];
    if (job) {
        m_mediaSyncRequested.insert(sessionId);
    } else {
        job = std::make_shared<Job>();
        // Stored before the job is started, as a QCoro task runs at once up to its first
        // suspension. A job that ends without suspending, for example because no download runs,
        // must find itself in the map to be erased.
        m_mediaSyncJobs[sessionId] = job;
        m_tasks.start(runMediaSyncJob(m_alive, entityId, sessionId, reason, job));
    }
    auto waiting = Job::wait(job);
    co_await std::move(waiting);
}

QCoro::Task<void> SessionMediaSync::runMediaSyncJob(std::shared_ptr<bool> alive,
                                                    std::string entityId, std::string sessionId,
                                                    std::string reason, std::shared_ptr<Job> job)
{
    // An exception that passed this point would skip `complete` and leave the callers of
    // `syncSessionMedia` waiting.
    try {
        auto syncing = runMediaSync(entityId, sessionId, reason);
        co_await std::move(syncing);
    } catch (const std::exception &error) {
        if (*alive)
            m_log.warning("Media sync of " + sessionId + " failed",
                          ErrorInfo("exception", error.what()));
    }
    // Comes before the `alive` check because it needs just the job, so waiters are released even
    // after the engine is gone.
    job->complete(true);
    if (!*alive)
        co_return;
    // After `clear` the map may hold a newer job under this id, which must stay. The entry goes
    // before the further run is started, or that run would find a job and merely ask for another.
    if (const auto it = m_mediaSyncJobs.find(sessionId);
        it != m_mediaSyncJobs.end() && it->second == job)
        m_mediaSyncJobs.erase(it);
    // Any number of requests during a run lead to exactly one more.
    if (m_mediaSyncRequested.erase(sessionId))
        m_tasks.start(syncSessionMedia(entityId, sessionId, reason));
}

QCoro::Task<void> SessionMediaSync::runMediaSync(std::string entityId, std::string sessionId,
                                                 std::string reason)
{
    auto alive = m_alive;
    const auto state = m_downloads.find(sessionId);
    if (!state || state->retired)
        co_return;
    // Set before the read, so a failed attempt also holds back the next sync that
    // `sessionMediaMayHaveChanged` would allow by time.
    state->lastMediaSyncAt = m_deps.clock();
    auto reading = sessionMedia(entityId, sessionId, "Media sync (" + reason + ")");
    const auto media = co_await std::move(reading);
    if (!*alive || !media || !m_downloads.isCurrent(state))
        co_return;
    std::vector<Media> fresh;
    // With A in `segmentsByMedia` and B in `mediaResolutions`, a read of A, B and C leaves just C.
    // Being in `unresolvedMedia` does not exclude a video, so a retry can reach it again.
    for (const auto &m : downloadableMedia(*media))
        if (!state->segmentsByMedia.count(m.uuid) && !state->mediaResolutions.count(m.uuid))
            fresh.push_back(m);
    if (fresh.empty())
        co_return;
    std::string ids;
    for (const auto &m : fresh)
        ids += (ids.empty() ? "" : ", ") + m.uuid;
    m_log.info("Session " + sessionId + " has " + std::to_string(fresh.size()) +
               " recording(s) not in its download yet: " + ids);
    for (const auto &m : fresh) {
        auto adding = m_playlists.addMedia(state, m);
        co_await std::move(adding);
        if (!*alive || !m_downloads.isCurrent(state))
            co_return;
    }
    m_starts.afterMediaResolved(*state);
    state->statusHoldExpired = true;
    m_progress.emitProgress(*state);
    m_workers.pumpGlobalWorkers();
}

// Answers and remembers in one call: the new intervals are stored before the answer, so a second
// call with the same ones sees no change in them. The first call for a session says yes.
bool SessionMediaSync::sessionMediaMayHaveChanged(const std::string &sessionId,
                                                  const std::vector<MediaInterval> &videoIntervals,
                                                  const ActiveDownloadState &state)
{
    const auto last = m_lastVideoIntervals.find(sessionId);
    const bool changed = last == m_lastVideoIntervals.end() || last->second != videoIntervals;
    m_lastVideoIntervals[sessionId] = videoIntervals;
    if (changed)
        return true;
    if (state.unresolvedMedia.empty())
        return false;
    if (!state.lastMediaSyncAt)
        return true;
    // Unchanged intervals still lead to a sync while a video waits for its playlist, but at a
    // pace. With an interval of 10 s and a last sync at 100 s, 109 s says no and 110 s says yes.
    return m_deps.clock() - *state.lastMediaSyncAt >= m_deps.timing.mediaSyncInterval;
}

} // namespace zavro
