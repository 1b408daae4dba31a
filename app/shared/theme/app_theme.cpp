#include "app/shared/theme/app_theme.h"

namespace zavro {

AppTheme::AppTheme(QObject *parent) : QObject(parent) {}

void AppTheme::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_colors = dark ? AppThemeExtension::dark() : AppThemeExtension::light();
    m_scheme = dark ? AppColorScheme::dark() : AppColorScheme::light();
    Q_EMIT stateChanged();
}

} // namespace zavro

#include "moc_app_theme.cpp"
