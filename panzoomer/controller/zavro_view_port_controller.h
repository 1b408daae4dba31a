#pragma once

#include "core/stream/stream.h"
#include "panzoomer/models/view_mode.h"
#include "panzoomer/models/view_parameter.h"
#include "panzoomer/models/view_size.h"

#include <memory>
#include <optional>

namespace zavro {

/// A pan and zoom of the viewport's content in its plain form, as a snapshot carries it.
struct ViewTransformation
{
    double translationX = 0;
    double translationY = 0;
    double scale = 1.0;
    bool operator==(const ViewTransformation &) const = default;

    TransformationParameter toParameter() const { return {{translationX, translationY}, scale}; }
    static ViewTransformation of(const TransformationParameter &trafo)
    {
        return {trafo.translation().dx, trafo.translation().dy, trafo.scale()};
    }
};

/// The pan/zoom viewport's state: one `ViewParameter` that every change keeps consistent with
/// its setup, and that its listeners hear of whenever it changes by value. The caller that
/// creates a controller disposes it; views never do. Main thread only.
class ZavroViewPortController
{
public:
    /// The viewport controller (a `ViewController`), at `ViewParameter::initial()`.
    static std::unique_ptr<ZavroViewPortController> create();

    virtual ~ZavroViewPortController() = default;

    virtual const ViewParameter &value() const = 0;
    /// The current value first, then every new one; ends on dispose().
    virtual Stream<ViewParameter> values() const = 0;
    virtual ViewMode mode() const = 0;

    /// The setup's mode, then the current transformation applied again as a zoom.
    virtual void setMode(ViewMode mode) = 0;
    /// Whether empty bands above and below the content may stay, then the same.
    virtual void allowBorder(bool allow) = 0;
    /// A new content size and rotation. With a `scaling` the scale for it in the current viewport
    /// replaces the current one (when there is one above 0), and the scaling is kept. Without
    /// one, the kept scaling stays: the content is shown as large as before relative to it (the
    /// same scale when none is kept).
    virtual void updateContent(ViewSize size, double maxRotation,
                               std::optional<ContentScaling> scaling) = 0;
    /// The viewport's size. The first size other than 0 × 0 also sets the scale from the kept
    /// scaling (cover without one); a later size keeps the zoom relative to the kept scaling (a
    /// fitted content stays fitted), or the scale when none is kept, and applies the limits.
    virtual void updateViewPort(ViewSize size) = 0;
    /// `trafo` within the limits of the current mode; `isZoom` tells a zoom from a pan, which
    /// auto-zoom treats differently. A scale is always finite and above 0 when it is shown.
    virtual void setView(const TransformationParameter &trafo, bool isZoom) = 0;
    /// Ends the value stream; later calls change nothing.
    virtual void dispose() = 0;
};

} // namespace zavro
