#pragma once

namespace zavro {

class ServiceLocator;

/// Registers the settings repository over the key-value store, the settings use cases and the
/// feature availability service, in that order, each created at its first lookup. The
/// key-value store must be registered.
void initSettings(ServiceLocator &locator);

/// The storage budget's view of the settings and the auto-download policy, over the registered
/// settings repository.
void registerSettingsPolicies(ServiceLocator &locator);

} // namespace zavro
