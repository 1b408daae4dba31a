#pragma once

#include "domain/features/app_update/app_update_service.h"

namespace zavro::test {

/// Answers every check with `status`; counts the checks and whether all of them were forced.
class FakeAppUpdateService final : public AppUpdateService
{
public:
    QCoro::Task<AppUpdateStatus> checkForUpdates(bool force) override
    {
        ++checks;
        forced = forced && force;
        AppUpdateStatus answer = status;
        co_return answer;
    }

    /// A newer release of `version` and `build`.
    static AppUpdateStatus release(const std::string &version, std::int64_t build)
    {
        AppUpdateStatus status;
        status.available = true;
        status.release = DesktopPlatformRelease{};
        status.release->version = version;
        status.release->build = build;
        return status;
    }

    AppUpdateStatus status;
    int checks = 0;
    bool forced = true;
};

} // namespace zavro::test
