/*
 * Computes the goal and court shapes of the player analysis from the canvas size alone; nothing is
 * drawn or kept here.
 */
#include "app/features/sport_engine/view/tracking/handball_analysis_geometry.h"

namespace zavro {

namespace {
/// The empty strip above the goal, and the goal's share of the height.
constexpr double goalTop = 0.28;
// Adds up to 1 with `goalTop`, so the goal ends at the bottom edge, where the vertical zone lines
// end too. A height of 100 puts the horizontal ones at 52 and 76.
constexpr double goalHeight = 0.72;
constexpr double areaRadius = 0.45;
constexpr double arcSweep = 2.4;
} // namespace

HandballGoalGeometry HandballGoalGeometry::of(double width, double height)
{
    HandballGoalGeometry geometry;
    const double top = goalTop * height;
    const double tall = goalHeight * height;
    geometry.goal = QRectF(0, top, width, tall);
    for (const double x : {width / 3, 2 * width / 3})
        geometry.zoneLines.emplace_back(x, top, x, height);
    for (const double y : {top + tall / 3, top + 2 * tall / 3})
        geometry.zoneLines.emplace_back(0, y, width, y);
    return geometry;
}

HandballCourtGeometry HandballCourtGeometry::of(double width, double height)
{
    HandballCourtGeometry geometry;
    geometry.outline = QRectF(0, 0, width, height);
    geometry.halfWay = QLineF(width / 2, 0, width / 2, height);
    // Each start angle lies half of `arcSweep` before the arc's middle: -1.2 + 1.2 = 0 points
    // right, 1.94 + 1.2 = 3.14 points left. A new sweep needs new start angles.
    geometry.left = {QPointF(0, height / 2), areaRadius * height, -1.2, arcSweep};
    geometry.right = {QPointF(width, height / 2), areaRadius * height, 1.94, arcSweep};
    return geometry;
}

} // namespace zavro
