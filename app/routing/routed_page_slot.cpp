#include "app/routing/routed_page_slot.h"

#include "app/routing/app_router.h"
#include "app/routing/app_router_controller.h"
#include "app/routing/page_factory.h"
#include "core/log/zavro_logger.h"
#include "core/state/state_container_base.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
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

RoutedPageSlot::RoutedPageSlot(QQuickItem *parent)
    : QQuickItem(parent), m_transition(new QPropertyAnimation(this))
{
    m_transition->setObjectName(QStringLiteral("routing.page_slot.transition"));
    m_transition->setPropertyName("x");
    // Ease in and out: slow at both ends, fastest half way.
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_transition->setEasingCurve(easeInOut);
    connect(m_transition, &QAbstractAnimation::finished, this, &RoutedPageSlot::settle);
}

RoutedPageSlot::~RoutedPageSlot()
{
    m_transition->stop();
    // The pages first, the top one first, then the containers they read.
    if (m_leaving)
        delete m_leaving->page.data();
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        delete it->page.data();
    const auto close = [](std::vector<std::unique_ptr<QObject>> &containers) {
        for (auto &container : containers)
            if (auto *state = qobject_cast<StateContainerBase *>(container.get()))
                state->close();
        containers.clear();
    };
    if (m_leaving)
        close(m_leaving->containers);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        close(it->containers);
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

bool RoutedPageSlot::showsBoxButton() const
{
    return page() && m_entries.back().boxButton;
}

QQuickItem *RoutedPageSlot::page() const
{
    return m_entries.empty() ? nullptr : m_entries.back().page.data();
}

bool RoutedPageSlot::showsUnavailable() const
{
    return page() && m_entries.back().unavailable;
}

QAbstractAnimation *RoutedPageSlot::transition() const
{
    return m_transition;
}

void RoutedPageSlot::componentComplete()
{
    QQuickItem::componentComplete();
    follow();
}

void RoutedPageSlot::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    for (auto &entry : m_entries)
        if (entry.page)
            entry.page->setSize(newGeometry.size());
    if (m_leaving && m_leaving->page)
        m_leaving->page->setSize(newGeometry.size());
}

void RoutedPageSlot::follow()
{
    if (!isComponentComplete() || !m_factory || !m_router)
        return;
    const auto &pages = m_router->pages();
    const QQuickItem *shownBefore = page();
    const bool boxButtonBefore = showsBoxButton();
    const bool unavailableBefore = showsUnavailable();

    // The places whose pages stay: from the bottom, while each keeps its key and is still shown
    // or covered by a pushed page. A place nothing was built for yet has nothing to lose.
    const std::size_t oldSize = m_entries.size();
    std::vector<std::optional<RoutedPage>> described(pages.size());
    std::size_t kept = 0;
    for (; kept < std::min(oldSize, pages.size()); ++kept) {
        const auto &entry = m_entries[kept];
        if (!entry.page)
            continue;
        const bool top = kept + 1 == pages.size();
        if (!pages[kept].route || !(top || pages[kept + 1].pushed))
            break;
        auto next = m_factory->build(*pages[kept].route, pages[kept].location);
        if (next.key != entry.key)
            break;
        described[kept] = std::move(next);
    }

    const bool restacked = kept != oldSize || pages.size() != oldSize;
    if (restacked)
        settle();
    std::vector<Entry> removed;
    for (std::size_t i = kept; i < oldSize; ++i)
        removed.push_back(std::move(m_entries[i]));
    m_entries.resize(kept);
    m_entries.resize(pages.size());

    for (std::size_t i = 0; i < kept; ++i) {
        auto &entry = m_entries[i];
        if (!described[i])
            continue;
        // The page that could not be built stays until another route takes its place.
        if (!entry.unavailable)
            for (auto it = described[i]->properties.cbegin(); it != described[i]->properties.cend();
                 ++it)
                if (entry.properties.value(it.key()) != it.value())
                    entry.page->setProperty(it.key().toUtf8().constData(), it.value());
        entry.properties = std::move(described[i]->properties);
    }

    const bool built = !pages.empty() && pages.back().route && !m_entries.back().page;
    if (built) {
        auto &top = m_entries.back();
        top.slides = routePresentation(*pages.back().route) == RoutePresentation::Sliding;
        build(top, described.back() ? std::move(*described.back())
                                    : m_factory->build(*pages.back().route, pages.back().location));
    }

    // A pushed page that slides covers the page under it as it comes; a popped one uncovers it
    // as it goes.
    const bool pushedOver = built && kept == oldSize && pages.size() == oldSize + 1 &&
                            oldSize > 0 && m_entries[oldSize - 1].page;
    const bool poppedOff = removed.size() == 1 && pages.size() + 1 == oldSize &&
                           kept == pages.size() && removed.front().slides && removed.front().page &&
                           page();
    if (poppedOff) {
        slideOut(std::move(removed.front()));
        removed.clear();
    }
    for (auto &entry : removed) {
        if (entry.page) {
            entry.page->setParentItem(nullptr);
            entry.page->setVisible(false);
            entry.page->deleteLater();
        }
        closeLater(std::move(entry.containers));
    }
    if (pushedOver && m_entries.back().slides)
        slideIn(m_entries.back().page);
    arrange();
    if (page() != shownBefore || showsBoxButton() != boxButtonBefore ||
        showsUnavailable() != unavailableBefore)
        Q_EMIT pageChanged();
}

void RoutedPageSlot::build(Entry &entry, RoutedPage next)
{
    const auto type = next.type.toStdString();
    auto *component = componentOf(next.type);
    if (!component) {
        showUnavailable(entry, next);
        return;
    }
    PageContainers containers;
    try {
        if (next.containers)
            containers = next.containers();
    } catch (const std::exception &e) {
        slotLog().error("The page " + type + " has no containers", ErrorInfo(e));
        showUnavailable(entry, next);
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
        showUnavailable(entry, next);
        return;
    }
    if (page->metaObject()->indexOfSignal("boxPageRequested()") >= 0)
        connect(page, SIGNAL(boxPageRequested()), this, SIGNAL(boxPageRequested()));
    entry.page = page;
    entry.unavailable = false;
    entry.key = next.key;
    entry.properties = std::move(next.properties);
    entry.containers = std::move(containers.owned);
    entry.boxButton = next.boxButton;
}

void RoutedPageSlot::arrange()
{
    const bool sliding = m_transition->state() != QAbstractAnimation::Stopped;
    const bool comingIn = sliding && !m_entries.empty() &&
                          m_transition->targetObject() == m_entries.back().page.data();
    // Top first in the item tree, the page that slides away last: a search by key meets the
    // page shown before a covered or a leaving page's item of the same key. The paint order
    // follows z.
    QQuickItem *above = nullptr;
    for (std::size_t i = m_entries.size(); i-- > 0;) {
        QQuickItem *shown = m_entries[i].page;
        if (!shown)
            continue;
        const bool top = i + 1 == m_entries.size();
        shown->setZ(qreal(i));
        shown->setVisible(top || (comingIn && i + 2 == m_entries.size()));
        if (above)
            shown->stackAfter(above);
        above = shown;
    }
    if (m_leaving && m_leaving->page) {
        m_leaving->page->setZ(qreal(m_entries.size()));
        if (above)
            m_leaving->page->stackAfter(above);
    }
}

void RoutedPageSlot::settle()
{
    m_transition->stop();
    m_transition->setTargetObject(nullptr);
    if (m_leaving) {
        if (m_leaving->page) {
            m_leaving->page->setParentItem(nullptr);
            m_leaving->page->setVisible(false);
            m_leaving->page->deleteLater();
        }
        closeLater(std::move(m_leaving->containers));
        m_leaving.reset();
    }
    for (auto &entry : m_entries)
        if (entry.page)
            entry.page->setX(0);
    arrange();
}

void RoutedPageSlot::slideIn(QQuickItem *page)
{
    page->setX(width());
    m_transition->setTargetObject(page);
    m_transition->setStartValue(width());
    m_transition->setEndValue(0.0);
    m_transition->setDuration(slideInMs);
    m_transition->start();
}

void RoutedPageSlot::slideOut(Entry leaving)
{
    m_leaving = std::move(leaving);
    // A disabled item takes no input and lets it through: a tap while it slides away reaches
    // the page it uncovers, not the page that is going.
    m_leaving->page->setEnabled(false);
    m_transition->setTargetObject(m_leaving->page);
    m_transition->setStartValue(m_leaving->page->x());
    m_transition->setEndValue(width());
    m_transition->setDuration(slideOutMs);
    m_transition->start();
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

void RoutedPageSlot::showUnavailable(Entry &entry, const RoutedPage &failed)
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
    entry.page = page;
    entry.unavailable = true;
    // The same route again keeps this page rather than trying, and logging, at every refresh.
    entry.key = failed.key;
    entry.properties = failed.properties;
    entry.boxButton = false;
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
