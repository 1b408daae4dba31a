/*
 * Builds an immutable-style view state from a setup, a transformation and a requested scale, and
 * derives the border and the matrix from the first two at construction. The with... methods go
 * through the same constructor, so the derived values cannot fall out of step with their sources.
 */
#include "panzoomer/models/view_parameter.h"

#include "panzoomer/models/view_text.h"

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

double borderOf(const ViewSetup &setup, const TransformationParameter &trafo)
{
    if (setup.mode() == ViewMode::Free)
        return 0;
    const auto [top, bottom] = setup.verticalBorders(trafo);
    // A negative border is a gap, and the larger gap counts: -20 and 5 give 20, while 10 and 5
    // give 0.
    const double band = std::max(0.0, -std::min(top, bottom));
    return std::isfinite(band) ? band : 0;
}

ViewMatrix transformOf(const ViewSetup &setup, const TransformationParameter &trafo)
{
    const auto [tx, ty] = trafo.translation();
    const double s = trafo.scale();
    // The angle follows the horizontal shift, so panning sideways turns the content.
    const double theta = setup.rotationFactor() * tx;
    const double c = std::cos(theta) * s;
    const double n = std::sin(theta) * s;
    // Rz(θ) · S(s) · T(tx, ty).
    return {c, -n, 0, c * tx - n * ty, //
            n, c,  0, n * tx + c * ty, //
            0, 0,  s, 0,               //
            0, 0,  0, 1};
}

} // namespace

ViewParameter ViewParameter::initial()
{
    return {ViewSetup(), TransformationParameter(), 1.0};
}

// The derived members read m_setup and m_trafo, not the parameter that was moved from, so those
// two must be declared before them in the class.
ViewParameter::ViewParameter(ViewSetup setup, TransformationParameter trafo, double requestedScale)
    : m_setup(std::move(setup)), m_trafo(trafo), m_requestedScale(requestedScale),
      m_border(borderOf(m_setup, m_trafo)), m_transform(transformOf(m_setup, m_trafo))
{}

ViewParameter ViewParameter::withViewSetup(ViewSetup setup) const
{
    return {std::move(setup), m_trafo, m_requestedScale};
}

ViewParameter ViewParameter::withTrafo(TransformationParameter trafo) const
{
    return {m_setup, trafo, m_requestedScale};
}

ViewParameter ViewParameter::withRequestedScale(double requestedScale) const
{
    return {m_setup, m_trafo, requestedScale};
}

bool ViewParameter::operator==(const ViewParameter &other) const
{
    // Border and matrix are left out because equal setups and transformations yield equal ones.
    return m_setup == other.m_setup && m_trafo == other.m_trafo &&
           m_requestedScale == other.m_requestedScale;
}

std::string ViewParameter::toString() const
{
    return "ViewParameter(viewSetup: " + m_setup.toString() + ", trafo: " + m_trafo.toString() +
           ", requestedScale: " + viewNumberText(m_requestedScale) + ")";
}

} // namespace zavro

std::size_t
std::hash<zavro::ViewParameter>::operator()(const zavro::ViewParameter &parameter) const noexcept
{
    // Combines the three parts that equality compares; multiplying by 31 between them makes their
    // order count.
    std::size_t hash = std::hash<zavro::ViewSetup>{}(parameter.viewSetup());
    hash = hash * 31 + std::hash<zavro::TransformationParameter>{}(parameter.trafo());
    return hash * 31 + zavro::hashViewNumbers({parameter.requestedScale()});
}
