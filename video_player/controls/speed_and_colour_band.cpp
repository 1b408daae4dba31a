/*
 * Formats playback speeds through one fixed-point helper, and prepares the colours and hard-edged
 * stops of colour-band icons.
 */
#include "video_player/controls/speed_and_colour_band.h"

#include <cmath>
#include <cstdio>

namespace zavro {

namespace {

/// `value` with `decimals` decimals, halves away from zero (printf rounds them to even).
std::string fixed(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const auto scaled = std::llround(value * scale);
    char text[48];
    // The sign is printed apart, since -0.5 has a whole part of 0 that would lose it. The
    // remainder is padded with zeros: 1.05 with two decimals scales to 105 and prints as 1 and 05.
    std::snprintf(text, sizeof text, "%s%lld.%0*lld", scaled < 0 ? "-" : "",
                  std::llabs(scaled) / static_cast<long long>(scale), decimals,
                  std::llabs(scaled) % static_cast<long long>(scale));
    return text;
}

} // namespace

std::string formatPlaybackSpeed(double speed)
{
    return "x\u2009" + fixed(speed, 1);
}

std::string playbackSpeedKeySuffix(double speed)
{
    return fixed(speed, 2);
}

std::vector<std::uint32_t> colorBandColors(const std::vector<std::uint32_t> &colors)
{
    if (colors.size() <= 1)
        return colors;
    std::vector<std::uint32_t> doubled;
    doubled.reserve(colors.size() + 2);
    doubled.push_back(colors.front());
    doubled.insert(doubled.end(), colors.begin(), colors.end());
    doubled.push_back(colors.back());
    return doubled;
}

std::vector<ColorBandStop> colorBandStops(const std::vector<std::uint32_t> &colors)
{
    std::vector<ColorBandStop> stops;
    if (colors.size() <= 1)
        return stops;
    // Two colours doubled at the ends make n = 4, so each band takes a quarter and each colour
    // fills half the diagonal.
    const double n = double(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i)
        stops.push_back({colors[i], double(i) / n, double(i + 1) / n});
    return stops;
}

} // namespace zavro
