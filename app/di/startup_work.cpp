#include "app/di/startup_work.h"

#include "core/locator/service_locator.h"

#include <memory>

namespace zavro {

TaskSet &startupWork(ServiceLocator &locator)
{
    // Made at the first use; every later use finds the same one.
    if (!locator.isRegistered<StartupWork>())
        locator.registerSingleton<StartupWork>(std::make_shared<StartupWork>(),
                                               [](StartupWork &work) { work.tasks.close(); });
    return locator.get<StartupWork>()->tasks;
}

} // namespace zavro
