#include "data/services/download/download_state_repository_impl.h"

#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "data/services/zavro_db/zavro_db.h"

#include "domain/models/download/download_records.h"

#include <chrono>
#include <exception>
#include <functional>

namespace zavro {

DownloadStateRepositoryImpl::DownloadStateRepositoryImpl(ZavroDb &db) : m_db(db) {}

QCoro::Task<Result<void>> DownloadStateRepositoryImpl::persist(SessionDownloadProgress progress)
{
    const auto now = DbDateTime::utc(
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
    std::vector<ColumnValues> rows;
    for (const auto &media : progress.media) {
        const auto total = media.totalDuration.count();
        DownloadStateTableCompanion row;
        row.mediaId = media.mediaId;
        row.sessionId = progress.sessionId;
        row.status = std::string(downloadStatusName(media.status));
        row.progress = total < 1 ? 0.0 : double(media.downloadedDuration.count()) / double(total);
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
    try {
        auto persisted = co_await m_db.transaction<void>(std::move(body));
        if (!persisted)
            m_log.warning("persist failed for session " + sessionId, persisted.failure());
        co_return persisted;
    } catch (const std::exception &error) {
        m_log.warning("persist failed for session " + sessionId, error);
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

} // namespace zavro
