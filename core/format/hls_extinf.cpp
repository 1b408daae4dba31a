/*
 * Reads the numbers in HLS playlist tag lines with std::from_chars, which does not depend on the
 * locale. Each line must start with its tag, and the number must use up the whole trimmed value,
 * or the result is none. hlsExtinfDuration() builds on hlsExtinfSeconds() and adds the range
 * check.
 */
#include "core/format/hls_extinf.h"

#include "core/format/ascii.h"
#include "core/format/trim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace zavro {

std::optional<double> hlsExtinfSeconds(std::string_view line)
{
    if (!line.starts_with(hlsExtinfTag))
        return std::nullopt;
    auto value = line.substr(hlsExtinfTag.size());
    value = trimmedView(value.substr(0, value.find(',')));
    // from_chars takes no plus sign, which a playlist writer may put before the number.
    if (value.starts_with('+')) {
        value.remove_prefix(1);
        // With the plus sign gone, "+-5" would otherwise be read as -5.
        if (value.starts_with('-') || value.starts_with('+'))
            return std::nullopt;
    }
    double seconds = 0;
    const auto *end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, seconds);
    // "6s" stops before the end and fails; "inf" and "nan" parse without an error, so only the
    // finiteness test rejects them.
    if (value.empty() || error != std::errc{} || stop != end || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

std::optional<std::chrono::microseconds> hlsExtinfDuration(std::string_view line)
{
    const auto seconds = hlsExtinfSeconds(line);
    // Checked before the conversion, so llround stays in range: 1e9 seconds make 1e15
    // microseconds, which fit in 64 bits.
    if (!seconds || *seconds < 0 || *seconds > 1e9)
        return std::nullopt;
    // llround rounds halves away from zero.
    return std::chrono::microseconds{std::llround(*seconds * 1e6)};
}

std::optional<std::chrono::seconds> hlsTargetDuration(std::string_view line)
{
    if (!line.starts_with(hlsTargetDurationTag))
        return std::nullopt;
    const auto value = trimmedView(line.substr(hlsTargetDurationTag.size()));
    // from_chars would take a leading minus sign; the tag's value is digits only.
    if (value.empty() || !std::all_of(value.begin(), value.end(), isAsciiDigit))
        return std::nullopt;
    std::int64_t seconds = 0;
    const auto *end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, seconds);
    // Digits past 64 bits end in an error; exactly 1000000000 still passes.
    if (error != std::errc{} || stop != end || seconds > 1'000'000'000)
        return std::nullopt;
    return std::chrono::seconds{seconds};
}

} // namespace zavro
