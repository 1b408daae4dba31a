#include "panzoomer/utils/scale_content.h"

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

// A side that is not a positive real number is no side at all.
double side(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0;
}

bool widerInProportion(ViewSize content, ViewSize viewPort)
{
    return side(content.width) * side(viewPort.height) >=
           side(viewPort.width) * side(content.height);
}

} // namespace

double scaleToHorizontalFit(ViewSize content, ViewSize viewPort)
{
    const double width = side(content.width);
    return width == 0 ? 1.0 : side(viewPort.width) / width;
}

double scaleToVerticalFit(ViewSize content, ViewSize viewPort)
{
    const double height = side(content.height);
    return height == 0 ? 1.0 : side(viewPort.height) / height;
}

double scaleToFit(ViewSize content, ViewSize viewPort)
{
    return widerInProportion(content, viewPort) ? scaleToHorizontalFit(content, viewPort)
                                                : scaleToVerticalFit(content, viewPort);
}

double scaleToCover(ViewSize content, ViewSize viewPort)
{
    return widerInProportion(content, viewPort) ? scaleToVerticalFit(content, viewPort)
                                                : scaleToHorizontalFit(content, viewPort);
}

double clampViewScale(double scale, double fallback)
{
    if (std::isnan(scale))
        scale = std::isnan(fallback) ? 1.0 : fallback;
    return std::clamp(scale, smallestViewScale, largestViewScale);
}

} // namespace zavro
