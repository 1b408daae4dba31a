#pragma once

#include "domain/features/downloads/delete_local_session_use_case.h"

#include "core/log/zavro_logger.h"
#include "domain/features/downloads/download_engine_use_cases.h"

namespace zavro {

/// Deletes a session's local copy through the engine's one deletion routine. The engine is
/// looked up at every call, so the engine built anew after a logout is the one reached. Main
/// thread only.
class DeleteLocalSessionUseCaseImpl final : public DeleteLocalSessionUseCase
{
public:
    explicit DeleteLocalSessionUseCaseImpl(DownloadEngineLookup engine)
        : m_engine(std::move(engine))
    {}

    QCoro::Task<Result<void>> call(std::string sessionId) override;

private:
    DownloadEngineLookup m_engine;
    ZavroLogger m_log{"DeleteLocalSessionUseCase"};
};

} // namespace zavro
