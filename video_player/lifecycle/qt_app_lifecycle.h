#pragma once

#include "video_player/lifecycle/app_lifecycle.h"

#include <QObject>

namespace zavro {

/// The lifecycle of the Qt application: application states become inactive, hidden, shown and
/// resumed; the window code reports a detached rendering engine through `reportDetached`.
/// Main thread; one per engine.
class QtAppLifecycle : public QObject, public AppLifecycle
{
    Q_OBJECT
public:
    explicit QtAppLifecycle(QObject *parent = nullptr);
    Stream<AppLifecycleEvent> events() const override { return m_events.stream(); }
    /// The rendering engine is detaching from the view (its scene graph goes away).
    void reportDetached() { m_events.add(AppLifecycleEvent::detached); }

private:
    void onStateChanged(Qt::ApplicationState state);
    StreamController<AppLifecycleEvent> m_events;
    bool m_hidden = false;
};

} // namespace zavro
