#include "app/features/tactics/tactics_canvas_rules.h"

#include <QtQml/qqmlextensionplugin.h>

#include <cmath>

// The board's pan and zoom viewport is the QML module of the static panzoomer library; its plugin
// is linked in and registered with every engine of the App.
Q_IMPORT_QML_PLUGIN(Zavro_PanzoomerPlugin)

namespace zavro {

namespace {

double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor kindColor(TacticsFigureKind kind)
{
    switch (kind) {
    case TacticsFigureKind::Home: return QColor(0x15, 0x65, 0xC0);
    case TacticsFigureKind::Away: return QColor(0xC6, 0x28, 0x28);
    case TacticsFigureKind::Ball: return QColor(0xFF, 0xFF, 0xFF);
    case TacticsFigureKind::Marker: return QColor(0xF9, 0xA8, 0x25);
    }
    return QColor(0xF9, 0xA8, 0x25);
}

} // namespace

QColor tacticsFigureFill(const TacticsFigure &figure)
{
    if (!figure.color)
        return kindColor(figure.kind);
    // The "#" is optional: other writers store the bare digits.
    QString digits = QString::fromStdString(*figure.color);
    if (const auto hash = digits.indexOf(QLatin1Char('#')); hash >= 0)
        digits.remove(hash, 1);
    if (digits.size() != 6 && digits.size() != 8)
        return kindColor(figure.kind);
    bool ok = false;
    const uint value =
        (digits.size() == 6 ? QStringLiteral("FF") + digits : digits).toUInt(&ok, 16);
    if (!ok)
        return kindColor(figure.kind);
    return QColor::fromRgba(value);
}

QColor tacticsFigureTextColor(const QColor &fill)
{
    const double luminance = 0.2126 * linear(fill.redF()) + 0.7152 * linear(fill.greenF()) +
                             0.0722 * linear(fill.blueF());
    return luminance > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QString tacticsAssetPath(const std::string &key)
{
    return QStringLiteral("assets/tactics/%1.webp").arg(QString::fromStdString(key));
}

int tacticsBackgroundColumns(double width)
{
    if (width >= 680)
        return 4;
    if (width >= 480)
        return 3;
    return 2;
}

} // namespace zavro
