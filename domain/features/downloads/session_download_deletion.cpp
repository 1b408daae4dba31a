/*
 * Removes downloaded videos from the device, for one session or all at once. The session path
 * gathers video ids, stops the session's download, deletes the files, then the state rows, then
 * the mark, and last shows idle progress. A failure while reading rows, deleting files or removing
 * rows ends it there, so the later steps stay undone and the call can be repeated. The coroutines
 * share the engine's life token and look at it after their waits, since the object may be gone by
 * then.
 */
#include "domain/features/downloads/session_download_deletion.h"

#include "domain/features/downloads/download_progress_publisher.h"
#include "domain/features/downloads/download_state_repository.h"
#include "domain/features/downloads/download_status_service.h"
#include "domain/features/downloads/session_download_starts.h"
#include "domain/features/downloads/session_media_sync.h"

#include <algorithm>

namespace zavro {

namespace {

/// Runs one file-system deletion; a thrown error becomes a failure like a returned one.
Result<void> guarded(const std::function<Result<void>()> &deletion)
{
    // The deletion runs inside this call, so callers may pass lambdas that capture locals by
    // reference. Only exceptions derived from std::exception are turned into a failure; anything
    // else passes through.
    try {
        return deletion();
    } catch (const std::exception &error) {
        return Failure::unknown(error.what());
    }
}

} // namespace

// The dependencies, starts and progress are kept by reference and must outlive this object; only
// the token is shared.
SessionDownloadDeletion::SessionDownloadDeletion(const SessionDownloadDependencies &deps,
                                                 SessionDownloadStarts &starts,
                                                 DownloadProgressPublisher &progress,
                                                 std::shared_ptr<bool> alive)
    : m_deps(deps), m_starts(starts), m_progress(progress), m_alive(std::move(alive))
{}

QCoro::Task<Result<void>> SessionDownloadDeletion::deleteSessionDownloads(std::vector<Media> media,
                                                                          std::string sessionId)
{
    std::vector<std::string> ids;
    // Videos that are not HLS downloads are left out here, yet they are still deleted if the
    // session's state rows name them.
    for (const auto &m : media)
        if (isHlsDownloadMedia(m))
            ids.push_back(m.uuid);
    auto deleting = deleteSessionDownloadsOf(std::move(ids), std::move(sessionId));
    co_return co_await std::move(deleting);
}

QCoro::Task<Result<void>>
SessionDownloadDeletion::deleteSessionDownloadsOf(std::vector<std::string> mediaIds,
                                                  std::string sessionId)
{
    // The copy lives in the coroutine frame, so it can still be read after a wait during which
    // this object was destroyed; reading m_alive then would not be valid.
    auto alive = m_alive;
    // Stopping comes first, because a worker still running could write segments into a folder that
    // was just deleted.
    auto stopping = m_starts.stopSessionDownload(sessionId);
    co_await std::move(stopping);
    if (!*alive)
        co_return Failure::cancelled("The download engine is gone");
    // Keeps the first of equal ids in their given order: a, b, a becomes a, b. The ids are moved
    // out, so mediaIds must not be read after this loop.
    std::vector<std::string> ids;
    for (auto &id : mediaIds)
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(std::move(id));
    // Rows add videos the caller did not name: with a, b collected and rows b, c, the list becomes
    // a, b, c. Without a repository only the caller's ids count.
    if (m_deps.stateRepository) {
        auto reading = m_deps.stateRepository->mediaIdsOfSession(sessionId);
        const auto rows = co_await std::move(reading);
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
        // Ends before any file is touched, since without the rows the list of videos could be
        // incomplete.
        if (!rows)
            co_return rows.failure();
        for (const auto &id : *rows)
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
    }
    for (const auto &id : ids) {
        // Ids come from the cloud, the box and old rows: one that could name a parent, the
        // download folder itself or the v2 tree is never turned into a path.
        if (!isDownloadableMediaId(id)) {
            m_log.warning("Leaving out a video of session " + sessionId +
                          " whose id cannot name a download folder");
            // A skipped id does not fail the deletion: the other videos are still deleted, and the
            // session's rows and mark are still removed.
            continue;
        }
        auto deleted = guarded([&] { return m_deps.downloader.deleteMediaDirectory(id); });
        // The second deletion runs only if the first succeeded, so the failure reported below is
        // that of the first step that failed.
        if (deleted)
            deleted = guarded([&] { return m_deps.downloader.deleteV2TrackData(id); });
        // The first refusal stops the loop. With a, b, c and a failure at b, a is already deleted
        // and c is untouched, while the rows and the mark remain for another attempt.
        if (!deleted) {
            const auto text = deleted.failure().messageOrKind();
            m_log.warning("Physical download deletion failed for " + sessionId + "; keeping marker",
                          ErrorInfo("failure", text));
            co_return Failure::unknown(text);
        }
    }
    // The rows go only after all the files, because they are what lets a repeated call find videos
    // the caller does not name.
    if (m_deps.stateRepository) {
        auto removing = m_deps.stateRepository->removeSession(sessionId);
        const auto removed = co_await std::move(removing);
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
        if (!removed)
            co_return removed.failure();
    }
    auto unmarking = m_deps.statusService->unmarkSessionForDownload(sessionId);
    co_await std::move(unmarking);
    if (!*alive)
        co_return Failure::cancelled("The download engine is gone");
    // A fresh progress value replaces what was shown before, so apart from the id and the status
    // it carries only defaults.
    SessionDownloadProgress idle;
    idle.sessionId = sessionId;
    idle.status = DownloadStatus::Idle;
    m_progress.show(idle);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> SessionDownloadDeletion::deleteAllDownloads()
{
    // Copied for the same reason as in the session deletion: it is checked after each wait before
    // a member is used again.
    auto alive = m_alive;
    auto stopping = m_starts.stopAll();
    co_await std::move(stopping);
    if (!*alive)
        co_return Failure::cancelled("The download engine is gone");
    auto clearing = m_deps.statusService->clearAllSessionSettings();
    co_await std::move(clearing);
    if (!*alive)
        co_return Failure::cancelled("The download engine is gone");
    // One call covers all media, so no ids are collected or checked here. A failure leaves the
    // state rows in place and the streams showing what they showed.
    auto deleted = guarded([this] { return m_deps.downloader.deleteAllMedia(); });
    if (!deleted) {
        m_log.warning("Deleting every download failed",
                      ErrorInfo("failure", deleted.failure().kindName()));
        co_return deleted;
    }
    if (m_deps.stateRepository) {
        auto removing = m_deps.stateRepository->removeAll();
        const auto removed = co_await std::move(removing);
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
        if (!removed)
            co_return removed;
    }
    // Every listener learns at once that nothing is on disk any more; the streams stay open.
    m_progress.showEveryStream(DownloadStatus::Idle);
    co_return Result<void>{};
}

// Deletes files only, without waiting: running downloads, state rows, marks and shown progress are
// not touched here.
Result<void> SessionDownloadDeletion::deleteCachedFiles()
{
    return guarded([this] { return m_deps.downloader.deleteAllMedia(); });
}

} // namespace zavro
