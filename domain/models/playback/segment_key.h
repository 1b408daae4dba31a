#pragma once

#include "core/result/result.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace zavro {

/// Identity of one HLS media segment of one track. Text form "<track id>:<discontinuity
/// sequence>:<media sequence>", read from the right, so a track id may itself hold ':'.
struct SegmentKey
{
    std::string trackId;
    std::int64_t discontinuitySequence = 0;
    std::int64_t mediaSequence = 0;

    std::string encoded() const;
    /// A decoding failure "Invalid SegmentKey" for fewer than three parts, an empty track id, or
    /// a sequence that is not a plain non-negative decimal number.
    static Result<SegmentKey> parse(std::string_view text);

    bool operator==(const SegmentKey &) const = default;
    /// By track id (ordinal), then discontinuity sequence, then media sequence.
    std::strong_ordering operator<=>(const SegmentKey &) const = default;
};

} // namespace zavro
