/*
 * Checks the tonal palettes and the light and dark colour schemes built from the theme seeds by
 * measuring the resulting colours: lightness, hue and contrast. Three small helpers supply the
 * measures: luminance feeds contrast, and hueDistance compares angles. The palette test looks at
 * single tones, then the scheme test puts both schemes through the same expectations.
 */
#include "app/shared/theme/app_color_scheme.h"
#include "app/shared/theme/app_theme_extension.h"
#include "app/shared/theme/tonal_palette.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zavro;

namespace {

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. The alpha byte is
// ignored, so the result holds for opaque colours.
double luminance(std::uint32_t argb)
{
    // Undoes the sRGB curve, because the channel weights below apply to linear light.
    const auto linear = [](std::uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((argb >> 16) & 0xFF) + 0.7152 * linear((argb >> 8) & 0xFF) +
           0.0722 * linear(argb & 0xFF);
}

// The 0.05 added to both sides keeps the divisor above zero, and the lighter colour goes on top,
// so the argument order does not matter. Black and white give 1.05 / 0.05 = 21.
double contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

// Hues wrap at 360, so the shorter way round counts: 350 and 10 differ by 340 and give 20.
double hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

} // namespace

TEST(TonalPalette, KeepsTheSeedsHueAtEveryToneAndRunsFromBlackToWhite)
{
    const auto palette = TonalPalette::of(themePrimarySeed);
    EXPECT_EQ(palette.tone(0), 0xFF000000u);
    EXPECT_EQ(palette.tone(100), 0xFFFFFFFFu);
    for (double tone : {20.0, 40.0, 60.0, 80.0}) {
        SCOPED_TRACE(tone);
        const auto colour = palette.tone(tone);
        EXPECT_NEAR(lightnessOf(colour), tone, 1.0);
        // The hue is read back from the rendered colour, whose 8-bit channels hold it only
        // roughly, hence the margin.
        EXPECT_LT(hueDistance(TonalPalette::of(colour).hue(), palette.hue()), 6.0);
    }
    // A tone the screen cannot show as colourful as the seed keeps its lightness.
    EXPECT_NEAR(lightnessOf(palette.tone(97)), 97.0, 1.0);
}

TEST(AppColorScheme, BothSchemesAreDerivedFromTheSeedsAndStayReadable)
{
    struct Case
    {
        const char *name;
        AppColorScheme scheme;
        bool dark;
    };
    for (const auto &c : {Case{"light", AppColorScheme::light(), false},
                          Case{"dark", AppColorScheme::dark(), true}}) {
        SCOPED_TRACE(c.name);
        const auto &s = c.scheme;
        const auto generated = AppColorScheme::fromSeeds(themePrimarySeed, themeSecondarySeed,
                                                         themeTertiarySeed, c.dark);
        EXPECT_EQ(s.primary, generated.primary);
        EXPECT_EQ(s.background, generated.background);
        EXPECT_EQ(s.onSurface, generated.onSurface);
        // The accents keep their seeds' hues but not their raw values.
        for (const auto &[accent, seed] :
             {std::pair{s.primary, themePrimarySeed}, std::pair{s.secondary, themeSecondarySeed},
              std::pair{s.tertiary, themeTertiarySeed}}) {
            EXPECT_LT(hueDistance(TonalPalette::of(accent).hue(), TonalPalette::of(seed).hue()),
                      8.0);
            EXPECT_GE(contrast(accent, s.background), 3.0);
        }
        // The surfaces are tinted with the primary hue, and text on them reads.
        for (const auto surface : {s.background, s.surface, s.surfaceVariant}) {
            EXPECT_LT(hueDistance(TonalPalette::of(surface).hue(),
                                  TonalPalette::of(themePrimarySeed).hue()),
                      25.0);
            EXPECT_GE(contrast(s.onSurface, surface), 7.0);
            EXPECT_GE(contrast(s.onSurfaceVariant, surface), 4.5);
        }
        // The middle lightness of 50 separates the two schemes: the light background must lie
        // above it, the dark one must not.
        EXPECT_EQ(lightnessOf(s.background) > 50.0, !c.dark);
    }
    EXPECT_NE(AppColorScheme::light().primary, AppColorScheme::dark().primary);
    EXPECT_NE(AppColorScheme::light().primary, themePrimarySeed);
}
