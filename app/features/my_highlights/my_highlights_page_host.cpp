/*
 * Builds the highlights cubit from the App's services once QML has finished creating the host, and
 * extracts the emphasised scene from the route location. The two jobs are independent: the
 * location can change at any time without the cubit being rebuilt. The host owns the cubit and
 * closes it on destruction.
 */
#include "app/features/my_highlights/my_highlights_page_host.h"

#include "app/app/app.h"
#include "app/features/my_highlights/my_highlights_cubit.h"
#include "app/routing/app_route.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream_combinators.h"
#include "data/services/remote/http_client.h"
#include "data/services/roster/my_profile_api.h"
#include "data/services/roster/roster_claim_api.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"

#include <QQmlEngine>

namespace zavro {

namespace {

std::optional<std::string> personalEntityOf(const std::optional<AuthState> &state)
{
    return state ? state->session.personalEntityId : std::nullopt;
}

} // namespace

MyHighlightsPageHost::MyHighlightsPageHost(QObject *parent) : QObject(parent) {}

MyHighlightsPageHost::~MyHighlightsPageHost()
{
    // Closing ends the cubit's work before the pointer is released; it is null if the component
    // never completed or no client could be made.
    if (m_cubit)
        m_cubit->close();
}

void MyHighlightsPageHost::setLocation(const QString &location)
{
    if (location == m_location)
        return;
    m_location = location;
    // Cleared before matching, so a location that does not parse, belongs to another route or has
    // no scene leaves no earlier scene emphasised.
    m_scene.clear();
    const auto match = matchRouteLocation(location.toStdString());
    if (match.ok())
        if (const auto *route = std::get_if<MyHighlightsRoute>(&match.value().route);
            route && route->scene)
            m_scene = QString::fromStdString(*route->scene);
    Q_EMIT locationChanged();
}

void MyHighlightsPageHost::componentComplete()
{
    // Without an engine or App the cubit stays null and no change is signalled.
    auto *engine = qmlEngine(this);
    auto *app = engine ? App::of(*engine) : nullptr;
    if (!app)
        return;
    m_cubit = create(app->locator());
    // The `unique_ptr` is the owner; this keeps the QML engine's garbage collector from deleting
    // the cubit as well.
    if (m_cubit)
        QQmlEngine::setObjectOwnership(m_cubit.get(), QQmlEngine::CppOwnership);
    Q_EMIT cubitChanged();
}

std::unique_ptr<MyHighlightsCubit> MyHighlightsPageHost::create(ServiceLocator &locator)
{
    const auto config = locator.getIfRegistered<AppConfig>();
    auto http = rosterApiHttpClient(config ? config->apiBaseUrl : AppConfig{}.apiBaseUrl);
    if (!http) {
        ZavroLogger("MyHighlightsPage")
            .warning("The highlights have no client for the cloud", http.failure());
        return nullptr;
    }
    // Without an account repository the personal entity is simply unknown, and `highlightsFrom`
    // then filters no team out.
    const auto auth = locator.getIfRegistered<AuthStateRepository>();
    auto personal = auth ? personalEntityIdsOf(personalEntityOf(auth->current()),
                                               map(auth->watch(), personalEntityOf))
                         : personalEntityIdsOf(std::nullopt, Stream<std::optional<std::string>>());
    auto cubit = std::make_unique<MyHighlightsCubit>(
        std::make_shared<MyProfileApi>(storedAccessTokenOf(locator.getIfRegistered<ServerRepo>()),
                                       http.value()),
        locator.getIfRegistered<DocumentRepository>(), std::move(personal));
    // Started before the cubit is returned, so the page receives it with its first load under way.
    cubit->reload();
    return cubit;
}

} // namespace zavro

#include "moc_my_highlights_page_host.cpp"
