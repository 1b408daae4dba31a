/*
 * Writes a segment key as text and reads it back, splitting at the last two colons. "cam:1:3:42"
 * gives track "cam:1", discontinuity 3 and media sequence 42.
 */
#include "domain/models/playback/segment_key.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace zavro {

namespace {

// Plain decimal digits only: a sign, blanks or a fraction make a key from a peer invalid.
std::optional<std::int64_t> readSequence(std::string_view text)
{
    // Eighteen digits stay below 10^18, which fits in 64 bits, so the loop below needs no overflow
    // check.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string SegmentKey::encoded() const
{
    return trackId + ":" + std::to_string(discontinuitySequence) + ":" +
           std::to_string(mediaSequence);
}

Result<SegmentKey> SegmentKey::parse(std::string_view text)
{
    const auto invalid = [&] {
        return Failure::decoding("Invalid SegmentKey").withSupportData({{"source", text}});
    };
    const auto last = text.rfind(':');
    // Ruling out 0 also keeps `last - 1` below from wrapping around.
    if (last == std::string_view::npos || last == 0)
        return invalid();
    const auto middle = text.rfind(':', last - 1);
    if (middle == std::string_view::npos || middle == 0)
        return invalid();
    const auto media = readSequence(text.substr(last + 1));
    const auto discontinuity = readSequence(text.substr(middle + 1, last - middle - 1));
    if (!media || !discontinuity)
        return invalid();
    // Leading zeros are accepted but not kept: "a:007:1" encodes again as "a:7:1".
    return SegmentKey{std::string{text.substr(0, middle)}, *discontinuity, *media};
}

} // namespace zavro
