#pragma once

#include "crdt/clock/hlc.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"
#include "domain/features/sync/recorder_relay_scope.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

struct PermissionContext;
struct ServerAuthSession;

/// Node id → the highest clock of that node up to which everything a box delivered was handled.
using SkippedFrontier = std::map<std::string, Hlc>;

/// The bookkeeping of what this device skipped from a box delivery: which types it parks or skips,
/// the peer names of that bookkeeping, the rights fingerprint that parked changes are filed under,
/// and the frontier that tells the box what it need not offer again.
namespace RecorderIngress {

/// The peer id that stands for a box whose id may not form peer ids, or for no box.
inline constexpr const char *unknownRecorderId = "recorder_unknown";

/// Types the box relays only under the wider scope.
bool isProOnlyType(std::string_view documentType);
/// Types the box never relays to a device: a delivered one is skipped for good.
bool isNeverRelayedType(std::string_view documentType);
/// Types only an organisation's admins write: from a box not proven, they wait.
bool isAdminOnlyType(std::string_view documentType);

std::string skippedPeerId(const std::string &recorderId);
/// "recorder_parked:<box id>:".
std::string parkedPrefix(const std::string &recorderId);

/// 16 lowercase hex characters of the SHA-256 of the sorted lines naming the relay scope, the
/// user, each membership, the box-admin entities, the roster slots and whether the box is trusted.
std::string rightsFingerprint(RecorderRelayScope scope, const PermissionContext *context,
                              const ServerAuthSession *session, bool trusted);

/// Walks each node's clocks upwards and stops at the first clock holding a key neither committed
/// nor skipped; the last clock passed that holds a skipped key is the node's frontier. Keys are
/// canonical ingress keys; changes whose clock does not parse take no part.
SkippedFrontier skippedFrontier(const std::vector<nlohmann::ordered_json> &changes,
                                const std::set<std::string> &committedKeys,
                                const std::set<std::string> &skippedKeys);

/// The hole of a skipped key whose clock the frontier of its node covers.
std::optional<SyncHole> parkedHoleCoveredBy(const std::string &skippedKey,
                                            const SkippedFrontier &frontier);

/// The local vector with each node of the frontier raised to it where that is higher or the node
/// is missing.
std::map<std::string, Hlc> withSkippedFrontier(std::map<std::string, Hlc> local,
                                               const SkippedFrontier &frontier);

} // namespace RecorderIngress

} // namespace zavro
