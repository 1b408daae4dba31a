/*
 * Builds the light and dark colour schemes in two steps. fromSeeds() makes tonal palettes from the
 * seeds and picks a tone from them for each accent, surface and text colour; light() and dark()
 * call it with the theme's own seeds and then add the fixed colours.
 */
#include "app/shared/theme/app_color_scheme.h"

#include "app/shared/theme/app_theme_extension.h"
#include "app/shared/theme/tonal_palette.h"

namespace zavro {

// Leaves the status colours, the scrim and the splash at their zero defaults, so a scheme taken
// straight from here is not complete.
AppColorScheme AppColorScheme::fromSeeds(std::uint32_t primarySeed, std::uint32_t secondarySeed,
                                         std::uint32_t tertiarySeed, bool dark)
{
    const auto primary = TonalPalette::of(primarySeed);
    const auto secondary = TonalPalette::of(secondarySeed);
    const auto tertiary = TonalPalette::of(tertiarySeed);
    // Greys with a trace of the primary hue: the surfaces belong to the same family.
    const auto neutral = TonalPalette::ofHue(primarySeed, 4);
    const auto neutralVariant = TonalPalette::ofHue(primarySeed, 8);
    AppColorScheme scheme;
    if (!dark) {
        scheme.primary = primary.tone(45);
        scheme.secondary = secondary.tone(30);
        scheme.tertiary = tertiary.tone(50);
        scheme.background = neutral.tone(96);
        // Cards are lighter than the window in both themes: tone 99 on 96 here, 11 on 6 in the
        // dark scheme.
        scheme.surface = neutral.tone(99);
        scheme.surfaceVariant = neutralVariant.tone(93);
        scheme.outline = neutralVariant.tone(84);
        scheme.onSurface = neutral.tone(12);
        scheme.onSurfaceVariant = neutralVariant.tone(42);
    } else {
        // The accents are lifted to show on dark surfaces: primary from tone 45 to 65, secondary
        // from 30 to 70, tertiary from 50 to 70.
        scheme.primary = primary.tone(65);
        scheme.secondary = secondary.tone(70);
        scheme.tertiary = tertiary.tone(70);
        scheme.background = neutral.tone(6);
        scheme.surface = neutral.tone(11);
        scheme.surfaceVariant = neutralVariant.tone(13);
        scheme.outline = neutralVariant.tone(21);
        scheme.onSurface = neutral.tone(95);
        scheme.onSurfaceVariant = neutralVariant.tone(66);
    }
    return scheme;
}

AppColorScheme AppColorScheme::light()
{
    auto scheme = fromSeeds(themePrimarySeed, themeSecondarySeed, themeTertiarySeed, false);
    scheme.error = 0xFFB3261E;
    scheme.onError = 0xFFFFFFFF;
    scheme.errorContainer = 0xFFF9DEDC;
    scheme.onErrorContainer = 0xFF410E0B;
    scheme.errorIcon = 0xFFB3261E;
    scheme.warning = 0xFFC77700;
    scheme.successContainer = 0xFFDDF4E4;
    scheme.successOutline = 0xFF2DA44E;
    scheme.onSuccessContainer = 0xFF0F3D1F;
    // The top byte is the alpha: 0x8A is 138 of 255, about 54 % black. The dark scheme uses 0xA0,
    // about 63 %.
    scheme.scrim = 0x8A000000;
    scheme.splash = 0xFF252D33;
    return scheme;
}

AppColorScheme AppColorScheme::dark()
{
    auto scheme = fromSeeds(themePrimarySeed, themeSecondarySeed, themeTertiarySeed, true);
    scheme.error = 0xFFB3261E;
    scheme.onError = 0xFFFFFFFF;
    // The tile swaps its contrast against the light scheme, from dark text on pale red to pale
    // text on dark red, while the button pair above stays the same.
    scheme.errorContainer = 0xFF4A1C1C;
    scheme.onErrorContainer = 0xFFFFB4AB;
    scheme.errorIcon = 0xFFFF6B6B;
    scheme.warning = 0xFFF5A623;
    scheme.successContainer = 0xFF1F3D2A;
    scheme.successOutline = 0xFF3FB950;
    scheme.onSuccessContainer = 0xFFD2F5DC;
    scheme.scrim = 0xA0000000;
    scheme.splash = 0xFF252D33;
    return scheme;
}

} // namespace zavro
