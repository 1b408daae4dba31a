#pragma once

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <vector>

Q_MOC_INCLUDE("app/routing/app_router_controller.h")
Q_MOC_INCLUDE("app/routing/page_factory.h")

class QQmlComponent;

namespace zavro {

class AppRouterController;
class PageFactory;
struct RoutedPage;

/// The root view's one place for the routed page: follows the router's top page, has the
/// factory build it and keeps it, with its containers, until another page takes its place.
/// Pages are created from C++ rather than by a `Loader`, which in Qt 6.4 refuses the bound
/// components of the pages' files. A page that cannot be built (its containers throw, its file
/// does not load) is replaced by one that says so and leads home. Main thread only.
class RoutedPageSlot : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zavro::PageFactory *factory READ factory WRITE setFactory NOTIFY inputsChanged)
    Q_PROPERTY(zavro::AppRouterController *router READ router WRITE setRouter NOTIFY inputsChanged)
    /// The page shown carries the box status button in its app bar.
    Q_PROPERTY(bool showsBoxButton READ showsBoxButton NOTIFY pageChanged)
    /// The page shown, for tests; null on the unknown-location page.
    Q_PROPERTY(QQuickItem *page READ page NOTIFY pageChanged)
    /// The page shown only says that the route's page could not be opened.
    Q_PROPERTY(bool showsUnavailable READ showsUnavailable NOTIFY pageChanged)
public:
    explicit RoutedPageSlot(QQuickItem *parent = nullptr);
    ~RoutedPageSlot() override;

    PageFactory *factory() const { return m_factory; }
    void setFactory(PageFactory *factory);
    // Out of line: the router's class is only declared here.
    AppRouterController *router() const;
    void setRouter(AppRouterController *router);
    bool showsBoxButton() const { return m_page && m_boxButton; }
    QQuickItem *page() const { return m_page; }
    bool showsUnavailable() const { return m_page && m_unavailable; }

    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void pageChanged();
    /// The page asked for the box page (the home page's admin sign-in).
    void boxPageRequested();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    /// Shows the router's top page: keeps the page when its key stays, else builds it anew.
    void follow();
    void release();
    /// The page of `component`, sized to the slot and parented to it before its bindings run, so
    /// that it reads the root view's theme from the first; null when it fails.
    QQuickItem *create(QQmlComponent &component, QVariantMap properties);
    /// Shows the page that says `failed` could not be opened, with its way home.
    void showUnavailable(const RoutedPage &failed);
    QQmlComponent *componentOf(const QString &type);

    QPointer<PageFactory> m_factory;
    QPointer<AppRouterController> m_router;
    QMetaObject::Connection m_routerChanges;
    QHash<QString, QQmlComponent *> m_components;
    QPointer<QQuickItem> m_page;
    QString m_key;
    QVariantMap m_properties;
    std::vector<std::unique_ptr<QObject>> m_containers;
    bool m_boxButton = false;
    bool m_unavailable = false;
};

} // namespace zavro
