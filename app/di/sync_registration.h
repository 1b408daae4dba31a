#pragma once

namespace zavro {

class ServiceLocator;

/// Registers the sync engine (`SyncManagerImpl`, also as `SyncManager`) with its box pull-hint
/// notifier, and installs its persist and dispatch hooks on the document repository: from then on
/// every local write stores its changes under their organisation and hands them to the connected
/// transports. With the settings registered, the engine builds a cloud client for every
/// organisation of the signed-in account against their API base URL, and it follows the rounds of
/// the registered `BoxDiscoverySource` (the box link's) to sync with the box it finds, demoting
/// there a box that refuses this client's wire. Needs the document repository
/// and the local write gate registered before it; the engine's `initialize` is the start-up's last
/// step.
void initSync(ServiceLocator &locator);

} // namespace zavro
