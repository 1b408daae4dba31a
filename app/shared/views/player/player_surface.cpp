/*
 * Shows a source's current player in one video view, which sits either directly in this item or
 * inside the pan/zoom viewport. setSource subscribes to the source and calls follow, which
 * compares the source's present player and viewport with those last shown and applies only the
 * differences. letGo clears both without asking the source.
 */
#include "app/shared/views/player/player_surface.h"

#include "app/shared/views/player/current_player_source.h"
#include "panzoomer/controller/zavro_view_port_controller.h"
#include "panzoomer/view/zavro_view_port.h"
#include "video_player/view/zavro_video_view.h"

namespace zavro {

PlayerSurface::PlayerSurface(QQuickItem *parent)
    : QQuickItem(parent), m_viewport(new ZavroViewPort(this)), m_view(new ZavroVideoView(this))
{
    m_viewport->setVisible(false);
}

PlayerSurface::~PlayerSurface()
{
    m_view->setController(nullptr);
    m_viewport->setController(nullptr);
}

void PlayerSurface::setSource(QObject *source)
{
    if (source == m_sourceObject)
        return;
    // Cuts the watch and the destroyed handler of the old source; left in place, its end would
    // clear m_source while a new source is followed.
    if (m_sourceObject)
        disconnect(m_sourceObject, nullptr, this, nullptr);
    m_sourceObject = source;
    m_source = dynamic_cast<CurrentPlayerSource *>(source);
    if (m_source) {
        m_source->watchCurrentPlayer(this, [this] { follow(); });
        // A source that goes takes its player with it: the view lets go first.
        connect(source, &QObject::destroyed, this, [this] {
            // Cleared first, so that a later follow() finds no source instead of calling into a
            // destroyed object.
            m_source = nullptr;
            letGo();
        });
    }
    follow();
    Q_EMIT sourceChanged();
}

QString PlayerSurface::videoKey() const
{
    return m_view->objectName();
}

void PlayerSurface::setVideoKey(const QString &key)
{
    if (key == m_view->objectName())
        return;
    m_view->setObjectName(key);
    Q_EMIT videoKeyChanged();
}

void PlayerSurface::letGo()
{
    m_shown = nullptr;
    m_shownViewport = nullptr;
    m_view->setController(nullptr);
    m_viewport->setController(nullptr);
}

void PlayerSurface::follow()
{
    auto *viewport = m_source ? m_source->currentViewport() : nullptr;
    if (viewport != m_shownViewport) {
        m_shownViewport = viewport;
        m_viewport->setController(viewport);
        if (viewport) {
            m_viewport->setContent(m_view);
        } else {
            m_viewport->setContent(nullptr);
            // Back to a direct child at the origin in full size; from here on geometryChange keeps
            // its size.
            m_view->setParentItem(this);
            m_view->setPosition({0, 0});
            m_view->setSize(size());
        }
        m_viewport->setVisible(viewport != nullptr);
    }
    auto *player = m_source ? m_source->currentPlayer() : nullptr;
    // keepAwake() is asked for only past this point, so it is read when the player changes and not
    // at other notifications.
    if (player == m_shown)
        return;
    m_shown = player;
    m_view->setController(player, m_source && player ? m_source->keepAwake() : nullptr);
}

void PlayerSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Sized even while hidden, so the viewport already fits when a source brings a controller for
    // it.
    m_viewport->setSize(newGeometry.size());
    if (!m_shownViewport)
        m_view->setSize(newGeometry.size());
}

} // namespace zavro

#include "moc_player_surface.cpp"
