#include "app/features/box/box_page_overlay.h"

#include "app/features/box/box_page_controller.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/views/window_items.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace zavro {

BoxPageOverlay::BoxPageOverlay(ServiceLocator &locator, std::shared_ptr<ZavroBoxBloc> box,
                               std::shared_ptr<TimerSource> timers, AppRouterController &router)
    : m_locator(locator), m_box(std::move(box)), m_timers(std::move(timers)), m_router(router)
{
    // A page pushed over the box page covers it; popping back shows it, built anew.
    connect(&m_router, &AppRouterController::stateChanged, this, [this] {
        const bool shown = m_route.isShown();
        m_route.stackChanged(m_router.depth());
        if (m_route.isShown() != shown) {
            Q_EMIT changed();
            follow();
        }
    });
}

BoxPageOverlay::~BoxPageOverlay() = default;

void BoxPageOverlay::attachEngine(QQmlEngine &engine)
{
    m_engine = &engine;
}

void BoxPageOverlay::show()
{
    if (m_route.isShown())
        return;
    m_route.open(m_router.depth());
    Q_EMIT changed();
    follow();
}

void BoxPageOverlay::close()
{
    if (!m_route.isOpen())
        return;
    m_route.close();
    Q_EMIT changed();
    follow();
}

void BoxPageOverlay::dispose()
{
    m_disposed = true;
    follow();
}

void BoxPageOverlay::follow()
{
    const bool shown = m_route.isShown() && !m_disposed;
    if (shown == (m_page != nullptr))
        return;
    if (!shown) {
        retire();
        return;
    }
    m_page = std::make_unique<BoxPageController>(
        BoxPageController::servicesFrom(m_locator, m_box, m_timers));
    QQmlEngine::setObjectOwnership(m_page.get(), QQmlEngine::CppOwnership);
    // The page's back button and an admin sign-out leave it.
    connect(m_page.get(), &BoxPageController::leaveRequested, this, &BoxPageOverlay::close);
    Q_EMIT pageReplaced();
}

void BoxPageOverlay::retire()
{
    // The view goes first: the Repeater that shows it drops it on this signal with a deferred
    // delete, and the view's own Repeaters post the deferred deletes of their delegates while it
    // is destroyed. The closed container goes after all of them: its deferred delete is posted
    // from a call queued at the view's destruction, which runs after those were posted. Until
    // then the overlay holds it as a child.
    auto *retired = m_page.release();
    retired->close();
    retired->setParent(this);
    const QPointer<QQuickItem> view = viewShowing(m_engine, retired);
    Q_EMIT pageReplaced();
    if (!view) {
        retired->deleteLater();
        return;
    }
    connect(view, &QObject::destroyed, retired, [retired] {
        QMetaObject::invokeMethod(retired, &QObject::deleteLater, Qt::QueuedConnection);
    });
}

} // namespace zavro

#include "moc_box_page_overlay.cpp"
