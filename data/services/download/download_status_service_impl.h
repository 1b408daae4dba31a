#pragma once

#include "core/log/zavro_logger.h"
#include "domain/features/downloads/download_status_service.h"

namespace zavro {

class ZavroDb;

/// Keeps the download marks in `session_settings_table` and their origins in
/// `download_origin_v1`. Main thread only.
class DownloadStatusServiceImpl : public DownloadStatusService
{
public:
    explicit DownloadStatusServiceImpl(ZavroDb &db);

    QCoro::Task<Result<void>> markSessionForDownload(std::string sessionId,
                                                     DownloadOrigin origin) override;
    QCoro::Task<Result<void>> unmarkSessionForDownload(std::string sessionId) override;
    QCoro::Task<Result<bool>> isSessionMarkedForDownload(std::string sessionId) override;
    QCoro::Task<Result<std::optional<bool>>>
    getSessionDownloadDecision(std::string sessionId) override;
    QCoro::Task<void> clearAllSessionSettings() override;

private:
    ZavroDb &m_db;
    ZavroLogger m_log{"DownloadStatusService"};
};

} // namespace zavro
