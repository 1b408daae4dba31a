#pragma once

#include "app/features/box/box_page_route.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QQmlEngine;

namespace zavro {

class AppRouterController;
class BoxPageController;
class ServiceLocator;
class TimerSource;
class ZavroBoxBloc;

/// The box page over the routed pages: builds its container while the page is shown and lets
/// it go after its view when the page is closed or covered by a page pushed since. The router's
/// changes of depth cover and uncover it. After `dispose` the page is never built again. Main
/// thread only; owned by the App, with the App's box state and timers.
class BoxPageOverlay : public QObject
{
    Q_OBJECT
public:
    BoxPageOverlay(ServiceLocator &locator, std::shared_ptr<ZavroBoxBloc> box,
                   std::shared_ptr<TimerSource> timers, AppRouterController &router);
    ~BoxPageOverlay() override;

    /// The engine whose window shows the page's view; the closed container waits for that view.
    void attachEngine(QQmlEngine &engine);

    bool isOpen() const { return m_route.isOpen(); }
    bool isShown() const { return m_route.isShown(); }
    /// The container while the page is shown; null otherwise.
    BoxPageController *page() const { return m_page.get(); }

    /// Shows the page over the routed page, on top again when a pushed page covers it.
    void show();
    /// Leaves the page; its player and state go with it.
    void close();
    /// Lets the container go; nothing is built from here on.
    void dispose();

Q_SIGNALS:
    /// Opened, closed, covered or uncovered.
    void changed();
    /// The container was built or let go.
    void pageReplaced();

private:
    void follow();
    void retire();

    ServiceLocator &m_locator;
    std::shared_ptr<ZavroBoxBloc> m_box;
    std::shared_ptr<TimerSource> m_timers;
    AppRouterController &m_router;
    QPointer<QQmlEngine> m_engine;
    BoxPageRoute m_route;
    // Built while the page is shown; its view is destroyed before it.
    std::unique_ptr<BoxPageController> m_page;
    bool m_disposed = false;
};

} // namespace zavro
