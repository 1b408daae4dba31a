#pragma once

#include "domain/features/tags/tagging_focus_repository.h"

#include "core/log/log_time.h"
#include "core/log/zavro_logger.h"

namespace zavro {

class TaggingFocusDao;

/// The tagging focus in `tagging_focus_v1`. Main thread only; lives for the process.
class TaggingFocusRepositoryImpl : public TaggingFocusRepository
{
public:
    /// `clock` stamps the rows of a write (UTC).
    explicit TaggingFocusRepositoryImpl(TaggingFocusDao &dao, WallClock clock = systemWallClock());

    Stream<std::set<std::string>> watchFocus(std::string entityId) override;
    QCoro::Task<Result<void>> setFocus(std::string entityId,
                                       std::set<std::string> categoryUuids) override;
    QCoro::Task<Result<void>> clearFocus(std::string entityId) override;

private:
    TaggingFocusDao &m_dao;
    WallClock m_clock;
    ZavroLogger m_log{"TaggingFocusRepositoryImpl"};
};

} // namespace zavro
