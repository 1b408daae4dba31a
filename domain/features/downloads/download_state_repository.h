#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

/// The per-video download state rows of sessions.
class DownloadStateRepository
{
public:
    virtual ~DownloadStateRepository() = default;

    /// Removes every row of the session.
    virtual QCoro::Task<Result<void>> removeSession(std::string sessionId) = 0;
};

} // namespace zavro
