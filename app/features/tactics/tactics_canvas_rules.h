#pragma once

#include "domain/models/tactics/tactics_figure.h"

#include <QColor>
#include <QString>

#include <string>

namespace zavro {

/// The board surface in board units; a figure token is 60 by 60 of them.
inline constexpr double tacticsBoardWidth = 1600.0;
inline constexpr double tacticsBoardHeight = 1040.0;

/// A figure's fill: its colour when that is 6 (opaque RRGGBB) or 8 (AARRGGBB) hex digits once
/// its first "#" is removed ("#00FF00" and "00FF00" alike), else the kind's opaque colour. A
/// shorter text such as "#123" would read as an almost transparent figure, so it counts as none.
QColor tacticsFigureFill(const TacticsFigure &figure);
/// Black on a fill whose relative luminance is above 0.5, else white.
QColor tacticsFigureTextColor(const QColor &fill);
/// The resource path of a built-in picture: "assets/tactics/" + key + ".webp". The key must be
/// a template slug the caller checked; no other text becomes a path.
QString tacticsAssetPath(const std::string &key);
/// The background sheet's columns at that width: 4 from 680, 3 from 480, else 2.
int tacticsBackgroundColumns(double width);

} // namespace zavro
