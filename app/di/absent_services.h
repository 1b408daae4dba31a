#pragma once

namespace zavro {

class ServiceLocator;

/// Registers a stand-in for every service of a subsystem this build does not have yet, unless
/// something is registered for it already, so that the App and the registered use cases resolve
/// all they take and still come up: no box is ever found, no team is known, nothing goes online,
/// sync never speaks and nobody is signed in. An App without the start-up gets the real settings
/// over a store kept in memory, and the real notices. Each stand-in is
/// named after the subsystem that replaces it and logs a warning once, when it is first used.
/// Runs last in the initialisation, after every real registration.
void registerAbsentServices(ServiceLocator &locator);

} // namespace zavro
