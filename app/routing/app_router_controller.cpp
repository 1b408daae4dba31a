#include "app/routing/app_router_controller.h"

#include "app/routing/app_router.h"

namespace zavro {

AppRouterController::AppRouterController(QObject *parent)
    : QObject(parent), m_router(std::make_unique<AppRouter>(HomeRoute{}.location(), nullptr))
{}

AppRouterController::AppRouterController(std::unique_ptr<AppRouter> router, QObject *parent)
    : QObject(parent), m_router(std::move(router))
{}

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
    return QString::fromStdString(zavro::routeName(*pages.back().route));
}

std::optional<AppRoute> AppRouterController::currentRoute() const
{
    const auto &pages = m_router->pages();
    if (pages.empty())
        return std::nullopt;
    return pages.back().route;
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

void AppRouterController::go(const QString &location)
{
    m_router->go(location.toStdString());
    Q_EMIT stateChanged();
}

void AppRouterController::push(const QString &location)
{
    m_router->push(location.toStdString());
    Q_EMIT stateChanged();
}

void AppRouterController::pop()
{
    m_router->pop();
    Q_EMIT stateChanged();
}

void AppRouterController::refresh()
{
    m_router->refresh();
    Q_EMIT stateChanged();
}

void AppRouterController::completeUnknownFallback()
{
    m_router->completeUnknownFallback();
    Q_EMIT stateChanged();
}

} // namespace zavro

#include "moc_app_router_controller.cpp"
