/*
 * Computes gesture steps without keeping state beyond the rotation factor. A zoom is a change of
 * scale followed by a pan that brings the focus back, so both kinds of movement go through the
 * same equations in pan. Input that would give no finite step returns the transformation
 * unchanged.
 */
#include "panzoomer/gestures/panzoomer.h"

#include <cmath>

namespace zavro {

namespace {

// Below this the movement's own change of the turn cancels the movement: no step is taken.
constexpr double smallestTurnFactor = 1e-3;

} // namespace

TransformationParameter Panzoomer::panzoom(const TransformationParameter &trafo, ViewOffset focus,
                                           ViewOffset delta, double factor) const
{
    return zoom(pan(trafo, focus, delta), focus, factor);
}

TransformationParameter Panzoomer::pan(const TransformationParameter &trafo, ViewOffset focus,
                                       ViewOffset delta) const
{
    if (delta == ViewOffset{} || !delta.isFinite() || !focus.isFinite())
        return trafo;
    const double s = trafo.scale();
    if (!(s > 0) || !std::isfinite(s))
        return trafo;
    const double theta = m_rho * trafo.translation().dx;
    const double c = std::cos(theta);
    const double n = std::sin(theta);
    const double e = (c * delta.dx + n * delta.dy) / s;
    // A horizontal shift also turns the content about the centre, which moves the focus too;
    // dividing by this term accounts for that. With m_rho 0 it is 1, and a delta of (10, 0) at
    // scale 2 gives a step of (5, 0).
    const double turn = 1 + (n * focus.dx - c * focus.dy) * m_rho / s;
    // Written as a negation so that NaN is rejected as well.
    if (!(std::abs(turn) >= smallestTurnFactor))
        return trafo;
    const ViewOffset step{e / turn, (-n * delta.dx + c * delta.dy) / s -
                                        e * (m_rho / s) * (c * focus.dx + n * focus.dy) / turn};
    if (!step.isFinite())
        return trafo;
    return trafo.withTranslation(trafo.translation() + step);
}

TransformationParameter Panzoomer::zoom(const TransformationParameter &trafo, ViewOffset focus,
                                        double factor) const
{
    if (factor == 1 || !(factor > 0) || !std::isfinite(factor))
        return trafo;
    // With no rotation, a focus at (100, 0) and factor 1.5 puts the point at (150, 0); the pan by
    // (-50, 0) returns it.
    const auto zoomed = trafo.withScale(trafo.scale() * factor);
    // The point under the focus stays where it is.
    return pan(zoomed, focus, focus * -(factor - 1));
}

} // namespace zavro
