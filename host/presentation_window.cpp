/*
 * A black frameless window that turns a close event into hiding plus a signal, and leaves other
 * events to QQuickWindow.
 */
#include "host/presentation_window.h"

#include <QEvent>

namespace zavro {

PresentationWindow::PresentationWindow(QWindow *parent) : QQuickWindow(parent)
{
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
             Qt::WindowDoesNotAcceptFocus);
    setColor(Qt::black);
}

bool PresentationWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Close) {
        // Accepting would destroy the platform window under the running engine.
        event->ignore();
        // Hidden before the signal, so a directly connected slot already finds it off the display.
        hide();
        Q_EMIT closeRequested();
        return true;
    }
    return QQuickWindow::event(event);
}

} // namespace zavro

#include "moc_presentation_window.cpp"
