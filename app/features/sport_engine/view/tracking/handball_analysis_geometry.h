#pragma once

#include <QLineF>
#include <QRectF>

#include <vector>

namespace zavro {

/// The goal of the player analysis on a canvas of width w and height h: the goal fills the
/// width from 0.28 h down to the bottom, split into 3 x 3 target zones.
struct HandballGoalGeometry
{
    QRectF goal;
    /// Two vertical and two horizontal zone lines.
    std::vector<QLineF> zoneLines;

    static HandballGoalGeometry of(double width, double height);
};

/// One goal-area arc of the court drawing: a circle's part around `centre`, angles in radians
/// from the positive x axis towards the positive y axis (y grows downwards).
struct HandballCourtArc
{
    QPointF centre;
    double radius = 0;
    double startAngle = 0;
    double sweep = 0;
};

/// The court of the player analysis: its outline, the half-way line and the two goal areas,
/// which bulge into the court.
struct HandballCourtGeometry
{
    QRectF outline;
    QLineF halfWay;
    HandballCourtArc left;
    HandballCourtArc right;

    static HandballCourtGeometry of(double width, double height);
};

} // namespace zavro
