#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zavro {

/// The speeds the speed menu offers, slowest first; backward playback is reached by scrubbing.
constexpr std::array<double, 10> playbackSpeeds{0.1, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 5.0, 8.0};

/// "x", a thin space, and the speed with one decimal, halves rounded away from zero: 0.25 reads
/// "x 0.3".
std::string formatPlaybackSpeed(double speed);

/// The speed with two decimals, as the speed menu's item keys end: 0.1 gives "0.10".
std::string playbackSpeedKeySuffix(double speed);

/// One hard-edged band of a colour-band icon's diagonal gradient.
struct ColorBandStop
{
    std::uint32_t argb = 0;
    double from = 0;
    double to = 0;
    bool operator==(const ColorBandStop &) const = default;
};

/// The colours a colour-band icon draws with: with more than one, the first and the last are
/// doubled, so that they fill the two corners; otherwise as given.
std::vector<std::uint32_t> colorBandColors(const std::vector<std::uint32_t> &colors);

/// The bands along the icon's diagonal for the colours of `colorBandColors`: colour i of n fills
/// i/n to (i + 1)/n. Empty for one colour or none (a plain glyph in that colour, or white).
std::vector<ColorBandStop> colorBandStops(const std::vector<std::uint32_t> &colors);

} // namespace zavro
