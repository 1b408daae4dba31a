#pragma once

#include "domain/features/downloads/delete_local_session_use_case.h"

#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// Records the sessions whose local copy was to be removed; answers with `failure` when set.
class FakeDeleteLocalSessionUseCase : public DeleteLocalSessionUseCase
{
public:
    QCoro::Task<Result<void>> call(std::string sessionId) override
    {
        calls.push_back(sessionId);
        // A copy: QCoro's co_return of an lvalue of another type moves from it.
        if (failure)
            co_return Result<void>(*failure);
        co_return Result<void>{};
    }

    std::vector<std::string> calls;
    std::optional<Failure> failure;
};

} // namespace zavro::test
