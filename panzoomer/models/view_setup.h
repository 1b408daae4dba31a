#pragma once

#include "panzoomer/models/transformation_parameter.h"
#include "panzoomer/models/view_mode.h"
#include "panzoomer/models/view_size.h"

#include <cstddef>
#include <string>

namespace zavro {

/// The two vertical margins of a transformation in screen units: positive where the content
/// reaches beyond the viewport's edge, negative where an empty band shows.
struct VerticalBorders
{
    double top = 0;
    double bottom = 0;
    bool operator==(const VerticalBorders &) const = default;
};

/// A transformation that auto-zoom produced, and whether the requested scale follows it.
struct AutoZoomed
{
    TransformationParameter trafo;
    bool requestedScaleFollows = false;
    bool operator==(const AutoZoomed &) const = default;
};

/// What the viewport shows where, and how: the viewport's and the content's sizes, the mode, and
/// the rotation that panning sideways adds. The content turns around the viewport's centre by
/// ρ · tx, ρ = `maxRotation` / content width, and every limit here takes that turn into account.
///
/// Sizes that are not positive real numbers are taken as 0, a rotation that is not a number as
/// 0; every limit stays finite and non-negative for any input: a denominator that reaches 0 (the
/// content shifted past its own half, a turn to a right angle) drops or caps the limit instead.
class ViewSetup
{
public:
    ViewSetup();
    ViewSetup(ViewMode mode, bool allowBorders, ViewSize viewPort, ViewSize content,
              double maxRotation);

    ViewMode mode() const { return m_mode; }
    bool allowBorders() const { return m_allowBorders; }
    ViewSize viewPort() const { return m_viewPort; }
    ViewSize content() const { return m_content; }
    double maxRotation() const { return m_maxRotation; }
    /// ρ: `maxRotation` / content width, 0 without a content width.
    double rotationFactor() const { return m_rho; }
    /// The scale at which the whole content fits into the viewport (its width's fit, or its
    /// height's in a viewport wider in proportion); 1 without a content width.
    double minScale() const { return m_minScale; }

    ViewSetup withMode(ViewMode mode) const;
    ViewSetup withAllowBorders(bool allow) const;
    ViewSetup withViewPort(ViewSize viewPort) const;
    ViewSetup withContent(ViewSize content, double maxRotation) const;

    /// The least scale at which the content, shifted by `tx`, still covers the turned viewport
    /// sideways; 0 (no limit) when no scale can.
    double minHorizontalScale(double tx) const;
    /// The least scale at which the content covers the turned viewport vertically unshifted.
    double noBorderMinVerticalScale(double tx) const;
    /// The least scale at which the content, shifted vertically by ty, covers the turned viewport
    /// vertically, less `extra` (a non-positive margin that may stay); 0 when no scale can.
    double minVAutoScale(const TransformationParameter &trafo, double extra = 0) const;
    VerticalBorders verticalBorders(const TransformationParameter &trafo) const;
    /// The largest |tx| at scale `s`, to the third power of ρ.
    double maxHorizontalTranslation(double s) const;

    /// The transformation moved into the constrained limits.
    TransformationParameter mapToConstrained(const TransformationParameter &trafo) const;
    /// The transformation (its scale the requested one) with the scale raised as far as the
    /// content's edges demand, settled vertically.
    AutoZoomed mapToAutoZoomed(const TransformationParameter &trafo) const;

    /// Equal when the five fields are; the derived values follow from them.
    bool operator==(const ViewSetup &other) const;
    std::string toString() const;

private:
    /// cos θ, never below a small positive floor: the margins divide by it.
    double cosOf(double theta) const;
    TransformationParameter settleVertically(const TransformationParameter &trafo,
                                             VerticalBorders borders) const;

    ViewMode m_mode = ViewMode::Free;
    bool m_allowBorders = true;
    ViewSize m_viewPort;
    ViewSize m_content;
    double m_maxRotation = 0;
    // Derived once: half the viewport's and the content's sides, the powers of ρ, the least scale.
    double m_ws2 = 0;
    double m_hs2 = 0;
    double m_wv2 = 0;
    double m_hv2 = 0;
    double m_rho = 0;
    double m_rho2 = 0;
    double m_rho3 = 0;
    double m_minScale = 1;
};

} // namespace zavro

template <> struct std::hash<zavro::ViewSetup>
{
    std::size_t operator()(const zavro::ViewSetup &setup) const noexcept;
};
