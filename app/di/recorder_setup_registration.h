#pragma once

namespace zavro {

class ServiceLocator;

/// The box set-up and administration clients: the box's set-up and admin API, the travel router
/// with its password store, the network test and the recorder cloud. Each is skipped when a test
/// registered its own first.
void registerRecorderSetup(ServiceLocator &locator);

} // namespace zavro
