/*
 * Computes two different measures of brightness. `relativeLuminance` works on linearised channels
 * and drives the choice between black and white text through `isDarkColor`; the
 * `withoutSaturation` functions weigh the stored channels directly to make greys.
 */
#include "app/shared/format/text_color.h"

#include <cmath>

namespace zavro {

namespace {

constexpr double darkBelow = 0.3;

int compositingLuminosity(int red, int green, int blue)
{
    return qBound(0, qRound(0.3 * red + 0.59 * green + 0.11 * blue), 255);
}

double textColorLinear(double channel)
{
    // Undoes the sRGB encoding of a channel from 0 to 1: a straight line near black, a power curve
    // above it.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    // The colour may be held in another model such as HSV, so it is converted before its channels
    // are read.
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

QColor withoutSaturation(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const int grey = compositingLuminosity(rgb.red(), rgb.green(), rgb.blue());
    return QColor(grey, grey, grey, rgb.alpha());
}

QImage withoutSaturation(const QImage &image)
{
    if (image.isNull())
        return image;
    // Premultiplied channels scale alike, so their grey is the premultiplied grey.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < grey.height(); ++y) {
        // `scanLine` detaches the image from shared data, so the caller's picture stays untouched.
        // The 32-bit format makes each pixel one `QRgb`.
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb pixel = line[x];
            const int value = compositingLuminosity(qRed(pixel), qGreen(pixel), qBlue(pixel));
            line[x] = qRgba(value, value, value, qAlpha(pixel));
        }
    }
    return grey;
}

} // namespace zavro
