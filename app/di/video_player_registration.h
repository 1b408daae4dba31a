#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// The video player library of the main engine: libmpv drawing into the video views, the Qt
/// application's lifecycle (registered as `QtAppLifecycle`: the App tells it when its windows
/// hide and show), and an open playback gate until start-up installs its pre-load check.
/// Registered lazily as `VideoPlayerLibrary`; one registered before (a test's fake) stays.
QCoro::Task<> initZavroVideoPlayer(ServiceLocator &locator);

/// The same library in a second engine (the presentation window's), after that engine's core
/// set-up without an environment. Throws what fails.
QCoro::Task<> initZavroVideoPlayerSecondaryEngine(ServiceLocator &locator);

} // namespace zavro
