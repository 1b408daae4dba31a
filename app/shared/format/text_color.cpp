#include "app/shared/format/text_color.h"

#include <cmath>

namespace zavro {

namespace {

constexpr double darkBelow = 0.3;

double textColorLinear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * textColorLinear(rgb.redF()) + 0.7152 * textColorLinear(rgb.greenF()) +
           0.0722 * textColorLinear(rgb.blueF());
}

QColor calculateTextColor(const QColor &background)
{
    return isDarkColor(background) ? QColor(Qt::white) : QColor(Qt::black);
}

bool isDarkColor(const QColor &color)
{
    return relativeLuminance(color) < darkBelow;
}

} // namespace zavro
