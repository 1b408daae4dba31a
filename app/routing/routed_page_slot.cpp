#include "app/routing/routed_page_slot.h"

#include "app/routing/app_router_controller.h"
#include "app/routing/page_factory.h"
#include "core/log/zavro_logger.h"
#include "core/state/state_container_base.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace zavro {

namespace {

const ZavroLogger &slotLog()
{
    static const ZavroLogger log("RoutedPageSlot");
    return log;
}

/// Closes a page's containers once the page is gone; deferred deletions run in order, so a
/// page deleted later still goes first.
void closeLater(std::vector<std::unique_ptr<QObject>> containers)
{
    for (auto &container : containers) {
        if (auto *state = qobject_cast<StateContainerBase *>(container.get()))
            state->close();
        container.release()->deleteLater();
    }
}

} // namespace

RoutedPageSlot::RoutedPageSlot(QQuickItem *parent) : QQuickItem(parent) {}

RoutedPageSlot::~RoutedPageSlot()
{
    // The page first, then the containers it reads.
    delete m_page.data();
    for (auto &container : m_containers)
        if (auto *state = qobject_cast<StateContainerBase *>(container.get()))
            state->close();
    m_containers.clear();
}

void RoutedPageSlot::setFactory(PageFactory *factory)
{
    if (factory == m_factory)
        return;
    m_factory = factory;
    Q_EMIT inputsChanged();
    follow();
}

AppRouterController *RoutedPageSlot::router() const
{
    return m_router;
}

void RoutedPageSlot::setRouter(AppRouterController *router)
{
    if (router == m_router)
        return;
    QObject::disconnect(m_routerChanges);
    m_router = router;
    if (router)
        m_routerChanges =
            connect(router, &AppRouterController::stateChanged, this, &RoutedPageSlot::follow);
    Q_EMIT inputsChanged();
    follow();
}

void RoutedPageSlot::componentComplete()
{
    QQuickItem::componentComplete();
    follow();
}

void RoutedPageSlot::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_page)
        m_page->setSize(newGeometry.size());
}

void RoutedPageSlot::follow()
{
    if (!isComponentComplete() || !m_factory || !m_router)
        return;
    const auto route = m_router->currentRoute();
    if (!route) {
        release();
        return;
    }
    auto next = m_factory->build(*route, m_router->location().toStdString());
    if (m_page && next.key == m_key) {
        // The page that could not be built stays until another route takes its place.
        if (!m_unavailable)
            for (auto it = next.properties.cbegin(); it != next.properties.cend(); ++it)
                if (m_properties.value(it.key()) != it.value())
                    m_page->setProperty(it.key().toUtf8().constData(), it.value());
        m_properties = std::move(next.properties);
        return;
    }
    release();
    const auto type = next.type.toStdString();
    auto *component = componentOf(next.type);
    if (!component) {
        showUnavailable(next);
        return;
    }
    PageContainers containers;
    try {
        if (next.containers)
            containers = next.containers();
    } catch (const std::exception &e) {
        slotLog().error("The page " + type + " has no containers", ErrorInfo(e));
        showUnavailable(next);
        return;
    }
    for (const auto &container : containers.owned)
        QQmlEngine::setObjectOwnership(container.get(), QQmlEngine::CppOwnership);
    auto properties = next.properties;
    properties.insert(containers.properties);
    auto *page = create(*component, std::move(properties));
    if (!page) {
        slotLog().error("The page " + type +
                        " did not load: " + component->errorString().toStdString());
        closeLater(std::move(containers.owned));
        showUnavailable(next);
        return;
    }
    if (page->metaObject()->indexOfSignal("boxPageRequested()") >= 0)
        connect(page, SIGNAL(boxPageRequested()), this, SIGNAL(boxPageRequested()));
    m_page = page;
    m_unavailable = false;
    m_key = next.key;
    m_properties = std::move(next.properties);
    m_containers = std::move(containers.owned);
    m_boxButton = next.boxButton;
    Q_EMIT pageChanged();
}

QQuickItem *RoutedPageSlot::create(QQmlComponent &component, QVariantMap properties)
{
    properties.insert(QStringLiteral("width"), width());
    properties.insert(QStringLiteral("height"), height());
    auto *created = component.beginCreate(qmlContext(this));
    auto *page = qobject_cast<QQuickItem *>(created);
    if (!page) {
        if (created)
            component.completeCreate();
        delete created;
        return nullptr;
    }
    // Only an item parent, as a Repeater's delegates have: a test's search of the window's
    // object tree finds a popup's button before a page's hidden one of the same key.
    QQmlEngine::setObjectOwnership(page, QQmlEngine::CppOwnership);
    page->setParentItem(this);
    component.setInitialProperties(page, properties);
    component.completeCreate();
    // An unset required property fails the page, as it fails `createWithInitialProperties`.
    if (component.isError()) {
        delete page;
        return nullptr;
    }
    return page;
}

void RoutedPageSlot::showUnavailable(const RoutedPage &failed)
{
    auto *component = componentOf(QStringLiteral("PageUnavailablePage"));
    auto *page =
        component
            ? create(*component, {{QStringLiteral("router"), QVariant::fromValue(m_router.data())}})
            : nullptr;
    if (!page) {
        slotLog().error("The page that tells a page could not be opened did not load");
        return;
    }
    m_page = page;
    m_unavailable = true;
    // The same route again keeps this page rather than trying, and logging, at every refresh.
    m_key = failed.key;
    m_properties = failed.properties;
    m_boxButton = false;
    Q_EMIT pageChanged();
}

void RoutedPageSlot::release()
{
    if (!m_page && m_containers.empty())
        return;
    if (m_page) {
        m_page->setParentItem(nullptr);
        m_page->setVisible(false);
        m_page->deleteLater();
    }
    m_page = nullptr;
    m_unavailable = false;
    m_key.clear();
    m_properties.clear();
    closeLater(std::move(m_containers));
    m_containers.clear();
    Q_EMIT pageChanged();
}

QQmlComponent *RoutedPageSlot::componentOf(const QString &type)
{
    if (auto *known = m_components.value(type))
        return known;
    auto *engine = qmlEngine(this);
    if (!engine)
        return nullptr;
    auto *component = new QQmlComponent(engine, this);
    component->setData(("import Zavro\n" + type + " {}\n").toUtf8(), QUrl());
    // Qt 6.4 crashes in createWithInitialProperties on a component that did not load.
    if (!component->isReady()) {
        slotLog().error("The page " + type.toStdString() +
                        " did not load: " + component->errorString().toStdString());
        delete component;
        return nullptr;
    }
    m_components.insert(type, component);
    return component;
}

} // namespace zavro

#include "moc_routed_page_slot.cpp"
