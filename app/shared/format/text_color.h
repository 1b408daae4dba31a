#pragma once

#include <QColor>
#include <QImage>

namespace zavro {

/// The sRGB relative luminance (as WCAG defines it), 0 for black to 1 for white; alpha is
/// ignored.
double relativeLuminance(const QColor &color);
/// Black on light backgrounds (luminance at least 0.3), white on dark ones.
QColor calculateTextColor(const QColor &background);
/// Luminance below 0.3.
bool isDarkColor(const QColor &color);

/// What a black layer with the "saturation" blend mode makes of a colour: the grey of its
/// compositing luminosity (0.3 R + 0.59 G + 0.11 B), alpha kept.
QColor withoutSaturation(const QColor &color);
/// The same for every pixel of a picture; a null picture stays null.
QImage withoutSaturation(const QImage &image);

} // namespace zavro
