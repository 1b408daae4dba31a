/*
 * Keeps one video view as a child item and hands it the player of the current page. `setPage()`
 * and the page's `changed` signal both lead to `follow()`, which remembers the player last shown
 * and swaps it only when it differs.
 */
#include "app/features/scene_container/view/workspace_video_surface.h"

#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "video_player/view/zavro_video_view.h"

namespace zavro {

WorkspaceVideoSurface::WorkspaceVideoSurface(QQuickItem *parent)
    : QQuickItem(parent), m_view(new ZavroVideoView(this))
{
    m_view->setObjectName(QStringLiteral("scene_container.player.video"));
}

WorkspaceVideoSurface::~WorkspaceVideoSurface()
{
    // Detaches the player while the view still exists; the child item itself is deleted later, by
    // the `QObject` base.
    m_view->setController(nullptr);
}

void WorkspaceVideoSurface::setPage(SceneContainerPageController *page)
{
    if (page == m_page)
        return;
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    if (m_page) {
        // A page that closes takes its player with it; the view lets go first.
        connect(m_page, &SceneContainerPageController::changed, this,
                &WorkspaceVideoSurface::follow);
        // By now the page's own part is already destroyed, so its player can't be asked for; the
        // remembered pointer is cleared directly instead of through `follow()`.
        connect(m_page, &QObject::destroyed, this, [this] {
            m_shown = nullptr;
            m_view->setController(nullptr);
        });
    }
    follow();
    Q_EMIT pageChanged();
}

void WorkspaceVideoSurface::follow()
{
    // A closed page counts as having no player, even if it still returns one.
    auto *player = m_page && !m_page->isClosed() ? m_page->player() : nullptr;
    if (player == m_shown)
        return;
    m_shown = player;
    m_view->setController(player);
}

void WorkspaceVideoSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_view->setSize(newGeometry.size());
}

} // namespace zavro

#include "moc_workspace_video_surface.cpp"
