#include "data/services/download/download_state_repository_impl.h"

#include "core/path/safe_path.h"
#include "data/services/download/download_names.h"
#include "data/services/media_cache/filesystem_download_scanner.h"
#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "data/services/zavro_db/zavro_db.h"

#include "domain/models/download/download_records.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <set>

namespace zavro {

namespace {

/// The format folders of one media that hold a segment file; a folder or file that is a link is
/// not followed.
std::vector<std::string> formatFoldersWithSegments(const std::filesystem::path &root,
                                                   const std::string &mediaId)
{
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    if (root.empty() || !isSafeDownloadMediaName(mediaId))
        return found;
    const auto mediaDir = SafePath::join(root, {mediaId});
    std::error_code error;
    if (!mediaDir || !fs::is_directory(fs::symlink_status(*mediaDir, error)))
        return found;
    for (const auto &format : fs::directory_iterator(*mediaDir, error)) {
        if (!format.is_directory(error) || format.is_symlink(error))
            continue;
        for (const auto &file : fs::directory_iterator(format.path(), error)) {
            const auto name = file.path().filename().string();
            if (!file.is_symlink(error) && file.is_regular_file(error) && name.ends_with(".ts") &&
                isSafeDownloadSegmentName(name)) {
                found.push_back(format.path().filename().string());
                break;
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

DownloadStateRepositoryImpl::DownloadStateRepositoryImpl(ZavroDb &db,
                                                         std::filesystem::path downloadRoot)
    : m_db(db), m_downloadRoot(std::move(downloadRoot))
{}

QCoro::Task<Result<std::vector<MediaFormatKey>>>
DownloadStateRepositoryImpl::mediaForSession(std::string sessionId)
{
    SqlArgs args;
    args.emplace_back(sessionId);
    try {
        auto rows = co_await m_db.customSelect(
            "SELECT media_id FROM download_state_v2 WHERE session_id = ? ORDER BY rowid",
            std::move(args));
        if (!rows)
            co_return rows.failure();
        std::vector<MediaFormatKey> keys;
        std::set<MediaFormatKey> seen;
        std::set<std::string> mediaIds;
        for (const auto &row : rows.value()) {
            const auto *value = row.find("media_id");
            const auto *mediaId = value ? std::get_if<std::string>(value) : nullptr;
            if (!mediaId)
                continue;
            mediaIds.insert(*mediaId);
            for (const auto &format : formatFoldersWithSegments(m_downloadRoot, *mediaId))
                if (seen.insert(MediaFormatKey::of(*mediaId, format)).second)
                    keys.push_back({*mediaId, format});
        }
        // A video downloaded in the media server's own tree is the session's too.
        if (!m_downloadRoot.empty() && !mediaIds.empty()) {
            const auto listed =
                FilesystemDownloadScanner(m_downloadRoot).listMediaDownloads(mediaIds);
            if (!listed)
                co_return listed.failure();
            for (const auto &entry : listed.value())
                if (entry.schema == DownloadCacheSchema::V2 &&
                    seen.insert(MediaFormatKey::of(entry.mediaUuid, entry.formatType)).second)
                    keys.push_back({entry.mediaUuid, entry.formatType});
        }
        co_return keys;
    } catch (const std::exception &error) {
        m_log.warning("mediaForSession failed for " + sessionId, error);
        co_return Failure::unknown(error.what());
    }
}

QCoro::Task<Result<void>> DownloadStateRepositoryImpl::persist(SessionDownloadProgress progress)
{
    const auto now = DbDateTime::utc(
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
    std::vector<ColumnValues> rows;
    for (const auto &media : progress.media) {
        DownloadStateTableCompanion row;
        row.mediaId = media.mediaId;
        row.sessionId = progress.sessionId;
        row.status = std::string(downloadStatusName(media.status));
        row.progress = downloadedFraction(media.downloadedDuration, media.totalDuration);
        // total_bytes mirrors downloaded_bytes: the engine knows no total size.
        row.downloadedBytesInTotalBytes = media.bytesDownloaded;
        row.downloadedBytes = media.bytesDownloaded;
        row.updatedAt = std::optional<DbDateTime>{now};
        auto columns = row.toColumns();
        if (!columns)
            co_return columns.failure();
        rows.push_back(std::move(columns).value());
    }
    if (rows.empty())
        co_return Result<void>{};
    const std::string sessionId = progress.sessionId;
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [sessionId, rows](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        DownloadOriginDao origins(tx);
        auto existing = co_await origins.findBySession(sessionId);
        if (!existing)
            co_return existing.failure();
        if (!existing.value()) {
            auto recorded = co_await origins.recordOrigin(DownloadOrigin::Manual, sessionId);
            if (!recorded)
                co_return recorded.failure();
        }
        for (const auto &row : rows) {
            std::vector<std::string_view> conflict{"media_id"};
            auto written = co_await tx.upsert(downloadStateTableDescription(), row, conflict);
            if (!written)
                co_return written.failure();
        }
        co_return Result<void>{};
    };
    // The write may end after the repository has gone (the App quitting): its failure is told
    // through a logger of its own, never through this object.
    const ZavroLogger log = m_log;
    try {
        auto persisted = co_await m_db.transaction<void>(std::move(body));
        if (!persisted)
            log.warning("persist failed for session " + sessionId, persisted.failure());
        co_return persisted;
    } catch (const std::exception &error) {
        log.warning("persist failed for session " + sessionId, error);
        co_return Failure::unknown(error.what());
    }
}

QCoro::Task<Result<void>> DownloadStateRepositoryImpl::removeSession(std::string sessionId)
{
    SqlArgs args;
    args.emplace_back(sessionId);
    try {
        auto removed = co_await m_db.deleteWhere(downloadStateTableDescription(),
                                                 std::string("session_id = ?"), std::move(args));
        if (!removed)
            co_return removed.failure();
        co_return Result<void>{};
    } catch (const std::exception &error) {
        m_log.warning("removeSession failed for " + sessionId, error);
        co_return Failure::unknown(error.what());
    }
}

QCoro::Task<Result<std::vector<std::string>>>
DownloadStateRepositoryImpl::mediaIdsOfSession(std::string sessionId)
{
    SqlArgs args;
    args.emplace_back(sessionId);
    try {
        auto rows = co_await m_db.customSelect(
            "SELECT media_id FROM download_state_v2 WHERE session_id = ? ORDER BY rowid",
            std::move(args));
        if (!rows)
            co_return rows.failure();
        std::vector<std::string> ids;
        std::set<std::string> seen;
        for (const auto &row : rows.value()) {
            const auto *value = row.find("media_id");
            const auto *mediaId = value ? std::get_if<std::string>(value) : nullptr;
            if (mediaId && seen.insert(*mediaId).second)
                ids.push_back(*mediaId);
        }
        co_return ids;
    } catch (const std::exception &error) {
        m_log.warning("mediaIdsOfSession failed for " + sessionId, error);
        co_return Failure::unknown(error.what());
    }
}

QCoro::Task<Result<void>> DownloadStateRepositoryImpl::removeAll()
{
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        DownloadOriginDao dao(tx);
        auto states = co_await dao.deleteAllStates();
        if (!states)
            co_return states;
        auto origins = co_await dao.deleteAll();
        co_return origins;
    };
    try {
        auto removed = co_await m_db.transaction<void>(std::move(body));
        co_return removed;
    } catch (const std::exception &error) {
        m_log.warning("removeAll failed", error);
        co_return Failure::unknown(error.what());
    }
}

} // namespace zavro
