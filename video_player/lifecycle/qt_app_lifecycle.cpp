#include "video_player/lifecycle/qt_app_lifecycle.h"

#include <QGuiApplication>

namespace zavro {

QtAppLifecycle::QtAppLifecycle(QObject *parent) : QObject(parent)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &QtAppLifecycle::onStateChanged);
}

void QtAppLifecycle::setWindowsHidden(bool hidden)
{
    if (hidden) {
        hide();
    } else if (m_hidden) {
        m_hidden = false;
        m_events.add(AppLifecycleEvent::shown);
        m_events.add(AppLifecycleEvent::resumed);
    }
}

void QtAppLifecycle::hide()
{
    if (m_hidden)
        return;
    m_hidden = true;
    m_events.add(AppLifecycleEvent::hidden);
}

void QtAppLifecycle::onStateChanged(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        if (m_hidden) {
            m_hidden = false;
            m_events.add(AppLifecycleEvent::shown);
        }
        m_events.add(AppLifecycleEvent::resumed);
        break;
    case Qt::ApplicationInactive: m_events.add(AppLifecycleEvent::inactive); break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended: hide(); break;
    }
}

} // namespace zavro

#include "moc_qt_app_lifecycle.cpp"
