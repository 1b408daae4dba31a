/*
 * Rebuilds the progress shown for a session that is not downloading from the playlists and segment
 * names already held locally. A caller joins or creates the session's job in m_reconcileJobs; the
 * job runs in the shared task set, and its completion releases the callers waiting on it. The scan
 * first shows a reconciling state, then compares each video's playlist with the stored segments
 * and hands the sum to the progress publisher. After each co_await the scan tests the `alive`
 * token before it touches a member again, because the engine may have gone during the suspension.
 */
#include "domain/features/downloads/download_disk_reconciliation.h"

#include "core/async/shared_outcome.h"
#include "core/time/iso_time.h"
#include "domain/features/downloads/download_progress_publisher.h"
#include "domain/features/downloads/download_source_reachability.h"
#include "domain/features/downloads/download_status_rule.h"
#include "domain/features/downloads/download_status_service.h"
#include "domain/features/downloads/playlist_resolver.h"
#include "domain/features/downloads/session_media_sync.h"

#include <algorithm>

namespace zavro {

namespace {

// Has no media, and publishProgress() persists nothing for such a value, so these statuses reach
// the stream only.
SessionDownloadProgress bare(const std::string &sessionId, DownloadStatus status)
{
    SessionDownloadProgress progress;
    progress.sessionId = sessionId;
    progress.status = status;
    return progress;
}

} // namespace

// The collaborators are held by reference and must outlive this object; the token is shared by
// pointer because a suspended coroutine may read it after the object is gone.
DownloadDiskReconciliation::DownloadDiskReconciliation(const SessionDownloadDependencies &deps,
                                                       const ActiveDownloads &downloads,
                                                       const DownloadSourceReachability &sources,
                                                       DownloadProgressPublisher &progress,
                                                       PlaylistResolver &playlists,
                                                       SessionMediaSync &mediaSync, TaskSet &tasks,
                                                       std::shared_ptr<bool> alive)
    : m_deps(deps), m_downloads(downloads), m_sources(sources), m_progress(progress),
      m_playlists(playlists), m_mediaSync(mediaSync), m_tasks(tasks), m_alive(std::move(alive))
{}

// The ids are taken by value so that the coroutine frame owns them across suspensions, where a
// reference to a caller's string could dangle.
QCoro::Task<void> DownloadDiskReconciliation::reconcileSessionFromDisk(std::string entityId,
                                                                       std::string sessionId,
                                                                       std::string reason)
{
    // A running download reports its own progress.
    if (m_downloads.contains(sessionId))
        co_return;
    // Indexing leaves an empty pointer for a session without a job, which the next test reads as
    // "none running". No suspension lies between this lookup and the store below, so two callers
    // cannot both start a scan.
    auto job = m_reconcileJobs[sessionId];
    if (!job) {
        job = std::make_shared<Job>();
        // Stored before the task starts, because a QCoro task runs at once up to its first
        // suspension: a scan that ended there would find no entry to erase, and a finished job
        // stored afterwards would be joined by later callers without a new scan.
        m_reconcileJobs[sessionId] = job;
        m_tasks.start(runReconcileJob(m_alive, entityId, sessionId, reason, job));
    }
    // The local pointer keeps the outcome alive even when the job has erased its map entry by now
    // or clear() has emptied the map.
    auto waiting = Job::wait(job);
    co_await std::move(waiting);
}

QCoro::Task<void> DownloadDiskReconciliation::runReconcileJob(std::shared_ptr<bool> alive,
                                                              std::string entityId,
                                                              std::string sessionId,
                                                              std::string reason,
                                                              std::shared_ptr<Job> job)
{
    // The error leaves the handler as a flag and a text, so the clean-up and the release of the
    // waiters below are written once for both outcomes.
    bool threw = false;
    std::string what;
    try {
        auto reconciling = doReconcileSessionFromDisk(entityId, sessionId, reason);
        co_await std::move(reconciling);
    } catch (const std::exception &error) {
        threw = true;
        what = error.what();
    }
    // `alive` is this coroutine's own copy and readable after the engine is gone; the log, the
    // publisher and the job map are members and may be used only while it is true.
    if (*alive) {
        if (threw) {
            m_log.warning("Download reconciliation failed for " + sessionId,
                          ErrorInfo("exception", what));
            // A download that began during the scan owns the stream by now, and a failed scan must
            // not cover its status.
            if (!m_downloads.contains(sessionId))
                m_progress.publishProgress(bare(sessionId, DownloadStatus::Failed));
        }
        // clear() may have emptied the map during the scan and a later call may have stored a new
        // job under the same id. Comparing the pointers keeps that newer job in place for others
        // to join.
        if (const auto it = m_reconcileJobs.find(sessionId);
            it != m_reconcileJobs.end() && it->second == job)
            m_reconcileJobs.erase(it);
    }
    // Also runs when the engine has gone, otherwise waiting callers would stay suspended. The
    // entry is erased before this, so a caller that wakes and asks again gets a fresh scan.
    job->complete(true);
}

QCoro::Task<void> DownloadDiskReconciliation::doReconcileSessionFromDisk(std::string entityId,
                                                                         std::string sessionId,
                                                                         std::string reason)
{
    // A copy in the frame, since reading m_alive after a suspension would itself go through an
    // object that may no longer exist.
    auto alive = m_alive;
    const auto startedAt = std::chrono::system_clock::now();
    // Must be asked before show() below, which creates a missing stream and would make the answer
    // always true.
    const bool subjectExisted = m_progress.hasStream(sessionId);
    auto asking = m_deps.statusService->isSessionMarkedForDownload(sessionId);
    const auto marked = co_await std::move(asking);
    if (!*alive)
        co_return;
    // A failed read counts as unmarked; the value goes into the log line and does not steer the
    // scan.
    const bool marker = marked && *marked;
    m_log.info("download reconciliation started sessionId=" + sessionId + " entityId=" + entityId +
               " activationReason=" + reason + " marker=" + (marker ? "true" : "false") +
               " progressSubjectExisted=" + (subjectExisted ? "true" : "false") +
               " scanStartedAt=" + formatIsoTimeUtc(startedAt));
    m_progress.show(bare(sessionId, DownloadStatus::Reconciling));

    if (!m_deps.watchSession)
        co_return;
    auto readingVideos = m_mediaSync.readSessionVideos(entityId, sessionId);
    const auto videos = co_await std::move(readingVideos);
    if (!*alive)
        co_return;
    // Without a list of videos there is nothing to compare, and returning without this emission
    // would leave the stream at reconciling.
    if (!videos) {
        m_progress.emitIdleProgress(sessionId);
        co_return;
    }
    const auto &merged = videos->media;

    std::vector<MediaDownloadProgress> entries;
    std::vector<Media> notDownloaded;
    std::size_t referencedCount = 0;
    std::size_t availableCount = 0;
    for (const auto &media : merged) {
        // media.format is dereferenced right below, so a video without a format has to be dropped
        // here.
        if (!isHlsDownloadMedia(media) || !isDownloadableMediaId(media.uuid))
            continue;
        const auto format = media.format->type;
        const auto uuid = media.uuid;
        auto reading = m_playlists.readLocalPlaylist(format, uuid, true);
        const auto text = co_await std::move(reading);
        if (!*alive)
            co_return;
        // Set aside rather than listed at once: whether it appears depends on the other videos,
        // which is known only after the loop.
        if (!text) {
            notDownloaded.push_back(media);
            continue;
        }
        const auto playlist = m_deps.downloader.parsePlaylistContent(*text);
        if (!playlist)
            continue;
        auto readingNames = m_deps.statusService->getDownloadedSegmentFilenames(format, uuid);
        const auto names = co_await std::move(readingNames);
        if (!*alive)
            co_return;
        auto readingInvalid = m_deps.statusService->getInvalidSegmentFilenames(format, uuid);
        const auto invalidNames = co_await std::move(readingInvalid);
        if (!*alive)
            co_return;
        auto readingBytes = m_deps.statusService->getDownloadedBytes(format, uuid);
        const auto bytes = co_await std::move(readingBytes);
        if (!*alive)
            co_return;

        // A copy, because invalid names are removed from it below. A failed read counts as nothing
        // on disk.
        std::set<std::string> onDisk = names ? *names : std::set<std::string>{};
        std::set<std::string> referenced;
        for (const auto &segment : playlist->segments)
            referenced.insert(segment.filename);
        // An invalid name counts only when the playlist refers to it, so files the playlist does
        // not use cannot raise invalidSegmentCount.
        std::set<std::string> invalid;
        if (invalidNames)
            for (const auto &name : *invalidNames)
                if (referenced.count(name))
                    invalid.insert(name);
        // An invalid segment is not available even though its file exists: with a, b and c on disk
        // and b invalid, `available` becomes 2 of 3 and allDownloaded stays false.
        for (const auto &name : invalid)
            onDisk.erase(name);

        MediaDownloadProgress progress;
        progress.mediaId = uuid;
        progress.formatType = format;
        std::size_t available = 0;
        // Counts playlist entries and not distinct names, so `available` stays comparable with
        // segments.size() even if a filename occurs twice.
        for (const auto &segment : playlist->segments) {
            progress.totalDuration += segment.duration;
            if (onDisk.count(segment.filename)) {
                progress.downloadedDuration += segment.duration;
                ++available;
            }
        }
        progress.bytesDownloaded = bytes ? *bytes : 0;
        // Without the empty test a playlist with no segments would count as complete, since 0
        // equals 0.
        const bool allDownloaded =
            !playlist->segments.empty() && available == playlist->segments.size();
        progress.manifestIsFinal = playlist->hasEndTag;
        progress.isLegacyManifest = PlaylistResolver::looksLikeBoundedLegacyManifest(*playlist);
        progress.invalidSegmentCount = std::int64_t(invalid.size());
        // Comes after the manifest flags, the durations and the invalid count, because the rule
        // receives them through `progress`.
        progress.status = mediaDownloadStatus(progress, allDownloaded);
        progress.downloadedRanges = downloadedRangesOf(playlist->segments, onDisk);
        entries.push_back(std::move(progress));
        referencedCount += playlist->segments.size();
        availableCount += available;
    }
    // Videos without a playlist are listed only beside one that has something on disk.
    if (!entries.empty())
        for (const auto &media : notDownloaded)
            entries.push_back(notDownloadedProgressOf(media));

    // Read while `entries` still holds the videos; they are moved into the result only at the very
    // end, after the sums for the log.
    const bool anyBytes = std::any_of(entries.begin(), entries.end(),
                                      [](const auto &m) { return m.bytesDownloaded > 0; });
    auto result = bare(sessionId, sessionDownloadStatus(entries, true));

    const auto finishedAt = std::chrono::system_clock::now();
    std::int64_t durationMs = 0;
    std::int64_t byteSum = 0;
    for (const auto &entry : entries) {
        durationMs += wholeMillisecondsOf(entry.totalDuration);
        byteSum += entry.bytesDownloaded;
    }
    // mediaCount is taken before the filter of the loop, while manifestCount is the number of
    // listed entries, including those added without a playlist.
    m_log.info(
        "download reconciliation finished sessionId=" + sessionId + " activationReason=" + reason +
        " scanFinishedAt=" + formatIsoTimeUtc(finishedAt) + " elapsedMs=" +
        std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(finishedAt - startedAt).count()) +
        " mediaCount=" + std::to_string(merged.size()) +
        " manifestCount=" + std::to_string(entries.size()) +
        " referencedSegmentCount=" + std::to_string(referencedCount) +
        " availableSegmentCount=" + std::to_string(availableCount) +
        " segmentDurationMs=" + std::to_string(durationMs) + " bytes=" + std::to_string(byteSum) +
        " resultStatus=" + std::string(downloadStatusName(result.status)));
    // A download that started meanwhile reports its own progress, which wins.
    if (m_downloads.contains(sessionId))
        co_return;
    // Set only when bytes are on disk and neither the server nor the recorder can be reached; one
    // reachable source or an empty disk leaves it false.
    result.sourceUnavailable =
        anyBytes && !m_sources.serverSourceReachable() && !m_sources.recorderConnected();
    result.media = std::move(entries);
    m_progress.publishProgress(result);
}

} // namespace zavro
