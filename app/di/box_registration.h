#pragma once

namespace zavro {

class ServiceLocator;

/// Registers the box link's finding and remembering: the `GuestBoxRegistry` (empty), the lazy
/// `RecorderAdminTokenStore`, `RecorderLastUrlStore`, `RecordingRepo` and `TrustedRecorderStore`,
/// the `BonjourScanner` over the platform's DNS-SD browser, and the lazy `RecorderDiscovery`
/// rated by a `SessionRecorderCompatibilityPolicy` over the signed-in account and the admin
/// tokens, remembering its last box address in the last-URL store. Needs `ZavroDb`,
/// `SecureStore` and `RecordingDao`; `AuthStateRepository` and `ExpectedBoxDisconnectNotifier`
/// are used when registered.
void registerBoxDiscovery(ServiceLocator &locator);

} // namespace zavro
