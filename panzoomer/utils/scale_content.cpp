/*
 * Computes the scale between a content and a viewport from the ratio of their widths or heights;
 * fit and cover share one proportion test and pick opposite sides.
 */
#include "panzoomer/utils/scale_content.h"

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

bool widerInProportion(ViewSize content, ViewSize viewPort)
{
    // Cross-multiplied, so a zero side needs no division. Content 200 by 100 in a viewport of 100
    // by 100 gives 20000 >= 10000: fit takes the width, 0.5, and cover the height, 1.
    return viewSide(content.width) * viewSide(viewPort.height) >=
           viewSide(viewPort.width) * viewSide(content.height);
}

} // namespace

double scaleToHorizontalFit(ViewSize content, ViewSize viewPort)
{
    const double width = viewSide(content.width);
    return width == 0 ? 1.0 : viewSide(viewPort.width) / width;
}

double scaleToVerticalFit(ViewSize content, ViewSize viewPort)
{
    const double height = viewSide(content.height);
    return height == 0 ? 1.0 : viewSide(viewPort.height) / height;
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
    // std::clamp would hand NaN back, as comparisons with NaN are false, so it is replaced first;
    // infinities simply end at the bounds.
    if (std::isnan(scale))
        scale = std::isnan(fallback) ? 1.0 : fallback;
    return std::clamp(scale, smallestViewScale, largestViewScale);
}

} // namespace zavro
