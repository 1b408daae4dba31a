/*
 * Builds the light and dark sets of named colours and blends one set into another. Each theme
 * starts from its own literal values and passes through a shared helper that fills in the colours
 * common to both, so a finished set depends on both steps. Blending works field by field and,
 * within a field, byte by byte, so alpha fades along with red, green and blue. Nothing here keeps
 * state: each call returns a new value.
 */
#include "app/shared/theme/app_theme_extension.h"

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

// Blends the four bytes separately, since blending the packed number would carry from one channel
// into the next. From 0xFF9E9E9E to 0xB3FFFFFF at 0.5, alpha goes from 255 to 179 and gives 217,
// while red goes from 158 to 255 and gives 206.5, rounded to 207: the result is 0xD9CFCFCF.
// Expects `t` from 0 to 1, which `lerp` ensures.
std::uint32_t lerpColor(std::uint32_t a, std::uint32_t b, double t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Held as doubles because `to - from` is negative when a channel falls; unsigned values
        // would wrap round.
        const double from = (a >> shift) & 0xFF;
        const double to = (b >> shift) & 0xFF;
        const auto channel = static_cast<std::uint32_t>(std::lround(from + (to - from) * t));
        // The cap keeps a channel within its eight bits, so it cannot spill into the one above.
        out |= std::min<std::uint32_t>(channel, 0xFF) << shift;
    }
    return out;
}

/// The colours that keep their value in both themes: the views draw them on a ground of their own
/// (a video, the log console, the push-to-talk face) or as marks that must read the same.
AppThemeExtension withColoursOfBothThemes(AppThemeExtension colors)
{
    // These assignments overwrite what the caller passed in, so giving one of these fields a value
    // in `light()` or `dark()` has no effect.
    colors.onVideo = 0xFFFFFFFF;
    colors.videoShade = 0xFF000000;
    colors.shadow = 0xFF000000;
    colors.indicatorRim = 0x26000000;
    colors.darkTagRim = 0x61FFFFFF;
    colors.barTrack = 0x59BDBDBD;
    colors.transferWaiting = 0xFFFB8C00;
    colors.liveMarker = 0xFFE53935;
    colors.cameraDisrupted = 0xFFB45309;
    colors.durationLonger = 0xFF34D399;
    colors.durationShorter = 0xFFFF6B6B;
    colors.pttIdleGlow = 0x591CA3DB;
    colors.pttIdleTop = 0xFF1BA2DC;
    colors.pttIdleBottom = 0xFF0A6C99;
    colors.pttTalkingGlow = 0x5961C969;
    colors.pttTalkingTop = 0xFF62C968;
    colors.pttTalkingBottom = 0xFF35803A;
    colors.logMuted = 0xFFB0B0B0;
    colors.logError = 0xFFFF8A80;
    colors.logWarning = 0xFFFFD180;
    colors.logSource = 0xFF80D8FF;
    // One entry per slot of `avatarColorCount`. Raising that count without adding colours here
    // leaves the new slots at 0, which is fully transparent.
    colors.avatars = {0xFF0B6D97, 0xFF2C8C6B, 0xFF8C6B2C, 0xFF5F5FA8, 0xFF98547E};
    return colors;
}

} // namespace

AppThemeExtension AppThemeExtension::light()
{
    // Designated initialisers must follow the order in which the struct declares its fields.
    // Fields not named here are 0 until the helper sets them.
    return withColoursOfBothThemes({
        .idleIndicator = 0xFF9E9E9E,
        .recordingIndicator = 0xFFF44336,
        .liveBanner = 0xC0B71C1C,
        .divider = 0x42000000,
        .cardBorder = 0x1F000000,
        .selectedCardBackground = 0x61000000,
        .eventCardBackground = 0x0F000000,
        .activeEventCardBackground = 0x1F000000,
        .periodMarkerBackground = 0x1A000000,
        .mutedIcon = 0xFF9E9E9E,
        .vignetteInner = 0xFFDAE2E9,
        .vignetteOuter = 0xFFC8D0D7,
        .vignetteInk = 0x8A000000,
        .ringTrack = 0x1F000000,
    });
}

AppThemeExtension AppThemeExtension::dark()
{
    // Names the same fields as `light()`. Where both give the same value, as for `liveBanner`, the
    // colour holds still while the theme changes.
    return withColoursOfBothThemes({
        .idleIndicator = 0xFF9E9E9E,
        .recordingIndicator = 0xFFF44336,
        .liveBanner = 0xC0B71C1C,
        .divider = 0x3DFFFFFF,
        .cardBorder = 0x1FFFFFFF,
        .selectedCardBackground = 0x61000000,
        .eventCardBackground = 0x42000000,
        .activeEventCardBackground = 0x61000000,
        .periodMarkerBackground = 0x62FFFFFF,
        .mutedIcon = 0xB3FFFFFF,
        .vignetteInner = 0xFF2D353B,
        .vignetteOuter = 0xFF1B2329,
        .vignetteInk = 0x8AFFFFFF,
        .ringTrack = 0x3DFFFFFF,
    });
}

AppThemeExtension AppThemeExtension::lerp(const AppThemeExtension &other, double t) const
{
    // A non-finite step (a broken animation value) keeps the colours as they are.
    if (!std::isfinite(t))
        return *this;
    // Has to come after the finite check: clamping a NaN returns the NaN, and rounding that gives
    // no defined channel value.
    t = std::clamp(t, 0.0, 1.0);
    AppThemeExtension out;
    const auto mix = [&](std::uint32_t AppThemeExtension::*field) {
        out.*field = lerpColor(this->*field, other.*field, t);
    };
    // A colour field added to the struct must be listed here too. One left out stays 0 in the
    // result, even at `t` = 1, where the blend should equal `other`.
    for (auto field : {&AppThemeExtension::idleIndicator,
                       &AppThemeExtension::recordingIndicator,
                       &AppThemeExtension::liveBanner,
                       &AppThemeExtension::divider,
                       &AppThemeExtension::cardBorder,
                       &AppThemeExtension::selectedCardBackground,
                       &AppThemeExtension::eventCardBackground,
                       &AppThemeExtension::activeEventCardBackground,
                       &AppThemeExtension::periodMarkerBackground,
                       &AppThemeExtension::mutedIcon,
                       &AppThemeExtension::vignetteInner,
                       &AppThemeExtension::vignetteOuter,
                       &AppThemeExtension::vignetteInk,
                       &AppThemeExtension::ringTrack,
                       &AppThemeExtension::onVideo,
                       &AppThemeExtension::videoShade,
                       &AppThemeExtension::shadow,
                       &AppThemeExtension::indicatorRim,
                       &AppThemeExtension::darkTagRim,
                       &AppThemeExtension::barTrack,
                       &AppThemeExtension::transferWaiting,
                       &AppThemeExtension::liveMarker,
                       &AppThemeExtension::cameraDisrupted,
                       &AppThemeExtension::durationLonger,
                       &AppThemeExtension::durationShorter,
                       &AppThemeExtension::pttIdleGlow,
                       &AppThemeExtension::pttIdleTop,
                       &AppThemeExtension::pttIdleBottom,
                       &AppThemeExtension::pttTalkingGlow,
                       &AppThemeExtension::pttTalkingTop,
                       &AppThemeExtension::pttTalkingBottom,
                       &AppThemeExtension::logMuted,
                       &AppThemeExtension::logError,
                       &AppThemeExtension::logWarning,
                       &AppThemeExtension::logSource})
        mix(field);
    // The avatars are an array, so the pointer to a single colour field used above cannot reach
    // them.
    for (std::size_t i = 0; i < avatars.size(); ++i)
        out.avatars[i] = lerpColor(avatars[i], other.avatars[i], t);
    return out;
}

} // namespace zavro
