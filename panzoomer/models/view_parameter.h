#pragma once

#include "panzoomer/models/transformation_parameter.h"
#include "panzoomer/models/view_setup.h"

#include <array>
#include <cstddef>
#include <string>

namespace zavro {

/// A 4x4 matrix, row-major.
using ViewMatrix = std::array<double, 16>;

/// Everything the viewport draws: its setup, the transformation shown and the scale the user
/// asked for (the base of auto-zoom), with the border band and the content's matrix derived from
/// them once, at construction.
class ViewParameter
{
public:
    /// Free, borders allowed, nothing sized, no rotation, unshifted at scale 1, requested 1.
    static ViewParameter initial();

    ViewParameter(ViewSetup setup, TransformationParameter trafo, double requestedScale);

    const ViewSetup &viewSetup() const { return m_setup; }
    const TransformationParameter &trafo() const { return m_trafo; }
    double requestedScale() const { return m_requestedScale; }
    /// The height of the empty band above and below the content: 0 in mode free, else the
    /// larger of the two bands of the transformation.
    double border() const { return m_border; }
    /// The content's matrix about the centre of its box: a turn about z by ρ · tx, times the
    /// uniform scale s, times the shift (tx, ty).
    const ViewMatrix &transform() const { return m_transform; }

    ViewParameter withViewSetup(ViewSetup setup) const;
    ViewParameter withTrafo(TransformationParameter trafo) const;
    ViewParameter withRequestedScale(double requestedScale) const;

    /// Equal when setup, transformation and requested scale are.
    bool operator==(const ViewParameter &other) const;
    std::string toString() const;

private:
    ViewSetup m_setup;
    TransformationParameter m_trafo;
    double m_requestedScale = 1;
    double m_border = 0;
    ViewMatrix m_transform{};
};

} // namespace zavro

template <> struct std::hash<zavro::ViewParameter>
{
    std::size_t operator()(const zavro::ViewParameter &parameter) const noexcept;
};
