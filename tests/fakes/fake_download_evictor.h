#pragma once

#include "domain/features/downloads/download_evictor.h"

#include <functional>
#include <vector>

namespace zavro::test {

/// An evictor that answers as scripted and keeps what it was asked to free; `onEvict` runs
/// before it answers (a test frees room on disk there).
class FakeDownloadEvictor final : public DownloadEvictor
{
public:
    QCoro::Task<EvictionResult> evictUntilFree(std::int64_t requiredBytes) override
    {
        requests.push_back(requiredBytes);
        if (onEvict)
            onEvict(requiredBytes);
        const EvictionResult answer = result;
        co_return answer;
    }

    EvictionResult result;
    std::vector<std::int64_t> requests;
    std::function<void(std::int64_t)> onEvict;
};

} // namespace zavro::test
