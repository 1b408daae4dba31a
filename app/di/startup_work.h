#pragma once

#include "core/async/task_set.h"

namespace zavro {

class ServiceLocator;

/// Work that start-up begins and does not wait for (the sync engine's initialisation, the clean-up
/// of interrupted downloads): it runs on while the services live, and a failure reaches the
/// uncaught-error handler. Registered at its first use.
class StartupWork
{
public:
    TaskSet tasks;
};

TaskSet &startupWork(ServiceLocator &locator);

} // namespace zavro
