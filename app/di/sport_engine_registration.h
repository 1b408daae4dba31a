#pragma once

namespace zavro {

class ServiceLocator;

/// The match operation's services: the sport engine's inputs from the cloud, the projector runner
/// of the open sessions and the roster cache of the match set-up and athlete pickers, all lazy.
/// Nothing without an application configuration or without the engine-state access objects.
void registerSportEngine(ServiceLocator &locator);

} // namespace zavro
