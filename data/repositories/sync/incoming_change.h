#pragma once

#include "domain/features/box/recorder_id.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// A received change map prepared for the ingress, the same for every transport and for the tail
/// of a snapshot: from wire version 6 the clock travels in the envelope only, so an operation that
/// arrived without its own "hlc" gets the envelope's, and the annotations say which form arrived
/// ("_wire_version", "_wire_envelope_only_hlc", "_wire_operation_hlc_present") and whether the
/// peer re-sends exactly the changes listed as missing ("_supports_exact_holes").
nlohmann::ordered_json normalizeIncomingChange(const nlohmann::ordered_json &change,
                                               int wireVersion);

/// The clock text of a change as its parsed clock renders it (the received text when it does not
/// parse, "" when absent), a NUL character and the document id.
std::string canonicalIngressKey(const nlohmann::ordered_json &change);

/// The received clock text of a change, a NUL character and its document id, as received.
std::string ingressOrgKey(const nlohmann::ordered_json &change);

/// Makes room in a change map for `members` more members. A map's members cannot move (their
/// keys are const), so each growth of its storage copies the whole change, operation included:
/// the ingress adds its annotations into room made once.
void reserveMembers(nlohmann::ordered_json &change, std::size_t members);

} // namespace zavro
