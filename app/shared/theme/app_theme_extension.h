#pragma once

#include <array>
#include <cstdint>

namespace zavro {

/// The seeds from which both colour schemes are generated (0xAARRGGBB).
inline constexpr std::uint32_t themePrimarySeed = 0xFF0F8FC6;
inline constexpr std::uint32_t themeSecondarySeed = 0xFF003750;
inline constexpr std::uint32_t themeTertiarySeed = 0xFF4CAF50;

/// How many colours the avatars of voice members take turns with.
inline constexpr int avatarColorCount = 5;

/// The App's own named colours beside the theme's colour scheme, as 0xAARRGGBB, with a value for
/// each brightness (equal in both where a view draws on a ground of its own, such as a video or
/// the log console). Views read them from the current theme, which always carries one.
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
    /// The ink of a player's message on its vignette.
    std::uint32_t vignetteInk = 0;
    /// The track of a transfer ring behind its progress.
    std::uint32_t ringTrack = 0;
    /// Text, frames and hover over a video, and the shade behind them (views pick the alpha).
    std::uint32_t onVideo = 0;
    std::uint32_t videoShade = 0;
    /// The shadow of cards stacked behind a notice (the view picks the alpha per card).
    std::uint32_t shadow = 0;
    /// The rim of the recording indicator's dot.
    std::uint32_t indicatorRim = 0;
    /// The rim that sets a tag of a dark category colour off its ground.
    std::uint32_t darkTagRim = 0;
    /// The grey track behind a side bar button's fill bar.
    std::uint32_t barTrack = 0;
    /// A transfer that waits for something (the "orange" of the session cards' transfer rows).
    std::uint32_t transferWaiting = 0;
    /// The red of a live badge, the record glyph and the live edge reached.
    std::uint32_t liveMarker = 0;
    /// A camera whose recording is disrupted: its glyph and its banner text.
    std::uint32_t cameraDisrupted = 0;
    /// A scene made longer or shorter than its tag's default while it is being created.
    std::uint32_t durationLonger = 0;
    std::uint32_t durationShorter = 0;
    /// The push-to-talk button: its glow and the top and bottom of its face, idle and talking.
    std::uint32_t pttIdleGlow = 0;
    std::uint32_t pttIdleTop = 0;
    std::uint32_t pttIdleBottom = 0;
    std::uint32_t pttTalkingGlow = 0;
    std::uint32_t pttTalkingTop = 0;
    std::uint32_t pttTalkingBottom = 0;
    /// The log console: times and quiet levels, errors, warnings and the source of each line.
    std::uint32_t logMuted = 0;
    std::uint32_t logError = 0;
    std::uint32_t logWarning = 0;
    std::uint32_t logSource = 0;
    /// The avatar colours of voice members, picked by the member.
    std::array<std::uint32_t, avatarColorCount> avatars{};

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
