#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace zavro {

/// The canonical wire text of an operation: no operation stamp, every object's keys in ascending
/// UTF-16 order at every depth (inside lists too), so one change always gives the same JSON text
/// and the same fingerprint.
class CanonicalOperation
{
public:
    /// Removes "hlc" and "tombstone_hlc", each of which must equal `envelopeHlc` ("The operation
    /// HLC does not match the envelope HLC." otherwise), and sorts the keys. Stamps nested inside a
    /// "map_put" document stay. Values nested past `maxJsonDepth` fail.
    static Result<nlohmann::ordered_json> normalize(const nlohmann::ordered_json &operation,
                                                    std::string_view envelopeHlc);
    /// The same, moving the values out of `operation` instead of copying them.
    static Result<nlohmann::ordered_json> normalize(nlohmann::ordered_json &&operation,
                                                    std::string_view envelopeHlc);
};

} // namespace zavro
