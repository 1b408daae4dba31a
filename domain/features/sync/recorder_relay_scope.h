#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

class RecorderTrust;
struct RecorderHealth;
struct ServerAuthSession;

/// How much the box relays for this device. `Community`: no account-scoped relay, only sessions
/// and entities. `Pro`: every box-relayable type, under the account's bearer.
enum class RecorderRelayScope { Community, Pro };

/// "RecorderRelayScope.community", "RecorderRelayScope.pro".
std::string recorderRelayScopeText(RecorderRelayScope scope);

/// Whether the box relays documents of this type in that scope.
bool relaysRecorderType(std::string_view documentType, RecorderRelayScope scope);

/// Whether the box may receive the signed-in account's bearer token: a box in `pro` mode that
/// shares an organisation or, failing that, an entity with the account, and whose recorder id
/// `trust` confirms. A health answer alone is no proof: anyone on the network can send one.
bool boxAcceptsBearer(const RecorderHealth *health, const ServerAuthSession *session,
                      const RecorderTrust &trust);

/// `Pro` exactly when the box accepts the bearer; `Community` otherwise, signed out included.
RecorderRelayScope recorderRelayScope(const RecorderHealth *health,
                                      const ServerAuthSession *session, const RecorderTrust &trust);

} // namespace zavro
