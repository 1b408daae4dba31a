#pragma once

#include <QColor>

namespace zavro {

/// The sRGB relative luminance (as WCAG defines it), 0 for black to 1 for white; alpha is
/// ignored.
double relativeLuminance(const QColor &color);
/// Black on light backgrounds (luminance at least 0.3), white on dark ones.
QColor calculateTextColor(const QColor &background);
/// Luminance below 0.3.
bool isDarkColor(const QColor &color);

} // namespace zavro
