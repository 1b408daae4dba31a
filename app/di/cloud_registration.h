#pragma once

namespace zavro {

class ServiceLocator;

/// Registers the clients of the cloud: a fresh anonymous `ZavroServerConnection` per lookup over
/// the configured API base URL, the one `ZavroLinkConnection` of the short-link service, the
/// release notes (`ChangelogRepository` over its own anonymous connection, and
/// `GetChangelogEntryUseCase`), and a fresh `MyProfileApi` and `RosterClaimApi` per lookup for
/// the account pages (a lookup throws when no client can be built). All lazy; nothing connects
/// before its first call. Needs `AppConfig` and `BaseGlobals`; without a configuration nothing
/// is registered.
void registerCloudClients(ServiceLocator &locator);

/// Registers `AppUpdateService`: the real check of the configured release manifest, or the one
/// that never finds an update when there is no configuration. Lazy; needs the key-value store.
/// Beside it the `DesktopUpdateLauncher`: the configured release page, or none to open.
void registerAppUpdateService(ServiceLocator &locator);

/// Creates, registers and starts the `AppUpdateWatcher` over the update service, the settings and
/// the preferences.
void startAppUpdateWatcher(ServiceLocator &locator);

} // namespace zavro
