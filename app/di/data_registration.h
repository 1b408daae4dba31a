#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;
struct InitEnvironment;

/// Registers the data layer: the data layer's globals, the database and its access objects
/// (`initServices`), the move of an earlier installation's secrets, then the repositories, in this
/// order. Nothing is created before its first lookup; the database opens its connection at its
/// first statement. Ends with a failure only on a full disk. Each later subsystem adds its
/// registrations at its place in these functions.
QCoro::Task<Result<void>> initZavroData(ServiceLocator &locator, InitEnvironment environment);

/// The database (a lazy singleton over `SourceGlobals::dbFilepath`) and every access object, each
/// one lazy instance over that database that keeps the database alive.
QCoro::Task<> initServices(ServiceLocator &locator, InitEnvironment environment);

} // namespace zavro
