#pragma once

#include "panzoomer/models/view_size.h"

#include <cstddef>
#include <string>

namespace zavro {

/// The user's scale and shift of the viewport's content: the translation (tx, ty) is in content
/// units and applies before the scale s.
class TransformationParameter
{
public:
    TransformationParameter() = default;
    TransformationParameter(ViewOffset translation, double scale)
        : m_translation(translation), m_scale(scale)
    {}

    ViewOffset translation() const { return m_translation; }
    double scale() const { return m_scale; }
    /// tx² + ty² + s².
    double normSquared() const;
    double norm() const;

    TransformationParameter withTranslation(ViewOffset translation) const
    {
        return {translation, m_scale};
    }
    TransformationParameter withScale(double scale) const { return {m_translation, scale}; }
    /// ty increased by `v` / s, `v` in screen units; the scale stays.
    TransformationParameter translateY(double v) const;

    TransformationParameter operator+(const TransformationParameter &other) const;
    TransformationParameter operator-(const TransformationParameter &other) const;
    TransformationParameter operator*(double factor) const;
    bool operator==(const TransformationParameter &) const = default;

    /// All three numbers are finite.
    bool isFinite() const;
    /// "TransformationParameter(translation: Offset(0.0, 0.0), scale: 1.0)".
    std::string toString() const;

private:
    ViewOffset m_translation;
    double m_scale = 1.0;
};

} // namespace zavro

template <> struct std::hash<zavro::TransformationParameter>
{
    std::size_t operator()(const zavro::TransformationParameter &trafo) const noexcept;
};
