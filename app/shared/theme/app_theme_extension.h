#pragma once

#include <cstdint>

namespace zavro {

/// The seeds from which both colour schemes are generated (0xAARRGGBB).
inline constexpr std::uint32_t themePrimarySeed = 0xFF0F8FC6;
inline constexpr std::uint32_t themeSecondarySeed = 0xFF003750;
inline constexpr std::uint32_t themeTertiarySeed = 0xFF4CAF50;

/// The App's own named colours beside the theme's colour scheme, as 0xAARRGGBB. Views read them
/// from the current theme, which always carries one.
struct AppThemeExtension
{
    std::uint32_t idleIndicator = 0;
    std::uint32_t recordingIndicator = 0;
    std::uint32_t liveBanner = 0;
    std::uint32_t divider = 0;
    std::uint32_t cardBorder = 0;
    std::uint32_t selectedCardBackground = 0;
    std::uint32_t eventCardBackground = 0;
    std::uint32_t activeEventCardBackground = 0;
    std::uint32_t periodMarkerBackground = 0;
    std::uint32_t mutedIcon = 0;
    std::uint32_t vignetteInner = 0;
    std::uint32_t vignetteOuter = 0;

    static AppThemeExtension light();
    static AppThemeExtension dark();

    /// Every colour interpolated channel by channel at `t` (0 gives this, 1 gives `other`; values
    /// outside are clamped). Drives the animated change between light and dark.
    AppThemeExtension lerp(const AppThemeExtension &other, double t) const;

    bool operator==(const AppThemeExtension &) const = default;
};

/// How long the change between the light and the dark theme animates.
inline constexpr int themeChangeDurationMs = 200;

} // namespace zavro
