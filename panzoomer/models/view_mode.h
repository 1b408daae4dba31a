#pragma once

namespace zavro {

/// How the pan/zoom viewport treats its content, in this order. `Free` takes every
/// transformation as it is and never shows a border; `Constrained` never shows the content
/// smaller than it fits into the viewport, keeps it inside sideways (centred while it is
/// narrower than the viewport), and moves it vertically to close gaps;
/// `Autozoom` raises the shown scale while panning as far as needed to keep the viewport covered
/// sideways, and falls back to the scale the user asked for when it can. No mode limits the scale
/// from above.
enum class ViewMode { Free, Constrained, Autozoom };

/// How a new content or a first viewport size chooses the scale.
enum class ContentScaling { Cover, Fit, FitHorizontally, FitVertically };

/// "ViewMode.free", "ViewMode.constrained", "ViewMode.autozoom".
const char *viewModeText(ViewMode mode);
/// "ContentScaling.cover", "ContentScaling.fit", ...
const char *contentScalingText(ContentScaling scaling);

} // namespace zavro
