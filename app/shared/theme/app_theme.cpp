#include "app/shared/theme/app_theme.h"

#include <cstdlib>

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

QColor AppTheme::avatarColor(int index) const
{
    // The remainder keeps the sign of `index`; its magnitude picks the colour, so -1 and 1 share
    // one.
    const auto at = static_cast<std::size_t>(std::abs(index % avatarColorCount));
    return QColor::fromRgba(m_colors.avatars[at]);
}

} // namespace zavro

#include "moc_app_theme.cpp"
