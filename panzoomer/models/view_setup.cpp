#include "panzoomer/models/view_setup.h"

#include "panzoomer/models/view_text.h"
#include "panzoomer/utils/scale_content.h"

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

// The margins divide by cos θ; below this the content is turned nearly on its side, and the
// margins are capped rather than grow without bound.
constexpr double smallestCosine = 1e-3;

ViewSize sizeOf(ViewSize size)
{
    return {viewSide(size.width), viewSide(size.height)};
}

// A limit is a scale; one that is not a finite non-negative number imposes nothing.
double limitOf(double scale)
{
    return std::isfinite(scale) && scale > 0 ? scale : 0;
}

} // namespace

ViewSetup::ViewSetup() : ViewSetup(ViewMode::Free, true, {}, {}, 0) {}

ViewSetup::ViewSetup(ViewMode mode, bool allowBorders, ViewSize viewPort, ViewSize content,
                     double maxRotation)
    : m_mode(mode), m_allowBorders(allowBorders), m_viewPort(sizeOf(viewPort)),
      m_content(sizeOf(content)), m_maxRotation(std::isfinite(maxRotation) ? maxRotation : 0)
{
    m_ws2 = m_viewPort.width / 2;
    m_hs2 = m_viewPort.height / 2;
    m_wv2 = m_content.width / 2;
    m_hv2 = m_content.height / 2;
    m_rho = m_content.width > 0 ? m_maxRotation / m_content.width : 0;
    m_rho2 = m_rho * m_rho;
    m_rho3 = m_rho2 * m_rho;
    // Zoomed out no further than the whole content shows: in a viewport wider in proportion than
    // the content, bands stay at its sides instead of its top and bottom being cut off.
    m_minScale = m_content.width > 0 ? scaleToFit(m_content, m_viewPort) : 1;
}

ViewSetup ViewSetup::withMode(ViewMode mode) const
{
    return {mode, m_allowBorders, m_viewPort, m_content, m_maxRotation};
}

ViewSetup ViewSetup::withAllowBorders(bool allow) const
{
    return {m_mode, allow, m_viewPort, m_content, m_maxRotation};
}

ViewSetup ViewSetup::withViewPort(ViewSize viewPort) const
{
    return {m_mode, m_allowBorders, viewPort, m_content, m_maxRotation};
}

ViewSetup ViewSetup::withContent(ViewSize content, double maxRotation) const
{
    return {m_mode, m_allowBorders, m_viewPort, content, maxRotation};
}

double ViewSetup::cosOf(double theta) const
{
    return std::max(std::cos(theta), smallestCosine);
}

double ViewSetup::minHorizontalScale(double tx) const
{
    const double theta = m_rho * std::abs(tx);
    const double room = m_wv2 - std::abs(tx);
    // Shifted by half its width or more, the content's edge stays in view at any scale.
    if (!(room > 0))
        return 0;
    return limitOf((m_ws2 * std::cos(theta) + m_hs2 * std::sin(theta)) / room);
}

double ViewSetup::noBorderMinVerticalScale(double tx) const
{
    const double theta = m_rho * std::abs(tx);
    if (!(m_hv2 > 0))
        return 0;
    return limitOf((m_hs2 * std::cos(theta) + m_ws2 * std::sin(theta)) / m_hv2);
}

double ViewSetup::minVAutoScale(const TransformationParameter &trafo, double extra) const
{
    const auto [tx, ty] = trafo.translation();
    const double theta = m_rho * std::abs(tx);
    const double room = m_hv2 - std::abs(ty);
    if (!(room > 0))
        return 0;
    return limitOf(((extra + m_hs2) * std::cos(theta) + m_ws2 * std::sin(theta)) / room);
}

VerticalBorders ViewSetup::verticalBorders(const TransformationParameter &trafo) const
{
    const auto [tx, ty] = trafo.translation();
    const double s = trafo.scale();
    const double theta = m_rho * std::abs(tx);
    const double cosine = cosOf(theta);
    const double reach = m_ws2 * std::sin(theta);
    return {((m_hv2 - ty) * s - reach) / cosine - m_hs2,
            ((m_hv2 + ty) * s - reach) / cosine - m_hs2};
}

double ViewSetup::maxHorizontalTranslation(double s) const
{
    if (!(s > 0) || !std::isfinite(s))
        return 0;
    const double hs = m_hs2;
    const double wv = m_wv2;
    const double u = wv - m_ws2 / s;
    const double h = -hs * u / s;
    const double l = u * u * (wv - u) / 2 - hs * h / s;
    const double k = (-hs * u * u * u / 3 - 3 * s * u * u * h / 2 + wv * s * u * h - hs * l) / s;
    const double limit = std::abs(u + h * m_rho + l * m_rho2 + k * m_rho3);
    return std::isfinite(limit) ? limit : 0;
}

TransformationParameter ViewSetup::settleVertically(const TransformationParameter &trafo,
                                                    VerticalBorders borders) const
{
    const auto [top, bottom] = borders;
    double shift = 0;
    if (top + bottom >= 0)
        shift = std::min(top, 0.0) - std::min(bottom, 0.0); // close the band at one side
    else if (top + bottom < 0)
        shift = (top - bottom) / 2; // shorter than the viewport: centred
    return std::isfinite(shift) ? trafo.translateY(shift) : trafo;
}

TransformationParameter ViewSetup::mapToConstrained(const TransformationParameter &trafo) const
{
    const double s1 = clampViewScale(std::max(trafo.scale(), m_minScale), m_minScale);
    // A content narrower than the viewport stays centred sideways, as a short one does upright.
    const double m = s1 * m_wv2 < m_ws2 ? 0 : maxHorizontalTranslation(s1);
    const auto [tx, ty] = trafo.translation();
    const TransformationParameter t2({std::clamp(tx, -m, m), ty}, s1);
    const VerticalBorders borders = verticalBorders(t2);
    double s2 = s1;
    if (!m_allowBorders && borders.top < 0 && borders.bottom < 0)
        s2 = std::max(s1, minVAutoScale(t2));
    // Settled from the margins before the zoom, as the zoom keeps the content centred on ty.
    return settleVertically(t2.withScale(clampViewScale(s2, s1)), borders);
}

AutoZoomed ViewSetup::mapToAutoZoomed(const TransformationParameter &trafo) const
{
    const double s = clampViewScale(trafo.scale());
    const TransformationParameter requested = trafo.withScale(s);
    const double tx = requested.translation().dx;
    const double horizontal = minHorizontalScale(tx);
    const auto [top, bottom] = verticalBorders(requested);
    bool follows = false;
    // A margin that is not a number fits no case: the requested scale stays.
    double vertical = s;
    if (top >= 0 && bottom >= 0) {
        vertical = s;
    } else if ((top >= 0 && bottom <= 0) || (top <= 0 && bottom >= 0)) {
        vertical = minVAutoScale(requested);
    } else if (top < 0 && bottom < 0) {
        if (m_allowBorders) {
            vertical = minVAutoScale(requested, std::max(top, bottom));
            follows = true;
        } else {
            vertical = noBorderMinVerticalScale(tx);
        }
    }
    const TransformationParameter zoomed =
        requested.withScale(clampViewScale(std::max({horizontal, vertical, s}), s));
    return {settleVertically(zoomed, verticalBorders(zoomed)), follows};
}

bool ViewSetup::operator==(const ViewSetup &other) const
{
    return m_mode == other.m_mode && m_allowBorders == other.m_allowBorders &&
           m_viewPort == other.m_viewPort && m_content == other.m_content &&
           m_maxRotation == other.m_maxRotation;
}

std::string ViewSetup::toString() const
{
    return std::string("ViewSetup(mode: ") + viewModeText(m_mode) +
           ", allowBorders: " + (m_allowBorders ? "true" : "false") +
           ", viewPort: " + m_viewPort.toString() + ", content: " + m_content.toString() +
           ", maxRotation: " + viewNumberText(m_maxRotation) +
           ", rotationFactor: " + viewNumberText(m_rho) + ")";
}

} // namespace zavro

std::size_t std::hash<zavro::ViewSetup>::operator()(const zavro::ViewSetup &setup) const noexcept
{
    return zavro::hashViewNumbers({static_cast<double>(setup.mode()),
                                   setup.allowBorders() ? 1.0 : 0.0, setup.viewPort().width,
                                   setup.viewPort().height, setup.content().width,
                                   setup.content().height, setup.maxRotation()});
}
