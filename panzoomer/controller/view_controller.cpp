#include "panzoomer/controller/view_controller.h"

#include "panzoomer/utils/scale_content.h"

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

// A shift beyond this is no view of the content any more; it is capped so that the matrix the
// view hands to the scene graph (in single precision) stays finite.
constexpr double largestTranslation = 1e9;

double finiteShift(double value, double fallback)
{
    return std::clamp(std::isfinite(value) ? value : fallback, -largestTranslation,
                      largestTranslation);
}

/// `trafo` with every number finite and the scale in the shown range; what is not a number is
/// taken from `fallback`.
TransformationParameter finiteTrafo(const TransformationParameter &trafo,
                                    const TransformationParameter &fallback)
{
    const auto [tx, ty] = trafo.translation();
    const auto [fx, fy] = fallback.translation();
    return {{finiteShift(tx, fx), finiteShift(ty, fy)},
            clampViewScale(trafo.scale(), fallback.scale())};
}

} // namespace

std::unique_ptr<ZavroViewPortController> ZavroViewPortController::create()
{
    return std::make_unique<ViewController>();
}

ViewController::ViewController() : m_value(ViewParameter::initial()) {}

ViewController::~ViewController()
{
    dispose();
}

double ViewController::computeScale(ViewSize content, std::optional<ContentScaling> scaling,
                                    ViewSize viewPort)
{
    if (!scaling)
        return 0;
    switch (*scaling) {
    case ContentScaling::Cover: return scaleToCover(content, viewPort);
    case ContentScaling::Fit: return scaleToFit(content, viewPort);
    case ContentScaling::FitHorizontally: return scaleToHorizontalFit(content, viewPort);
    case ContentScaling::FitVertically: return scaleToVerticalFit(content, viewPort);
    }
    return 0;
}

void ViewController::setMode(ViewMode mode)
{
    apply(value().viewSetup().withMode(mode), value().trafo(), true);
}

void ViewController::allowBorder(bool allow)
{
    apply(value().viewSetup().withAllowBorders(allow), value().trafo(), true);
}

void ViewController::updateContent(ViewSize size, double maxRotation,
                                   std::optional<ContentScaling> scaling)
{
    const ViewSetup &current = value().viewSetup();
    TransformationParameter trafo = value().trafo();
    if (scaling) {
        m_scaling = scaling;
        const double scale = computeScale(size, scaling, current.viewPort());
        if (scale > 0)
            trafo = trafo.withScale(scale);
    } else if (const double factor =
                   followFactor(current.content(), current.viewPort(), size, current.viewPort());
               factor != 1) {
        // The same picture at another size (the video's own, once the player knows it): shown as
        // large as before, the same point of it in the middle.
        const double ratio = current.content().width > 0 && size.width > 0
                                 ? size.width / current.content().width
                                 : 1;
        const auto [tx, ty] = trafo.translation();
        trafo = TransformationParameter({tx * ratio, ty * ratio}, trafo.scale() * factor);
    }
    apply(current.withContent(size, maxRotation), trafo, true);
}

void ViewController::updateViewPort(ViewSize size)
{
    const ViewSetup &current = value().viewSetup();
    TransformationParameter trafo = value().trafo();
    if (current.viewPort().isEmpty()) {
        // The first layout chooses the scale.
        const double scale =
            computeScale(current.content(), m_scaling.value_or(ContentScaling::Cover), size);
        if (scale > 0)
            trafo = trafo.withScale(scale);
    } else {
        // A panel opened beside it or a resized window: the user's zoom stays what it was
        // relative to the scaling asked for, so a fitted picture stays fitted, never cut off.
        trafo = trafo.withScale(trafo.scale() * followFactor(current.content(), current.viewPort(),
                                                             current.content(), size));
    }
    apply(current.withViewPort(size), trafo, true);
}

double ViewController::followFactor(ViewSize fromContent, ViewSize fromViewPort, ViewSize toContent,
                                    ViewSize toViewPort) const
{
    if (!m_scaling || fromContent.isEmpty() || fromViewPort.isEmpty())
        return 1;
    const double before = computeScale(fromContent, m_scaling, fromViewPort);
    const double after = computeScale(toContent, m_scaling, toViewPort);
    const double factor = after / before;
    return before > 0 && after > 0 && std::isfinite(factor) ? factor : 1;
}

void ViewController::setView(const TransformationParameter &trafo, bool isZoom)
{
    apply(value().viewSetup(), trafo, isZoom);
}

void ViewController::apply(const ViewSetup &setup, const TransformationParameter &trafo,
                           bool isZoom)
{
    if (m_disposed)
        return;
    const ViewParameter &current = value();
    const TransformationParameter input = finiteTrafo(trafo, current.trafo());
    TransformationParameter result = input;
    double requested = current.requestedScale();
    switch (setup.mode()) {
    case ViewMode::Free: break;
    case ViewMode::Constrained: result = setup.mapToConstrained(input); break;
    case ViewMode::Autozoom:
        if (isZoom) {
            result = setup.mapToConstrained(input);
            requested = result.scale();
        } else {
            // A pan starts from the scale the user asked for, not the one shown.
            const auto zoomed =
                setup.mapToAutoZoomed(input.withScale(clampViewScale(requested, input.scale())));
            result = zoomed.trafo;
            if (zoomed.requestedScaleFollows)
                requested = result.scale();
        }
        break;
    }
    if (!result.isFinite())
        m_log.warning("A view that is not finite was replaced by its input: " + result.toString());
    result = finiteTrafo(result, input);
    publish(ViewParameter(setup, result, clampViewScale(requested, result.scale())));
}

void ViewController::publish(ViewParameter value)
{
    if (value == m_value.value())
        return;
    m_value.add(value);
}

void ViewController::dispose()
{
    if (std::exchange(m_disposed, true))
        return;
    m_value.close();
}

} // namespace zavro
