#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;
struct InitEnvironment;

/// The order of initialisation, every step awaited: app paths, core (`initZavroBase` and the
/// secure store), the data layer, the video player library, the features' use cases, then the app
/// services. Needs `AppConfig` registered. A failure propagates to start-up; what was registered
/// before it stays registered.
QCoro::Task<> initDependencies(ServiceLocator &locator, InitEnvironment environment);

} // namespace zavro
