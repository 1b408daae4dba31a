/*
 * Arithmetic, text and hashing for the pan and zoom value. The operators work number by number on
 * the translation and the scale, so they suit differences and blends of two transformations, not
 * applying one after the other.
 */
#include "panzoomer/models/transformation_parameter.h"

#include "panzoomer/models/view_text.h"

#include <cmath>
#include <functional>

namespace zavro {

std::string ViewSize::toString() const
{
    return "Size(" + viewNumberText(width) + ", " + viewNumberText(height) + ")";
}

std::string ViewOffset::toString() const
{
    return "Offset(" + viewNumberText(dx) + ", " + viewNumberText(dy) + ")";
}

double TransformationParameter::normSquared() const
{
    return m_translation.dx * m_translation.dx + m_translation.dy * m_translation.dy +
           m_scale * m_scale;
}

double TransformationParameter::norm() const
{
    return std::sqrt(normSquared());
}

TransformationParameter TransformationParameter::translateY(double v) const
{
    // The translation applies before the scale, so a screen distance is divided by it: 30 at scale
    // 2 adds 15. The scale must not be 0.
    return {{m_translation.dx, m_translation.dy + v / m_scale}, m_scale};
}

TransformationParameter TransformationParameter::operator+(const TransformationParameter &o) const
{
    return {m_translation + o.m_translation, m_scale + o.m_scale};
}

TransformationParameter TransformationParameter::operator-(const TransformationParameter &o) const
{
    // The result is a plain difference: two equal transformations give scale 0, not 1, so it is
    // not itself a view to show.
    return {m_translation - o.m_translation, m_scale - o.m_scale};
}

TransformationParameter TransformationParameter::operator*(double factor) const
{
    return {m_translation * factor, m_scale * factor};
}

bool TransformationParameter::isFinite() const
{
    return m_translation.isFinite() && std::isfinite(m_scale);
}

std::string TransformationParameter::toString() const
{
    return "TransformationParameter(translation: " + m_translation.toString() +
           ", scale: " + viewNumberText(m_scale) + ")";
}

} // namespace zavro

std::size_t std::hash<zavro::TransformationParameter>::operator()(
    const zavro::TransformationParameter &trafo) const noexcept
{
    // Takes the same three numbers that equality compares; a field added to one must be added to
    // the other.
    return zavro::hashViewNumbers({trafo.translation().dx, trafo.translation().dy, trafo.scale()});
}
