#include "data/services/download/download_status_service_impl.h"

#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "data/services/zavro_db/dao/session_settings_dao.h"
#include "data/services/zavro_db/zavro_db.h"

#include <exception>
#include <functional>

namespace zavro {

DownloadStatusServiceImpl::DownloadStatusServiceImpl(ZavroDb &db,
                                                     std::filesystem::path downloadRoot)
    : m_db(db), m_scanner(std::move(downloadRoot))
{}

QCoro::Task<Result<void>> DownloadStatusServiceImpl::markSessionForDownload(std::string sessionId,
                                                                            DownloadOrigin origin)
{
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [sessionId, origin](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        SessionSettingsTableCompanion row;
        row.sessionId = sessionId;
        row.automaticDownload = std::optional<bool>{true};
        SessionSettingsDao settings(tx);
        auto marked = co_await settings.upsert(std::move(row));
        if (!marked)
            co_return marked.failure();
        DownloadOriginDao origins(tx);
        co_return co_await origins.recordOrigin(origin, sessionId);
    };
    try {
        co_return co_await m_db.transaction<void>(std::move(body));
    } catch (const std::exception &error) {
        m_log.error("Failed to mark session for download", error);
        co_return Failure::unknown(error.what());
    }
}

QCoro::Task<Result<void>> DownloadStatusServiceImpl::unmarkSessionForDownload(std::string sessionId)
{
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [sessionId](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        SessionSettingsDao settings(tx);
        auto unmarked = co_await settings.setAutomaticDownload(sessionId);
        if (!unmarked)
            co_return unmarked.failure();
        DownloadOriginDao origins(tx);
        co_return co_await origins.deleteForSession(sessionId);
    };
    try {
        co_return co_await m_db.transaction<void>(std::move(body));
    } catch (const std::exception &error) {
        m_log.error("Failed to unmark session for download", error);
        co_return Failure::unknown(error.what());
    }
}

QCoro::Task<Result<bool>>
DownloadStatusServiceImpl::isSessionMarkedForDownload(std::string sessionId)
{
    try {
        SessionSettingsDao settings(m_db);
        auto row = co_await settings.getBySessionId(std::move(sessionId));
        if (!row)
            co_return row.failure();
        co_return row.value() && row.value()->automaticDownload.value_or(false);
    } catch (const std::exception &error) {
        m_log.error("Failed to check download status", error);
        co_return Failure::unknown(error.what());
    }
}

QCoro::Task<Result<std::optional<bool>>>
DownloadStatusServiceImpl::getSessionDownloadDecision(std::string sessionId)
{
    try {
        SessionSettingsDao settings(m_db);
        auto row = co_await settings.getBySessionId(std::move(sessionId));
        if (!row)
            co_return row.failure();
        co_return row.value() ? row.value()->automaticDownload : std::optional<bool>{};
    } catch (const std::exception &error) {
        m_log.error("Failed to get session download decision", error);
        co_return Failure::unknown(error.what());
    }
}

QCoro::Task<void> DownloadStatusServiceImpl::clearAllSessionSettings()
{
    SessionSettingsDao settings(m_db);
    auto cleared = co_await settings.deleteAll();
    if (!cleared)
        m_log.error("Failed to clear session settings", cleared.failure());
}

QCoro::Task<Result<std::int64_t>>
DownloadStatusServiceImpl::getDownloadedBytes(std::string formatType, std::string mediaId)
{
    try {
        co_return m_scanner.getDownloadedBytes(formatType, mediaId);
    } catch (const std::exception &error) {
        m_log.error("Failed to get downloaded bytes", error);
        co_return Failure::unknown(error.what());
    }
}

QCoro::Task<Result<std::set<std::string>>>
DownloadStatusServiceImpl::getDownloadedSegmentFilenames(std::string formatType,
                                                         std::string mediaId)
{
    try {
        co_return m_scanner.getDownloadedSegments(formatType, mediaId);
    } catch (const std::exception &error) {
        m_log.error("Failed to get downloaded segments", error);
        co_return Failure::unknown(error.what());
    }
}

QCoro::Task<Result<std::set<std::string>>>
DownloadStatusServiceImpl::getInvalidSegmentFilenames(std::string formatType, std::string mediaId)
{
    try {
        co_return m_scanner.getInvalidSegments(formatType, mediaId);
    } catch (const std::exception &error) {
        m_log.error("Failed to inspect invalid segments", error);
        co_return Failure::unknown(error.what());
    }
}

} // namespace zavro
