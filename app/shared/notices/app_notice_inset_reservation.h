#pragma once

#include "app/shared/notices/app_notice_route_observer.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace zavro {

class AppNoticeInsetRegistry;

/// Keeps the notices off a view at the bottom or end edge of the window (an action bar, a side
/// bar, a floating button): it measures itself after each change of its geometry or of the
/// window and reports the distance to the inset registry of the notice host it sits under. While
/// another page covers the page it sits on, it reserves nothing. Main thread only.
class AppNoticeInsetReservation : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Edge edge READ edge WRITE setEdge NOTIFY edgeChanged)
    Q_PROPERTY(int pageIndex READ pageIndex WRITE setPageIndex NOTIFY pageIndexChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
public:
    enum Edge { Bottom, End };
    Q_ENUM(Edge)

    explicit AppNoticeInsetReservation(QQuickItem *parent = nullptr);
    ~AppNoticeInsetReservation() override;

    Edge edge() const { return m_edge; }
    void setEdge(Edge edge);
    /// The router page it sits on (0 is the bottom page); -1 follows no page.
    int pageIndex() const { return m_pageIndex; }
    void setPageIndex(int index);
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void edgeChanged();
    void pageIndexChanged();
    void activeChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void resolve();
    void follow();
    void scheduleMeasure();
    void measure();
    void release();

    Edge m_edge = Bottom;
    int m_pageIndex = -1;
    bool m_active = true;
    bool m_scheduled = false;
    QPointer<AppNoticeInsetRegistry> m_registry;
    AppNoticeRouteObserver *m_routes = nullptr;
    std::optional<AppNoticeRouteObserver::Token> m_subscription;
    QMetaObject::Connection m_windowWidth;
    QMetaObject::Connection m_windowHeight;
};

} // namespace zavro
