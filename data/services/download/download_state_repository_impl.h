#pragma once

#include "core/log/zavro_logger.h"
#include "domain/features/downloads/download_state_repository.h"

#include <filesystem>

namespace zavro {

class ZavroDb;

/// The `download_state_v2` rows of sessions. Main thread only.
class DownloadStateRepositoryImpl : public DownloadStateRepository
{
public:
    /// `downloadRoot` is the media download folder `mediaForSession` looks in.
    explicit DownloadStateRepositoryImpl(ZavroDb &db, std::filesystem::path downloadRoot = {});

    QCoro::Task<Result<void>> persist(SessionDownloadProgress progress) override;
    QCoro::Task<Result<void>> removeSession(std::string sessionId) override;
    QCoro::Task<Result<std::vector<MediaFormatKey>>>
    mediaForSession(std::string sessionId) override;
    QCoro::Task<Result<std::vector<std::string>>> mediaIdsOfSession(std::string sessionId) override;
    QCoro::Task<Result<void>> removeAll() override;

private:
    ZavroDb &m_db;
    std::filesystem::path m_downloadRoot;
    ZavroLogger m_log{"DownloadStateRepository"};
};

} // namespace zavro
