#pragma once

#include "panzoomer/models/view_size.h"

namespace zavro {

// The scale of a content of size `content` shown in a viewport of size `viewPort`. A content side
// that is 0 (or not a real size) gives 1 for its fit; a viewport side that is not a real size
// counts as 0.

/// The viewport's width over the content's.
double scaleToHorizontalFit(ViewSize content, ViewSize viewPort);
/// The viewport's height over the content's.
double scaleToVerticalFit(ViewSize content, ViewSize viewPort);
/// The whole content inside the viewport: a content at least as wide in proportion fits its
/// width, a narrower one its height.
double scaleToFit(ViewSize content, ViewSize viewPort);
/// The viewport filled by the content: the other fit of the same test.
double scaleToCover(ViewSize content, ViewSize viewPort);

/// The range of scales the viewport ever hands to its transform: above 0 and finite, so that no
/// division by a scale fails and the content never vanishes or flips.
inline constexpr double smallestViewScale = 1e-6;
inline constexpr double largestViewScale = 1e6;
/// `scale` within [smallestViewScale, largestViewScale]; `fallback` (itself clamped) when `scale`
/// is not a number.
double clampViewScale(double scale, double fallback = 1.0);

} // namespace zavro
