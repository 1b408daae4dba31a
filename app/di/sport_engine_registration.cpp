#include "app/di/sport_engine_registration.h"

#include "app/di/shared_ownership.h"
#include "app/shared/services/entity_roster_cache.h"
#include "app/shared/services/sport_engine_projector_runner.h"
#include "core/config/app_config.h"
#include "core/config/base_globals.h"
#include "core/locator/service_locator.h"
#include "data/repositories/entity_roster/entity_roster_api.h"
#include "data/repositories/sport_engine/sport_engine_api.h"
#include "data/services/remote/zavro_server_connection.h"
#include "data/services/zavro_db/dao/sport_mode_spec_cache_dao.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"

namespace zavro {

namespace {

/// The API of the stored sign-in, on a connection of its own: none when the read fails, holds no
/// session or no token.
QCoro::Task<std::shared_ptr<const ZavroServerApi>>
signedInApi(std::shared_ptr<ServerRepo> server, std::shared_ptr<const AppConfig> config,
            std::shared_ptr<BaseGlobals> globals)
{
    if (!server)
        co_return std::shared_ptr<const ZavroServerApi>();
    auto reading = server->getAuthSession();
    const auto stored = co_await std::move(reading);
    if (!stored || !*stored || (*stored)->token.empty())
        co_return std::shared_ptr<const ZavroServerApi>();
    auto connection =
        ZavroServerConnection::create(config->apiBaseUrl, globals.get(), (*stored)->token);
    if (!connection)
        co_return std::shared_ptr<const ZavroServerApi>();
    auto live = std::move(connection).value();
    co_return std::shared_ptr<const ZavroServerApi>(live, &live->api());
}

} // namespace

void registerSportEngine(ServiceLocator &locator)
{
    const auto config = locator.getIfRegistered<AppConfig>();
    if (!config || !locator.isRegistered<SportSessionEngineStateDao>() ||
        !locator.isRegistered<SportModeSpecCacheDao>() || locator.isRegistered<SportEngineApi>())
        return;
    locator.registerLazySingleton<SportEngineApi>([&locator, config] {
        auto states = locator.get<SportSessionEngineStateDao>();
        auto specs = locator.get<SportModeSpecCacheDao>();
        auto server = locator.getIfRegistered<ServerRepo>();
        auto globals = locator.get<BaseGlobals>();
        SportEngineApi::ApiProvider api = [server, config, globals] {
            return signedInApi(server, config, globals);
        };
        return keepingAlive(new SportEngineApi(std::move(api), *states, *specs), states, specs);
    });
    // One roster cache for the match set-up and the athlete pickers, over the entity roster's
    // fetch, following the signed-in user.
    locator.registerLazySingleton<EntityRosterCache>([&locator] {
        MatchRosterLoader fetch;
        if (auto api = locator.getIfRegistered<EntityRosterApi>())
            fetch = [api](std::string entityId) { return api->fetchRoster(std::move(entityId)); };
        std::optional<Stream<std::optional<std::string>>> users;
        if (const auto auth = locator.getIfRegistered<AuthStateRepository>())
            users = auth->watchUserId();
        return std::make_shared<EntityRosterCache>(std::move(fetch), std::move(users));
    });
    locator.registerLazySingleton<SportEngineProjectorRunner>([&locator] {
        auto api = locator.get<SportEngineApi>();
        auto states = locator.get<SportSessionEngineStateDao>();
        auto documents = locator.get<DocumentRepository>();
        return keepingAlive(new SportEngineProjectorRunner(*api, *states, *documents), api, states,
                            documents);
    });
}

} // namespace zavro
