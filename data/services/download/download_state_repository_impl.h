#pragma once

#include "core/log/zavro_logger.h"
#include "domain/features/downloads/download_state_repository.h"

namespace zavro {

class ZavroDb;

/// The `download_state_v2` rows of sessions. Main thread only.
class DownloadStateRepositoryImpl : public DownloadStateRepository
{
public:
    explicit DownloadStateRepositoryImpl(ZavroDb &db);

    QCoro::Task<Result<void>> persist(SessionDownloadProgress progress) override;
    QCoro::Task<Result<void>> removeSession(std::string sessionId) override;

private:
    ZavroDb &m_db;
    ZavroLogger m_log{"DownloadStateRepository"};
};

} // namespace zavro
