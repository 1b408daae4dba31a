/*
 * Puts the box page's current player and viewport into a Qt Quick item and swaps them when the
 * page announces a change. setController wires the page's signals to follow, and follow compares
 * what is shown with what the page has now, so repeated signals change nothing.
 */
#include "app/features/box/view/box_video_surface.h"

#include "app/features/box/box_page_controller.h"
#include "panzoomer/controller/view_controller.h"
#include "panzoomer/view/zavro_view_port.h"
#include "video_player/view/zavro_video_view.h"

namespace zavro {

BoxVideoSurface::BoxVideoSurface(QQuickItem *parent)
    : QQuickItem(parent), m_viewport(new ZavroViewPort(this)), m_view(new ZavroVideoView)
{
    m_view->setObjectName(QStringLiteral("ZavroBox"));
    m_viewport->setContent(m_view);
}

BoxVideoSurface::~BoxVideoSurface()
{
    // Both items are detached while this object is still whole; its child items are deleted later,
    // by the base class.
    m_view->setController(nullptr);
    m_viewport->setController(nullptr);
}

void BoxVideoSurface::setController(BoxPageController *controller)
{
    if (controller == m_controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller) {
        connect(m_controller, &BoxPageController::playerChanged, this, &BoxVideoSurface::follow);
        connect(m_controller, &BoxPageController::readyChanged, this, &BoxVideoSurface::follow);
        connect(m_controller, &QObject::destroyed, this, [this] {
            // m_controller is a QPointer and empties by itself, but m_shown is raw and must be
            // cleared, or a new player at the same address would be taken for the one already
            // shown.
            m_shown = nullptr;
            m_view->setController(nullptr);
            m_viewport->setController(nullptr);
        });
    }
    m_viewport->setController(m_controller ? m_controller->viewport() : nullptr);
    follow();
    Q_EMIT controllerChanged();
}

void BoxVideoSurface::follow()
{
    if (m_controller && m_viewport->controller() != m_controller->viewport())
        m_viewport->setController(m_controller->viewport());
    auto *player = m_controller ? m_controller->player() : nullptr;
    if (player == m_shown)
        return;
    m_shown = player;
    m_view->setController(player);
}

void BoxVideoSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_viewport->setSize(newGeometry.size());
}

} // namespace zavro

#include "moc_box_video_surface.cpp"
