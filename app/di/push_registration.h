#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;
struct AppConfig;
struct PushChannelConfig;

/// Where the App's push channels go: the host and port of the API base URL (the scheme's default
/// port when it names none), over "ws" only when the API is plain http on a loopback host and
/// over "wss" in every other case; authorised at the API's broadcasting endpoint with the
/// configured application key. No channel name and no token provider.
PushChannelConfig pushChannelConfigOf(const AppConfig &config);

/// Registers the lazy `ReverbPushChannelFactory`: channels to the push server of
/// `pushChannelConfigOf`, authorised at the API's broadcasting endpoint with the access token
/// of the signed-in account (read from `ServerRepo` at each authorisation). Needs `AppConfig`;
/// without one nothing is registered.
void registerPushChannels(ServiceLocator &locator);

/// Once the stored session is read: starts the device registration (needs the node identity and
/// the registration repository), then the organisation and team channel subscribers, and
/// registers the lazy session channel subscriber. The subscribers need the sync engine's
/// `SyncPushListeners`; without them, or without a push channel factory, no channel opens.
void startPushAndDeviceServices(ServiceLocator &locator);

} // namespace zavro
