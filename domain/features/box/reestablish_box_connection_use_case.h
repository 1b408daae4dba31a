#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

namespace zavro {

/// Restarts the discovery watcher and triggers the recovery of the box connection.
class ReestablishBoxConnectionUseCase
{
public:
    virtual ~ReestablishBoxConnectionUseCase() = default;
    virtual QCoro::Task<Result<void>> call() = 0;
};

} // namespace zavro
