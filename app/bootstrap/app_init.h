#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;
struct InitEnvironment;

/// The order of initialisation, every step awaited: app paths, core (`initZavroBase` and the
/// secure store), the data layer, the video player library, the features' use cases, then the app
/// services, and last the stand-ins of the subsystems not built yet. Needs `AppConfig` registered.
/// The first failing step ends it with its failure; what was registered before stays registered.
QCoro::Task<Result<void>> initDependencies(ServiceLocator &locator, InitEnvironment environment);

} // namespace zavro
