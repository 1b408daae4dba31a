#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;
struct InitEnvironment;

/// The order of initialisation, every step awaited: app paths, core (`initZavroBase` and the
/// secure store), the data layer, the video player library, the features' use cases, then the app
/// services and the account shell, and last the account: the stored session and the parked
/// account are published once everything they reach is registered; the sync engine starts after.
/// Needs `AppConfig` registered.
/// The first failing step ends it with its failure; what was registered before stays registered.
QCoro::Task<Result<void>> initDependencies(ServiceLocator &locator, InitEnvironment environment);

} // namespace zavro
