#include "app/shared/theme/app_color_scheme.h"

namespace zavro {

AppColorScheme AppColorScheme::light()
{
    AppColorScheme scheme;
    scheme.background = 0xFFF4F5F7;
    scheme.surface = 0xFFFFFFFF;
    scheme.surfaceVariant = 0xFFECEEF1;
    scheme.outline = 0xFFD0D4DA;
    scheme.onSurface = 0xFF1B1F24;
    scheme.onSurfaceVariant = 0xFF5F6368;
    scheme.error = 0xFFB3261E;
    scheme.onError = 0xFFFFFFFF;
    scheme.errorContainer = 0xFFF9DEDC;
    scheme.onErrorContainer = 0xFF410E0B;
    scheme.errorIcon = 0xFFB3261E;
    scheme.warning = 0xFFC77700;
    scheme.successContainer = 0xFFDDF4E4;
    scheme.successOutline = 0xFF2DA44E;
    scheme.onSuccessContainer = 0xFF0F3D1F;
    scheme.scrim = 0x8A000000;
    scheme.splash = 0xFF252D33;
    return scheme;
}

AppColorScheme AppColorScheme::dark()
{
    AppColorScheme scheme;
    scheme.background = 0xFF121417;
    scheme.surface = 0xFF1C1F24;
    scheme.surfaceVariant = 0xFF1F2328;
    scheme.outline = 0xFF2E333A;
    scheme.onSurface = 0xFFF2F2F2;
    scheme.onSurfaceVariant = 0xFF9AA0A6;
    scheme.error = 0xFFB3261E;
    scheme.onError = 0xFFFFFFFF;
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
