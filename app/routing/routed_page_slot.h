#pragma once

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("app/routing/app_router_controller.h")
Q_MOC_INCLUDE("app/routing/page_factory.h")

class QAbstractAnimation;
class QPropertyAnimation;
class QQmlComponent;

namespace zavro {

class AppRouterController;
class PageFactory;
struct RoutedPage;

/// The root view's stack of routed pages: follows the router's stack, has the factory build the
/// top page and keeps it, with its containers, until it leaves the stack. A page covered by a
/// pushed page stays alive, hidden, and a pop shows that same page again with its scroll
/// positions and inputs; a page a child placed by go lies on is not kept. Pages that slide (the
/// settings' sub-pages, the legal texts, storage, the profile pages) come in from the right edge
/// in 280 ms and leave the same way in 240 ms. Pages are created from C++ rather than by a
/// `Loader`, which in Qt 6.4 refuses the bound components of the pages' files. A page that
/// cannot be built (its containers throw, its file does not load) is replaced by one that says
/// so and leads home. Main thread only.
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
    static constexpr int slideInMs = 280;
    static constexpr int slideOutMs = 240;

    explicit RoutedPageSlot(QQuickItem *parent = nullptr);
    ~RoutedPageSlot() override;

    PageFactory *factory() const { return m_factory; }
    void setFactory(PageFactory *factory);
    // Out of line: the router's class is only declared here.
    AppRouterController *router() const;
    void setRouter(AppRouterController *router);
    bool showsBoxButton() const;
    QQuickItem *page() const;
    bool showsUnavailable() const;
    /// The slide of the page that comes or goes; it runs only during a slide.
    QAbstractAnimation *transition() const;

    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void pageChanged();
    /// The page asked for the box page (the home page's admin sign-in).
    void boxPageRequested();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    /// One place of the router's stack; `page` stays null until the place is shown.
    struct Entry
    {
        QPointer<QQuickItem> page;
        QString key;
        QVariantMap properties;
        std::vector<std::unique_ptr<QObject>> containers;
        bool boxButton = false;
        bool unavailable = false;
        bool slides = false;
    };

    /// Matches the entries to the router's stack: keeps the pages that stay on it, releases the
    /// others and builds the top page when it has none yet.
    void follow();
    /// Builds `entry`'s page for `next`, or the page that says it could not be opened.
    void build(Entry &entry, RoutedPage next);
    /// Hides the covered pages and stacks the pages so that the top one is drawn last and
    /// met first by a search of the item tree.
    void arrange();
    /// Ends a running slide at once, where it was going.
    void settle();
    void slideIn(QQuickItem *page);
    void slideOut(Entry leaving);
    /// The page of `component`, sized to the slot and parented to it before its bindings run, so
    /// that it reads the root view's theme from the first; null when it fails.
    QQuickItem *create(QQmlComponent &component, QVariantMap properties);
    /// Makes `entry` the page that says `failed` could not be opened, with its way home.
    void showUnavailable(Entry &entry, const RoutedPage &failed);
    QQmlComponent *componentOf(const QString &type);

    QPointer<PageFactory> m_factory;
    QPointer<AppRouterController> m_router;
    QMetaObject::Connection m_routerChanges;
    QHash<QString, QQmlComponent *> m_components;
    /// Bottom first, one per page of the router's stack.
    std::vector<Entry> m_entries;
    /// The popped page while it slides out.
    std::optional<Entry> m_leaving;
    QPropertyAnimation *m_transition = nullptr;
};

} // namespace zavro
