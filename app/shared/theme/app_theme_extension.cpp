#include "app/shared/theme/app_theme_extension.h"

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

std::uint32_t lerpColor(std::uint32_t a, std::uint32_t b, double t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double from = (a >> shift) & 0xFF;
        const double to = (b >> shift) & 0xFF;
        const auto channel = static_cast<std::uint32_t>(std::lround(from + (to - from) * t));
        out |= std::min<std::uint32_t>(channel, 0xFF) << shift;
    }
    return out;
}

} // namespace

AppThemeExtension AppThemeExtension::light()
{
    return {0xFF9E9E9E, 0xFFF44336, 0xC0B71C1C, 0x42000000, 0x1F000000, 0x61000000,
            0x0F000000, 0x1F000000, 0x1A000000, 0xFF9E9E9E, 0xFFDAE2E9, 0xFFC8D0D7};
}

AppThemeExtension AppThemeExtension::dark()
{
    return {0xFF9E9E9E, 0xFFF44336, 0xC0B71C1C, 0x3DFFFFFF, 0x1FFFFFFF, 0x61000000,
            0x42000000, 0x61000000, 0x62FFFFFF, 0xB3FFFFFF, 0xFF2D353B, 0xFF1B2329};
}

AppThemeExtension AppThemeExtension::lerp(const AppThemeExtension &other, double t) const
{
    // A non-finite step (a broken animation value) keeps the colours as they are.
    if (!std::isfinite(t))
        return *this;
    t = std::clamp(t, 0.0, 1.0);
    AppThemeExtension out;
    const auto mix = [&](std::uint32_t AppThemeExtension::*field) {
        out.*field = lerpColor(this->*field, other.*field, t);
    };
    for (auto field :
         {&AppThemeExtension::idleIndicator, &AppThemeExtension::recordingIndicator,
          &AppThemeExtension::liveBanner, &AppThemeExtension::divider,
          &AppThemeExtension::cardBorder, &AppThemeExtension::selectedCardBackground,
          &AppThemeExtension::eventCardBackground, &AppThemeExtension::activeEventCardBackground,
          &AppThemeExtension::periodMarkerBackground, &AppThemeExtension::mutedIcon,
          &AppThemeExtension::vignetteInner, &AppThemeExtension::vignetteOuter})
        mix(field);
    return out;
}

} // namespace zavro
