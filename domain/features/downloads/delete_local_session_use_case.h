#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

/// Removes a session's local copy: cancels its running download, then deletes its local files.
class DeleteLocalSessionUseCase
{
public:
    virtual ~DeleteLocalSessionUseCase() = default;

    /// Success, or an unknown failure holding the text of what went wrong (already logged as
    /// "deleteSession(" id ") failed").
    virtual QCoro::Task<Result<void>> call(std::string sessionId) = 0;
};

} // namespace zavro
