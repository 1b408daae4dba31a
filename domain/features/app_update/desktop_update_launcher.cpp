/*
 * Starts the platform's update flow through a launcher and reduces the outcome to yes or no; a
 * missing launcher counts as no.
 */
#include "domain/features/app_update/desktop_update_launcher.h"

#include "core/result/failure.h"

namespace zavro {

QCoro::Task<Result<void>> NoopDesktopUpdateLauncher::launchUpdateFlow()
{
    co_return Failure::notAvailable("desktop update launcher");
}

QCoro::Task<bool> openAppUpdateFlow(std::shared_ptr<DesktopUpdateLauncher> launcher)
{
    if (!launcher)
        co_return false;
    auto launching = launcher->launchUpdateFlow();
    const auto launched = co_await std::move(launching);
    co_return launched.ok();
}

} // namespace zavro
