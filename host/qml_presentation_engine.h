#pragma once

#include "host/presentation_engine.h"

#include <QStringList>

namespace zavro {

/// Starts the App's "presentationMain" in a QML engine and a `PresentationWindow` of their own,
/// with a service locator and channel registries of their own. `importPaths` are where the App's
/// QML module lies. A failure when the App has no such entry; a start-up that fails later closes
/// the presentation as its window would.
PresentationEngineFactory qmlPresentationEngineFactory(QStringList importPaths);

} // namespace zavro
