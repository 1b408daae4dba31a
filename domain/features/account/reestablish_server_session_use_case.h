#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

namespace zavro {

/// Refreshes the stored account session at start; without a stored session it succeeds at once.
class ReestablishServerSessionUseCase
{
public:
    virtual ~ReestablishServerSessionUseCase() = default;
    virtual QCoro::Task<Result<void>> call() = 0;
};

} // namespace zavro
