/*
 * Frees disk space by deleting automatic downloads one session at a time until the requested bytes
 * are reached. For each candidate, `evictUntilFree` reads its video ids, passes over it if it is
 * being played, measures it with `inspect` on a worker thread, checks playback again, then deletes
 * it and records the eviction. A candidate that cannot be read, measured or deleted is logged and
 * passed over, so one failure does not stop the run. Every resumption after an await checks the
 * shared `m_alive` flag before touching members.
 */
#include "data/services/download/download_evictor_impl.h"

#include "core/format/hls_tags.h"
#include "core/format/text_lines.h"
#include "data/services/media_cache/filesystem_download_scanner.h"
#include "data/services/media_cache/media_cache_path_resolver.h"
#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "domain/features/downloads/download_state_repository.h"
#include "domain/features/downloads/open_session_players.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace fs = std::filesystem;

namespace zavro {

namespace {

constexpr const char *downloadEvictorLocalPlaylistName = "playlist-vod.m3u8";

// What the worker brings back: either the measurement or its failure, plus warnings that the main
// thread logs afterwards.
struct Inspected
{
    Result<DownloadEvictorImpl::OnDisk> onDisk = DownloadEvictorImpl::OnDisk{};
    std::vector<std::string> warnings;
};

} // namespace

DownloadEvictorImpl::DownloadEvictorImpl(Dependencies dependencies)
    : m_deps(std::move(dependencies))
{}

DownloadEvictorImpl::~DownloadEvictorImpl()
{
    *m_alive = false;
}

bool DownloadEvictorImpl::isFinalPlaylist(const std::string &text)
{
    constexpr std::string_view tag = hlsEndListTag;
    // With the tag "#EXT-X-ENDLIST", a line ending in spaces or "\r" still matches, while
    // "#EXT-X-ENDLIST:1" and a line with leading spaces do not.
    for (const auto line : TextLines(text))
        if (line.substr(0, tag.size()) == tag &&
            line.find_first_not_of(" \t\r\f\v", tag.size()) == std::string_view::npos)
            return true;
    return false;
}

// Adds up the bytes of all copies of the given videos and tells whether any may still grow. A
// failed listing or playlist lookup fails the whole measurement, so a partial sum is not mistaken
// for the full size.
Result<DownloadEvictorImpl::OnDisk>
DownloadEvictorImpl::inspect(const fs::path &downloadRoot, const std::set<std::string> &mediaIds,
                             std::vector<std::string> &warnings)
{
    OnDisk onDisk;
    const FilesystemDownloadScanner scanner(downloadRoot);
    const auto listed = scanner.listMediaDownloads(mediaIds);
    if (!listed)
        return listed.failure();
    for (const auto &found : *listed) {
        onDisk.bytes += found.bytes;
        // Once one copy is growing the answer is settled. Skipping the rest keeps a later complete
        // copy from resetting the flag to false, while the bytes above are still counted.
        if (onDisk.growing)
            continue;
        if (found.schema == DownloadCacheSchema::V2) {
            onDisk.growing = !found.isComplete;
            continue;
        }
        const auto playlist = scanner.resolver().resolveFile(downloadEvictorLocalPlaylistName,
                                                             found.formatType, found.mediaUuid);
        if (!playlist)
            return playlist.failure();
        // Legacy media without a local playlist says nothing about a recording still running.
        if (!*playlist)
            continue;
        const auto text = MediaCachePathResolver::readStoredPlaylist(**playlist);
        if (!text) {
            warnings.push_back("Could not read " + (*playlist)->string() +
                               "; keeping the download");
            // An unreadable playlist cannot prove that the recording ended, so it counts as
            // growing and the session is kept.
            onDisk.growing = true;
            continue;
        }
        onDisk.growing = !isFinalPlaylist(*text);
    }
    return onDisk;
}

// True if the session has an open player or one of its videos is a playing main track. Without
// `isPrimaryTrackActive`, open players alone decide.
bool DownloadEvictorImpl::isServing(const std::string &sessionId,
                                    const std::set<std::string> &mediaIds) const
{
    if (m_deps.openPlayers.isOpen(sessionId))
        return true;
    if (!m_deps.isPrimaryTrackActive)
        return false;
    for (const auto &id : mediaIds)
        if (m_deps.isPrimaryTrackActive(id))
            return true;
    return false;
}

QCoro::Task<EvictionResult> DownloadEvictorImpl::evictUntilFree(std::int64_t requiredBytes)
{
    EvictionResult result;
    if (requiredBytes < 1)
        co_return result;
    // The coroutine holds its own copy of the pointer, so the flag can still be read after the
    // evictor is destroyed; `result` is a local and can be returned even then.
    auto alive = m_alive;
    auto reading = m_deps.origins.evictableOrderedByMarkedAt();
    const auto candidates = co_await std::move(reading);
    if (!*alive)
        co_return result;
    if (!candidates) {
        m_log.warning("evictUntilFree: the candidates cannot be read", candidates.failure());
        result.insufficient = true;
        co_return result;
    }

    for (const auto &candidate : *candidates) {
        // Checked before each candidate, so whole sessions go and the total may overshoot. With
        // 100 bytes required and sessions of 60, 0 and 70, the first gives 60, the second is
        // merely cleaned, the third brings 130 and the loop ends.
        if (result.freedBytes >= requiredBytes)
            break;
        // Refers into `candidates`, which lives in the coroutine frame, so the name stays valid
        // across the awaits below.
        const auto &sessionId = candidate.sessionId;
        auto listing = m_deps.rows.mediaIdsOfSession(sessionId);
        const auto ids = co_await std::move(listing);
        if (!*alive)
            co_return result;
        if (!ids) {
            m_log.warning("evictUntilFree: the videos of " + sessionId + " cannot be read",
                          ids.failure());
            continue;
        }
        const std::set<std::string> mediaIds(ids->begin(), ids->end());
        if (isServing(sessionId, mediaIds))
            continue;

        // The future is a named local: GCC 12 destroys a lambda temporary inside a co_await
        // twice. The worker reads only its own copies.
        QFuture<Inspected> looking =
            QtConcurrent::run([root = m_deps.downloadRoot, mediaIds]() -> Inspected {
                Inspected out;
                // An exception while reading the disk becomes a failure of this candidate alone,
                // which is then kept, instead of passing through the future and ending the run.
                try {
                    out.onDisk = inspect(root, mediaIds, out.warnings);
                } catch (const std::exception &error) {
                    out.onDisk = Failure::unknown(error.what());
                }
                return out;
            });
        const Inspected inspected = co_await looking;
        if (!*alive)
            co_return result;
        for (const auto &warning : inspected.warnings)
            m_log.warning(warning);
        if (!inspected.onDisk) {
            // What cannot be measured is kept: deleting it would count nothing.
            m_log.warning("evictUntilFree: cannot measure session " + sessionId + "; keeping it",
                          inspected.onDisk.failure());
            continue;
        }
        const auto onDisk = *inspected.onDisk;
        // A copy still being written is left alone, whatever its size.
        if (onDisk.growing)
            continue;

        // Players and holds may have come while the disk was read.
        if (isServing(sessionId, mediaIds))
            continue;
        if (onDisk.bytes == 0) {
            // Rows without files: cleaning them keeps the session from being offered again,
            // and frees nothing.
            m_log.info("evictUntilFree: session " + sessionId +
                       " holds nothing on disk; cleaning its rows");
            auto cleaning = m_deps.deleteSession(sessionId);
            const auto cleaned = co_await std::move(cleaning);
            if (!*alive)
                co_return result;
            if (!cleaned)
                m_log.warning("delete failed for " + sessionId + " during eviction",
                              cleaned.failure());
            continue;
        }
        // The progress already includes this candidate: with 60 freed, 70 here and 100 required it
        // reads 130/100, although the deletion may still fail.
        m_log.info("evicting session=" + sessionId + " bytes=" + std::to_string(onDisk.bytes) +
                   " progress=" + std::to_string(result.freedBytes + onDisk.bytes) + "/" +
                   std::to_string(requiredBytes));
        auto deleting = m_deps.deleteSession(sessionId);
        const auto deleted = co_await std::move(deleting);
        if (!*alive)
            co_return result;
        // Bytes are not counted for a failed deletion; the loop goes on to the next candidate.
        if (!deleted) {
            m_log.warning("delete failed for " + sessionId + " during eviction", deleted.failure());
            continue;
        }
        // The deletion removed the origin with the mark: recording it again and stamping the
        // eviction keeps the session known as an evicted automatic download.
        auto recording = m_deps.origins.recordOrigin(DownloadOrigin::Auto, sessionId);
        auto recorded = co_await std::move(recording);
        if (!*alive)
            co_return result;
        // The stamp is attempted only once the origin is stored. Its outcome replaces `recorded`,
        // so the warning below covers a failure of either step.
        if (recorded) {
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 m_deps.clock().time_since_epoch())
                                 .count();
            auto stamping = m_deps.origins.markEvicted(sessionId, now);
            recorded = co_await std::move(stamping);
            if (!*alive)
                co_return result;
        }
        if (!recorded)
            m_log.warning("evictUntilFree: the eviction of " + sessionId + " is not recorded",
                          recorded.failure());
        // Counted even if the record failed, because the files are already deleted and the space
        // is free.
        result.evictedSessionIds.push_back(sessionId);
        result.freedBytes += onDisk.bytes;
    }
    result.insufficient = result.freedBytes < requiredBytes;
    // An empty candidate list still reports `insufficient` but logs nothing, since no eviction was
    // attempted.
    if (result.insufficient && !candidates->empty())
        m_log.warning("evictUntilFree: only freed " + std::to_string(result.freedBytes) +
                      " of required " + std::to_string(requiredBytes) +
                      " — falling back to askUser");
    co_return result;
}

} // namespace zavro
