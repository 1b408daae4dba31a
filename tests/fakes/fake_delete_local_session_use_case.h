#pragma once

#include "domain/features/downloads/delete_local_session_use_case.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro::test {

/// Records the sessions whose local copy was to be removed; answers with `failure` when set, or
/// for the ids in `failingIds`. `onCall` runs before each answer.
class FakeDeleteLocalSessionUseCase : public DeleteLocalSessionUseCase
{
public:
    QCoro::Task<Result<void>> call(std::string sessionId) override
    {
        calls.push_back(sessionId);
        if (onCall)
            onCall(sessionId);
        // A copy: QCoro's co_return of an lvalue of another type moves from it.
        if (failure)
            co_return Result<void>(*failure);
        if (failingIds.count(sessionId))
            co_return Result<void>(Failure::unknown("cannot delete " + sessionId));
        co_return Result<void>{};
    }

    std::vector<std::string> calls;
    std::optional<Failure> failure;
    std::set<std::string> failingIds;
    std::function<void(const std::string &)> onCall;
};

} // namespace zavro::test
