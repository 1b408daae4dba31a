/*
 * Measures how far a view reaches in from the bottom or end edge of its window and reports that
 * distance to the inset registry found among its ancestors. Changes of geometry, visibility, edge
 * or window go through scheduleMeasure, which folds them into one queued measure; that call writes
 * or removes the entry keyed by this item. The route observer's callback sets m_active, taking the
 * entry out when the page is covered and asking for a new measure when it is uncovered. Until
 * resolve has found a stack, nothing is reported.
 */
#include "app/shared/notices/app_notice_inset_reservation.h"

#include "app/shared/notices/app_notice_inset_registry.h"
#include "app/shared/notices/app_notice_stack_model.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace zavro {

AppNoticeInsetReservation::AppNoticeInsetReservation(QQuickItem *parent) : QQuickItem(parent) {}

AppNoticeInsetReservation::~AppNoticeInsetReservation()
{
    // The observer is held by a plain pointer, so it has to outlive every item subscribed to it.
    if (m_routes && m_subscription)
        m_routes->unsubscribe(*m_subscription);
    release();
}

void AppNoticeInsetReservation::setEdge(Edge edge)
{
    if (edge == m_edge)
        return;
    // Bottom and end distances are reported through different calls, so the entry made for the old
    // edge goes first; the queued measure writes the new one.
    release();
    m_edge = edge;
    Q_EMIT edgeChanged();
    scheduleMeasure();
}

void AppNoticeInsetReservation::setPageIndex(int index)
{
    if (index == m_pageIndex)
        return;
    m_pageIndex = index;
    Q_EMIT pageIndexChanged();
    follow();
}

void AppNoticeInsetReservation::componentComplete()
{
    QQuickItem::componentComplete();
    // Must precede follow, which returns at once while there is no observer.
    resolve();
    follow();
    scheduleMeasure();
}

void AppNoticeInsetReservation::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    scheduleMeasure();
}

void AppNoticeInsetReservation::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // A view hidden with its bar (another surface of the page) gives its room back.
    if (change == ItemVisibleHasChanged)
        scheduleMeasure();
    // Only an item that has found no host yet searches again after a move; one that has an
    // observer keeps it.
    if (change == ItemParentHasChanged && !m_routes && isComponentComplete()) {
        resolve();
        follow();
    }
    if (change == ItemSceneChange) {
        disconnect(m_windowWidth);
        disconnect(m_windowHeight);
        if (value.window) {
            m_windowWidth = connect(value.window, &QWindow::widthChanged, this,
                                    &AppNoticeInsetReservation::scheduleMeasure);
            m_windowHeight = connect(value.window, &QWindow::heightChanged, this,
                                     &AppNoticeInsetReservation::scheduleMeasure);
        }
        scheduleMeasure();
    }
}

void AppNoticeInsetReservation::resolve()
{
    if (m_routes)
        return;
    // The notice host around the pages holds the App's notice stack, and with it the registry
    // and the pages' cover state; a view outside any host reserves nothing.
    for (const QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        // An item without a "stack" property yields a null pointer here and is passed over, as is
        // a stack without an observer. Registry and observer are therefore set together, from the
        // nearest ancestor that offers both.
        const auto *stack =
            qobject_cast<AppNoticeStackModel *>(item->property("stack").value<QObject *>());
        if (stack && stack->routes()) {
            m_registry = stack->insetRegistry();
            m_routes = stack->routes();
            return;
        }
    }
}

void AppNoticeInsetReservation::follow()
{
    if (!m_routes)
        return;
    if (m_subscription)
        m_routes->unsubscribe(*std::exchange(m_subscription, std::nullopt));
    // A former page may have left m_active false; with no page to follow, nothing else would raise
    // it again.
    if (m_pageIndex < 0) {
        if (!m_active) {
            m_active = true;
            Q_EMIT activeChanged();
        }
        scheduleMeasure();
        return;
    }
    QPointer<AppNoticeInsetReservation> self(this);
    // subscribe calls the listener before it returns, so m_active is already right for the new
    // page here. With two pages and index 0 the listener gets false and the entry is released.
    m_subscription = m_routes->subscribe(std::size_t(m_pageIndex), [self](bool active) {
        if (!self || self->m_active == active)
            return;
        self->m_active = active;
        Q_EMIT self->activeChanged();
        // A covered view no longer pushes the notices away; uncovered, it measures afresh.
        if (active)
            self->scheduleMeasure();
        else
            self->release();
    });
}

void AppNoticeInsetReservation::scheduleMeasure()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // After the layout of this turn has settled, never in the middle of it.
    QMetaObject::invokeMethod(this, &AppNoticeInsetReservation::measure, Qt::QueuedConnection);
}

void AppNoticeInsetReservation::measure()
{
    // Cleared before the work, so a change made while measuring can queue another round.
    m_scheduled = false;
    QQuickWindow *shown = window();
    // A covered view needs no release here: the listener made one when m_active fell.
    if (!m_registry || !m_active || !shown)
        return;
    if (!isVisible()) {
        release();
        return;
    }
    const QPointF corner = mapToScene(QPointF(0, 0));
    const QQuickItem *root = shown->contentItem();
    const double rootWidth = root ? root->width() : shown->width();
    const double rootHeight = root ? root->height() : shown->height();
    if (m_edge == Bottom) {
        // The distance runs from the view's top, so any gap beneath it counts too: a root 800 high
        // with the top at 730 gives 70.
        m_registry->update(this, rootHeight - corner.y());
    } else if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
        // Right to left, the end edge is x = 0 and the distance runs to the view's right side: x
        // 10 and width 60 give 70. Left to right, a root 1200 wide with the view at 1120 gives 80.
        m_registry->updateEnd(this, corner.x() + width());
    } else {
        m_registry->updateEnd(this, rootWidth - corner.x());
    }
}

void AppNoticeInsetReservation::release()
{
    if (m_registry)
        m_registry->remove(this);
}

} // namespace zavro

#include "moc_app_notice_inset_reservation.cpp"
