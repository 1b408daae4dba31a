#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// Registers the box link's finding and remembering: the network kind (`ConnectivitySource` over
/// the platform unless one is registered, `WatchConnectivityStatusUseCase`), the interface
/// fingerprint watcher, the `GuestBoxRegistry` (empty), the `ExpectedBoxDisconnect` (also as
/// `ExpectedBoxDisconnectNotifier`, unless one is registered), the lazy
/// `RecorderAdminTokenStore`, `RecorderLastUrlStore`, `RecordingRepo` and `TrustedRecorderStore`,
/// the `BonjourScanner` over the platform's DNS-SD browser, and the lazy `RecorderDiscovery`
/// rated by a `SessionRecorderCompatibilityPolicy` over the signed-in account and the admin
/// tokens, remembering its last box address in the last-URL store. Needs `ZavroDb`,
/// `SecureStore` and `RecordingDao`; `AuthStateRepository` and `ExpectedBoxDisconnectNotifier`
/// are used when registered. The trust store also answers for `RecorderTrust`.
void registerBoxDiscovery(ServiceLocator &locator);

/// The `OnlineStateRepository` (unless one is registered) over the box link's status, the cloud
/// link's status and the network kind, its inputs looked up at its first use. Not yet part of the
/// start-up: real online changes start cloud sync passes, and those do not yet end with the
/// locator that made them.
void registerOnlineState(ServiceLocator &locator);

/// The start-up step of the box link: the registrations above, once, then the trusted boxes and
/// the known admin tokens read from the secure store. Failures to read are logged; the start goes
/// on with nothing trusted.
QCoro::Task<> initBox(ServiceLocator &locator);

} // namespace zavro
