#pragma once

namespace zavro {

class ServiceLocator;

/// The match operation's services: the sport engine's inputs from the cloud, the projector runner
/// of the open sessions and the roster cache of the match set-up and athlete pickers, all lazy,
/// and the tactics boards' repository. Nothing without an application configuration; the
/// engine's services also need the engine-state access objects.
void registerSportEngine(ServiceLocator &locator);

} // namespace zavro
