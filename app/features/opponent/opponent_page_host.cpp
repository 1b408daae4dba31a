/*
 * Builds the opponent page's cubit once the item is complete, a service locator is found and a
 * location has named both ids. QML may set the location before or after completion, so setLocation
 * and componentComplete each store their part and call rebuild, which returns early until nothing
 * is missing. A later location with other ids replaces the cubit.
 */
#include "app/features/opponent/opponent_page_host.h"

#include "app/app/app.h"
#include "app/features/opponent/opponent_page_cubit.h"
#include "app/routing/app_route.h"
#include "core/locator/service_locator.h"
#include "domain/features/entities/watch_listed_sessions_use_case.h"

#include <QQmlEngine>

namespace zavro {

OpponentPageHost::OpponentPageHost(QObject *parent) : QObject(parent) {}

OpponentPageHost::~OpponentPageHost() = default;

void OpponentPageHost::setLocation(const QString &location)
{
    if (location == m_location)
        return;
    m_location = location;
    Q_EMIT locationChanged();
    // A location that is no opponent route leaves the ids and the cubit as they were, although
    // locationChanged has been emitted.
    const auto match = matchRouteLocation(location.toStdString());
    if (!match.ok())
        return;
    const auto *opponent = std::get_if<OpponentRoute>(&match.value().route);
    if (!opponent || (opponent->entityId == m_entityId && opponent->opponentId == m_opponentId))
        return;
    m_entityId = opponent->entityId;
    m_opponentId = opponent->opponentId;
    rebuild();
}

void OpponentPageHost::componentComplete()
{
    m_complete = true;
    if (auto *engine = qmlEngine(this))
        if (auto *app = App::of(*engine))
            m_locator = &app->locator();
    rebuild();
}

void OpponentPageHost::rebuild()
{
    if (!m_complete || !m_locator || m_entityId.empty() || m_opponentId.empty())
        return;
    // Keeps the previous cubit alive until cubitChanged has been handled, so QML bindings do not
    // point at a deleted object during the switch.
    auto old = std::move(m_cubit);
    m_cubit = create(*m_locator, m_entityId, m_opponentId);
    Q_EMIT cubitChanged();
}

std::unique_ptr<OpponentPageCubit>
OpponentPageHost::create(ServiceLocator &locator, std::string entityId, std::string opponentId)
{
    return std::make_unique<OpponentPageCubit>(
        std::move(entityId), std::move(opponentId),
        locator.getIfRegistered<WatchListedSessionsUseCase>());
}

} // namespace zavro

#include "moc_opponent_page_host.cpp"
