/*
 * Checks that blending the light theme extension into the dark one is exact at both ends, rounds
 * in the middle and copes with steps outside 0 to 1.
 */
#include "app/shared/theme/app_theme_extension.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zavro;

TEST(AppThemeExtension, LerpMovesEveryColourFromLightToDark)
{
    const auto light = AppThemeExtension::light();
    const auto dark = AppThemeExtension::dark();
    EXPECT_EQ(light.lerp(dark, 0.0), light);
    EXPECT_EQ(light.lerp(dark, 1.0), dark);

    // Half values round up: alpha 0x42 and 0x3D are 66 and 61, whose mean 63.5 becomes 64, or
    // 0x40.
    const auto half = light.lerp(dark, 0.5);
    // divider: 0x42000000 -> 0x3DFFFFFF, every channel halfway.
    EXPECT_EQ(half.divider, 0x40808080u);
    // vignetteInner: 0xFFDAE2E9 -> 0xFF2D353B.
    EXPECT_EQ(half.vignetteInner, 0xFF848C92u);
    // Colours equal in both themes stay put.
    EXPECT_EQ(half.recordingIndicator, 0xFFF44336u);
}

TEST(AppThemeExtension, LerpOutsideTheUnitStepIsClampedAndANonFiniteStepKeepsTheColours)
{
    const auto light = AppThemeExtension::light();
    const auto dark = AppThemeExtension::dark();
    EXPECT_EQ(light.lerp(dark, 1.5), dark);
    EXPECT_EQ(light.lerp(dark, -2.0), light);
    // NaN compares false with every bound, so clamping alone would let it through.
    EXPECT_EQ(light.lerp(dark, std::numeric_limits<double>::quiet_NaN()), light);
}
