/*
 * Wraps an owned `AppRouter` for QML: getters read straight from the router's stack, and
 * navigation verbs forward to it and then call `navigated`, which emits the one signal that all
 * properties share. Typed routes are turned into location text first, so they take the same path
 * through redirect and route table as a link does. Beside the router it keeps the location the App
 * started on, which decides whether a dead end reported by a page sends the user home.
 */
#include "app/routing/app_router_controller.h"

#include "app/routing/app_router.h"

namespace zavro {

AppRouterController::AppRouterController(QObject *parent)
    : QObject(parent), m_router(std::make_unique<AppRouter>(HomeRoute{}.location(), nullptr))
{}

// `m_router` is declared before `m_startLocation` and so is initialised first; the start location
// is read through the member because the parameter has been moved from by then. The other
// constructor leaves the start location empty.
AppRouterController::AppRouterController(std::unique_ptr<AppRouter> router, QObject *parent)
    : QObject(parent), m_router(std::move(router)), m_startLocation(m_router->location())
{}

// Defined here because the header only forward-declares `AppRouter`, and the `unique_ptr` needs
// the complete type to delete it.
AppRouterController::~AppRouterController() = default;

QString AppRouterController::location() const
{
    return QString::fromStdString(m_router->location());
}

QString AppRouterController::routeName() const
{
    const auto &pages = m_router->pages();
    if (pages.empty() || !pages.back().route)
        return {};
    // The namespace has to be spelled out, since the member function of the same name hides the
    // free one.
    return QString::fromStdString(zavro::routeName(*pages.back().route));
}

std::optional<AppRoute> AppRouterController::currentRoute() const
{
    const auto &pages = m_router->pages();
    if (pages.empty())
        return std::nullopt;
    return pages.back().route;
}

const std::vector<RouterPage> &AppRouterController::pages() const
{
    return m_router->pages();
}

bool AppRouterController::showsUnknownLocation() const
{
    return m_router->showsUnknownLocation();
}

int AppRouterController::depth() const
{
    return int(m_router->pages().size());
}

bool AppRouterController::canPop() const
{
    return m_router->canPop();
}

bool AppRouterController::canGoBack() const
{
    const auto &pages = m_router->pages();
    if (pages.empty() || m_router->showsUnknownLocation())
        return false;
    // The team page is where home forwards to: leaving it back would only land on home's
    // forward again, or on an entry the user did not choose.
    if (!pages.back().pushed && pages.back().route &&
        std::holds_alternative<EntityRoute>(*pages.back().route))
        return false;
    // Only the path is compared, as in `AppRouter::pop`, so "/home?x=1" as the sole page counts as
    // home and gives false.
    return pages.size() > 1 || pages.back().pushed ||
           locationPath(m_router->location()) != HomeRoute{}.location();
}

bool AppRouterController::showsHome() const
{
    return m_router->location() == HomeRoute{}.location();
}

bool AppRouterController::showsLegalDocument() const
{
    const auto route = currentRoute();
    return route && (std::holds_alternative<LegalDocumentRoute>(*route) ||
                     std::holds_alternative<LegalDocumentsRoute>(*route));
}

bool AppRouterController::pageHandlesBack() const
{
    const auto route = currentRoute();
    return route && std::holds_alternative<SceneContainerRoute>(*route);
}

void AppRouterController::navigated()
{
    // Runs after the router has moved. Once the location differs, the start is forgotten for good:
    // coming back to the same location later does not make it the start again. The signal goes out
    // even when nothing changed.
    if (m_startLocation && *m_startLocation != m_router->location())
        m_startLocation.reset();
    Q_EMIT stateChanged();
}

void AppRouterController::cannotShow(const QString &location)
{
    const auto shown = location.toStdString();
    if (m_deadEnd)
        m_deadEnd(shown);
    // A page restored from the last run that turns out to be a dead end is not where the user
    // asked to be: the start goes on at home.
    if (m_startLocation && *m_startLocation == shown && m_router->location() == shown &&
        shown != HomeRoute{}.location()) {
        // Reached only while the App still stands on its start. A dead end opened later is
        // reported to the listener, but the user stays on that page. Home is excluded, as going
        // there again would lead nowhere new.
        m_startLocation.reset();
        m_router->go(HomeRoute{}.location());
        Q_EMIT stateChanged();
    }
}

void AppRouterController::go(const QString &location)
{
    m_router->go(location.toStdString());
    navigated();
}

void AppRouterController::push(const QString &location)
{
    m_router->push(location.toStdString());
    navigated();
}

void AppRouterController::go(const AppRoute &route)
{
    // The route becomes text and is matched again, so the page on the stack may belong to another
    // route when the redirect steps in.
    m_router->go(routeLocation(route));
    navigated();
}

void AppRouterController::push(const AppRoute &route)
{
    m_router->push(routeLocation(route));
    navigated();
}

void AppRouterController::goHome()
{
    go(HomeRoute{});
}

void AppRouterController::openSettings(SettingsPage page)
{
    // There is no default case, so a compiler that checks enum switches can point out a page added
    // without its route.
    switch (page) {
    case SettingsPage::Hub: return push(SettingsRoute{});
    case SettingsPage::Appearance: return push(SettingsAppearanceRoute{});
    case SettingsPage::Notifications: return push(SettingsNotificationsRoute{});
    case SettingsPage::Data: return push(SettingsDataRoute{});
    case SettingsPage::Features: return push(SettingsFeaturesRoute{});
    case SettingsPage::Entities: return push(EntityManagementRoute{});
    case SettingsPage::Legal: return push(LegalDocumentsRoute{});
    case SettingsPage::About: return push(SettingsAboutRoute{});
    }
}

void AppRouterController::openLegalDocument(const QString &slug)
{
    push(LegalDocumentRoute{slug.toStdString()});
}

void AppRouterController::openStorage()
{
    push(StorageRoute{});
}

void AppRouterController::openLogInfo()
{
    push(LogInfoRoute{});
}

void AppRouterController::openRecorderSetup()
{
    push(RecorderSetupRoute{});
}

void AppRouterController::openMyProfile()
{
    push(MyProfileRoute{});
}

void AppRouterController::pop()
{
    m_router->pop();
    navigated();
}

void AppRouterController::refresh()
{
    m_router->refresh();
    navigated();
}

void AppRouterController::completeUnknownFallback()
{
    m_router->completeUnknownFallback();
    navigated();
}

} // namespace zavro

#include "moc_app_router_controller.cpp"
