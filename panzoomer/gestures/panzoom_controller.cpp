/*
 * Feeds gestures to the viewport controller step by step: it reads the current transformation,
 * lets Panzoomer compute the next and hands that to setView. The rotation factor is fixed when a
 * gesture starts, while the transformation is read afresh at each update, so limits applied by the
 * controller carry into the next step.
 */
#include "panzoomer/gestures/panzoom_controller.h"

#include "panzoomer/controller/zavro_view_port_controller.h"

#include <cmath>

namespace zavro {

namespace {

// Logical pixels of wheel scroll per e-fold of zoom.
constexpr double scrollPerZoomFold = 1000;

} // namespace

void PanzoomController::onPanzoomStarted()
{
    m_panzoomer.emplace(m_controller.value().viewSetup().rotationFactor());
    m_lastScale = 1;
}

void PanzoomController::onPanzoomUpdated(ViewOffset delta, ViewOffset focalPoint, double scale)
{
    if (!m_panzoomer || !(scale > 0) || !std::isfinite(scale))
        return;
    const ViewSize viewPort = m_controller.value().viewSetup().viewPort();
    const ViewOffset focus = focalPoint - ViewOffset{viewPort.width / 2, viewPort.height / 2};
    // The gesture reports its total scale, but Panzoomer needs the change since the last update:
    // totals of 1.2 and then 1.5 give factors of 1.2 and 1.25.
    const double factor = scale / m_lastScale;
    const auto trafo = m_panzoomer->panzoom(m_controller.value().trafo(), focus, delta, factor);
    m_controller.setView(trafo, scale != 1);
    m_lastScale = scale;
}

void PanzoomController::onPanzoomStopped()
{
    m_panzoomer.reset();
    m_lastScale = 1;
}

void PanzoomController::onScrolled(ViewOffset focalPoint, double dy)
{
    if (!std::isfinite(dy))
        return;
    onPanzoomStarted();
    onPanzoomUpdated({}, focalPoint, std::exp(-dy / scrollPerZoomFold));
    onPanzoomStopped();
}

} // namespace zavro
