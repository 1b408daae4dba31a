#include "core/format/hls_extinf.h"

#include "core/format/trim.h"

#include <charconv>
#include <cmath>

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
        if (value.starts_with('-') || value.starts_with('+'))
            return std::nullopt;
    }
    double seconds = 0;
    const auto *end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, seconds);
    if (value.empty() || error != std::errc{} || stop != end || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

std::optional<std::chrono::microseconds> hlsExtinfDuration(std::string_view line)
{
    const auto seconds = hlsExtinfSeconds(line);
    if (!seconds || *seconds < 0 || *seconds > 1e9)
        return std::nullopt;
    // llround rounds halves away from zero.
    return std::chrono::microseconds{std::llround(*seconds * 1e6)};
}

} // namespace zavro
