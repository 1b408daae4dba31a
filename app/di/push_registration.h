#pragma once

namespace zavro {

class ServiceLocator;

/// Registers the lazy `ReverbPushChannelFactory`: channels to the push server at the host and
/// port of the API base URL, authorised at the API's broadcasting endpoint with the access token
/// of the signed-in account (read from `ServerRepo` at each authorisation). Needs `AppConfig`;
/// without one nothing is registered.
void registerPushChannels(ServiceLocator &locator);

} // namespace zavro
