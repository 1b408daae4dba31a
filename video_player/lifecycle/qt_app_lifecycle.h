#pragma once

#include "video_player/lifecycle/app_lifecycle.h"

#include <QObject>

namespace zavro {

/// The lifecycle of the Qt application: application states become inactive, hidden, shown and
/// resumed; the window code reports a detached rendering engine through `reportDetached`, and
/// the App its windows hidden or shown through `setWindowsHidden`, as desktops never report the
/// application itself hidden. Main thread; one per engine.
class QtAppLifecycle : public QObject, public AppLifecycle
{
    Q_OBJECT
public:
    explicit QtAppLifecycle(QObject *parent = nullptr);
    Stream<AppLifecycleEvent> events() const override { return m_events.stream(); }
    /// The rendering engine is detaching from the view (its scene graph goes away).
    void reportDetached() { m_events.add(AppLifecycleEvent::detached); }
    /// Every window of the App is hidden or minimised (true), or one is shown again (false):
    /// posts hidden, or shown and then resumed; a change the application state already posted
    /// posts nothing again.
    void setWindowsHidden(bool hidden);

private:
    void onStateChanged(Qt::ApplicationState state);
    void hide();
    StreamController<AppLifecycleEvent> m_events;
    bool m_hidden = false;
};

} // namespace zavro
