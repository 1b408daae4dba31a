#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// Where the registered discovery looks besides the DNS-SD browser: the box's host name, the
/// access points' gateways, raw mDNS questions and the subnet sweep, all by default. The App
/// registers all four, or none with a box on this machine; a test that injects its own DNS-SD
/// browser (a `BonjourScanner`) replaces it with none, so nothing but loopback is asked.
struct RecorderDiscoveryReach
{
    bool hostName = true;
    bool gateways = true;
    bool rawMdns = true;
    bool subnetSweep = true;
};

/// Registers the box link's finding and remembering: the network kind (`ConnectivitySource` over
/// the platform unless one is registered, `WatchConnectivityStatusUseCase`), the interface
/// fingerprint watcher, the `GuestBoxRegistry` (empty), the `ExpectedBoxDisconnect` (also as
/// `ExpectedBoxDisconnectNotifier`, unless one is registered), the lazy
/// `RecorderAdminTokenStore`, `RecorderLastUrlStore`, `RecordingRepo` and `TrustedRecorderStore`,
/// the `BonjourScanner` over the platform's DNS-SD browser (unless one is registered), and the
/// lazy `RecorderDiscovery` over the registered `RecorderDiscoveryReach`,
/// rated by a `SessionRecorderCompatibilityPolicy` over the signed-in account and the admin
/// tokens, remembering its last box address in the last-URL store, also as the
/// `BoxDiscoverySource` the box link follows (unless one is registered). Needs `ZavroDb`,
/// `SecureStore` and `RecordingDao`; `AuthStateRepository` and `ExpectedBoxDisconnectNotifier`
/// are used when registered. The trust store also answers for `RecorderTrust`.
void registerBoxDiscovery(ServiceLocator &locator);

/// The lazy `BoxRepo` (also as `BoxRepoImpl`) over the registrations above, the account, the
/// entity visibility, the media server's box header and the pull-hint and session-expiry
/// notifiers (each when registered), and its thirteen use cases, each resolving the repository at
/// its first use, and the lazy `GuestBoxResolver` of borrowed boxes. A use case a test
/// registered first stays.
void registerBoxLink(ServiceLocator &locator);

/// The `OnlineStateRepository` (unless one is registered) over the box link's status, the cloud
/// link's status and the network kind, its inputs looked up at its first use; a network change
/// asks the box link and the cloud to reconnect.
void registerOnlineState(ServiceLocator &locator);

/// The start-up step of the box link: discovery, the box link and the online state, once, then the
/// trusted boxes and the known admin tokens read from the secure store. Failures to read are
/// logged; the start goes on with nothing trusted.
QCoro::Task<> initBox(ServiceLocator &locator);

/// Refreshes the online state on every change of the registered `RecorderNetworkPath`, and starts
/// the `NetworkCoexistenceAdvisor` over the path, the online state and the user id. The desktop's
/// path never changes, so neither does anything there until a platform routes the box's traffic
/// itself. Once per locator.
void startNetworkPathServices(ServiceLocator &locator);

} // namespace zavro
