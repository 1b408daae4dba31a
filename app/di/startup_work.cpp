#include "app/di/startup_work.h"

#include "core/locator/service_locator.h"

#include <memory>

namespace zavro {

TaskSet &startupWork(ServiceLocator &locator)
{
    if (!locator.isRegistered<StartupWork>())
        locator.registerSingleton<StartupWork>(std::make_shared<StartupWork>(),
                                               [](StartupWork &work) { work.tasks.close(); });
    return locator.get<StartupWork>()->tasks;
}

} // namespace zavro
