#pragma once

#include "app/bootstrap/entry_points.h"
#include "host/presentation_engine.h"

#include <QStringList>

namespace zavro {

/// Starts the App's "presentationMain" (or `entry`, when given) in a QML engine and a
/// `PresentationWindow` of their own, with a service locator and channel registries of their own.
/// `importPaths` are where the App's QML module lies. A failure when the App has no such entry or
/// its start-up fails before it first waits; a start-up that fails later closes the presentation
/// as its window would.
PresentationEngineFactory qmlPresentationEngineFactory(QStringList importPaths,
                                                       EntryPoint entry = nullptr);

} // namespace zavro
