#pragma once

#include "panzoomer/models/transformation_parameter.h"
#include "panzoomer/models/view_size.h"

namespace zavro {

/// Turns one step of a gesture into a new transformation: a screen movement into a content
/// movement through the turn and the scale (the turn itself changing with the horizontal shift),
/// and a zoom about a focus that stays in place. Focus and delta are in screen units, the focus
/// relative to the viewport's centre.
class Panzoomer
{
public:
    /// ρ of the setup when the gesture started.
    explicit Panzoomer(double rotationFactor) : m_rho(rotationFactor) {}

    double rotationFactor() const { return m_rho; }

    /// pan, then zoom.
    TransformationParameter panzoom(const TransformationParameter &trafo, ViewOffset focus,
                                    ViewOffset delta, double factor) const;
    /// A delta of (0, 0) changes nothing, nor does a step at a point where the turn makes the
    /// movement singular.
    TransformationParameter pan(const TransformationParameter &trafo, ViewOffset focus,
                                ViewOffset delta) const;
    /// A factor of 1 changes nothing, nor does one that is not a positive number.
    TransformationParameter zoom(const TransformationParameter &trafo, ViewOffset focus,
                                 double factor) const;

private:
    double m_rho;
};

} // namespace zavro
