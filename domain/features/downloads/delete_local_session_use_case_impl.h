#pragma once

#include "domain/features/downloads/delete_local_session_use_case.h"

#include "core/log/zavro_logger.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/local_downloads_repository.h"

#include <functional>
#include <memory>

namespace zavro {

/// Deletes a session's local copy through the engine's one deletion routine. With the local
/// downloads repository it goes through the repository, which adds the videos the session's
/// document names (a copy without state rows too) and bumps the cache revision. The engine and
/// the repository are looked up at every call, so the engine built anew after a logout is the
/// one reached. Main thread only.
class DeleteLocalSessionUseCaseImpl final : public DeleteLocalSessionUseCase
{
public:
    using RepositoryLookup = std::function<std::shared_ptr<LocalDownloadsRepository>()>;

    explicit DeleteLocalSessionUseCaseImpl(DownloadEngineLookup engine,
                                           RepositoryLookup repository = {})
        : m_engine(std::move(engine)), m_repository(std::move(repository))
    {}

    QCoro::Task<Result<void>> call(std::string sessionId) override;

private:
    DownloadEngineLookup m_engine;
    RepositoryLookup m_repository;
    ZavroLogger m_log{"DeleteLocalSessionUseCase"};
};

} // namespace zavro
