#pragma once

#include "core/log/zavro_logger.h"
#include "data/services/media_cache/filesystem_download_scanner.h"
#include "domain/features/downloads/download_status_service.h"

namespace zavro {

class ZavroDb;

/// Keeps the download marks in `session_settings_table` and their origins in
/// `download_origin_v1`. Main thread only.
class DownloadStatusServiceImpl : public DownloadStatusService
{
public:
    /// `downloadRoot` is the media download folder.
    DownloadStatusServiceImpl(ZavroDb &db, std::filesystem::path downloadRoot);

    QCoro::Task<Result<void>> markSessionForDownload(std::string sessionId,
                                                     DownloadOrigin origin) override;
    QCoro::Task<Result<void>> unmarkSessionForDownload(std::string sessionId) override;
    QCoro::Task<Result<bool>> isSessionMarkedForDownload(std::string sessionId) override;
    QCoro::Task<Result<std::optional<bool>>>
    getSessionDownloadDecision(std::string sessionId) override;
    QCoro::Task<void> clearAllSessionSettings() override;
    QCoro::Task<Result<std::int64_t>> getDownloadedBytes(std::string formatType,
                                                         std::string mediaId) override;
    QCoro::Task<Result<std::set<std::string>>>
    getDownloadedSegmentFilenames(std::string formatType, std::string mediaId) override;
    QCoro::Task<Result<std::set<std::string>>>
    getInvalidSegmentFilenames(std::string formatType, std::string mediaId) override;

private:
    ZavroDb &m_db;
    FilesystemDownloadScanner m_scanner;
    ZavroLogger m_log{"DownloadStatusService"};
};

} // namespace zavro
