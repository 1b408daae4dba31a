#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;
struct InitEnvironment;

/// Registers the data layer: the data layer's globals, the database and its access objects
/// (`initServices`), then the repositories, in this order. Nothing is created before its first
/// lookup; the database opens its connection at its first statement. Each later subsystem adds
/// its registrations at its place in these functions.
QCoro::Task<> initZavroData(ServiceLocator &locator, InitEnvironment environment);

/// The database (a lazy singleton over `SourceGlobals::dbFilepath`) and every access object, each
/// one lazy instance over that database that keeps the database alive.
QCoro::Task<> initServices(ServiceLocator &locator, InitEnvironment environment);

} // namespace zavro
