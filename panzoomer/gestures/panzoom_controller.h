#pragma once

#include "panzoomer/gestures/panzoomer.h"
#include "panzoomer/models/view_size.h"

#include <optional>

namespace zavro {

class ZavroViewPortController;

/// One gesture at a time on a viewport controller: every update is applied at once through
/// `setView`, with no threshold and no inertia; updates outside a gesture are dropped. Points are
/// in the viewport's own coordinates (its top left corner at 0, 0). Main thread only.
class PanzoomController
{
public:
    /// `controller` must outlive this.
    explicit PanzoomController(ZavroViewPortController &controller) : m_controller(controller) {}

    void onPanzoomStarted();
    /// `delta` is the movement since the last update, `scale` the gesture's scale since it
    /// started (1 for a drag); a scale other than 1 makes the update a zoom.
    void onPanzoomUpdated(ViewOffset delta, ViewOffset focalPoint, double scale);
    void onPanzoomStopped();
    /// One step of a mouse wheel, a whole gesture: a zoom by e^(−dy / 1000) about `focalPoint`,
    /// `dy` the vertical scroll in logical pixels (scrolling up, dy < 0, zooms in).
    void onScrolled(ViewOffset focalPoint, double dy);

    bool isActive() const { return m_panzoomer.has_value(); }

private:
    ZavroViewPortController &m_controller;
    std::optional<Panzoomer> m_panzoomer;
    double m_lastScale = 1;
};

} // namespace zavro
