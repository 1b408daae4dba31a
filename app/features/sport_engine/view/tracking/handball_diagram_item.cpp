/*
 * Paints one of two line drawings, a court or a goal, scaled to the item's size. The setters store
 * a kind or a colour and ask for a repaint; paint then takes the shapes from the geometry types
 * and strokes them without a fill.
 */
#include "app/features/sport_engine/view/tracking/handball_diagram_item.h"

#include "app/features/sport_engine/view/tracking/handball_analysis_geometry.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zavro {

namespace {

constexpr double strokeWidth = 1.5;

QPainterPath arcPath(const HandballCourtArc &arc)
{
    // Sampled, so the drawing follows the geometry's angle convention exactly.
    constexpr int steps = 48;
    QPainterPath path;
    // Runs to 48 inclusive, which gives 49 points and 48 segments, so the last point lies exactly
    // at the end of the sweep.
    for (int i = 0; i <= steps; ++i) {
        const double angle = arc.startAngle + arc.sweep * i / steps;
        const QPointF point(arc.centre.x() + arc.radius * std::cos(angle),
                            arc.centre.y() + arc.radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

} // namespace

HandballDiagramItem::HandballDiagramItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void HandballDiagramItem::setKind(const QString &kind)
{
    // Setting the same value again causes neither a signal nor a repaint.
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    update();
}

void HandballDiagramItem::setStrokeColor(const QColor &color)
{
    if (color == m_stroke)
        return;
    m_stroke = color;
    Q_EMIT strokeColorChanged();
    update();
}

void HandballDiagramItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // Half the stroke inside the canvas on every side.
    const double inset = strokeWidth / 2;
    const double w = width() - strokeWidth;
    const double h = height() - strokeWidth;
    // Nothing is drawn until both sides are larger than the stroke.
    if (w <= 0 || h <= 0)
        return;
    // For a width of 100 the shapes span 98.5 and start at 0.75, so the stroke's outer edges fall
    // on 0 and 100 and are not clipped.
    painter->translate(inset, inset);
    QPen pen(m_stroke, strokeWidth);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (m_kind == QLatin1String("court")) {
        const auto court = HandballCourtGeometry::of(w, h);
        painter->drawRect(court.outline);
        painter->drawLine(court.halfWay);
        painter->drawPath(arcPath(court.left));
        painter->drawPath(arcPath(court.right));
        return;
    }
    // Reached for every kind other than "court", including the empty one.
    const auto goal = HandballGoalGeometry::of(w, h);
    painter->drawRect(goal.goal);
    QColor faint = m_stroke;
    faint.setAlphaF(0.2);
    painter->setPen(QPen(faint, 1));
    for (const auto &line : goal.zoneLines)
        painter->drawLine(line);
}

} // namespace zavro

#include "moc_handball_diagram_item.cpp"
