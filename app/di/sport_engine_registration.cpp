/*
 * Registers the tactics boards, the sport engine's API, the roster cache and the projector runner
 * as lazy singletons, all of them only with an application configuration. The two cloud users get
 * a provider instead of a connection: each call reads the stored sign-in again and opens a new
 * connection, so a changed token counts from the next call on. The providers differ when there is
 * no token: the sport engine gets no API at all, the tactics boards get one without a token. The
 * projector runner works on the same API and state objects as the rest.
 */
#include "app/di/sport_engine_registration.h"

#include "app/di/shared_ownership.h"
#include "app/shared/services/entity_roster_cache.h"
#include "app/shared/services/sport_engine_projector_runner.h"
#include "core/config/app_config.h"
#include "core/config/base_globals.h"
#include "core/locator/service_locator.h"
#include "crdt/clock/hlc_clock.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/entity_roster/entity_roster_api.h"
#include "data/repositories/sport_engine/sport_engine_api.h"
#include "data/repositories/tactics/tactics_board_repository_impl.h"
#include "data/services/remote/zavro_server_connection.h"
#include "data/services/zavro_db/dao/sport_mode_spec_cache_dao.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "domain/crdt/crdt_materializer.h"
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
    // The parameters are taken by value, so the coroutine's frame owns them while it waits for the
    // session to be read.
    if (!server)
        co_return std::shared_ptr<const ZavroServerApi>();
    auto reading = server->getAuthSession();
    const auto stored = co_await std::move(reading);
    // The order matters, as each test guards the next: the read succeeded, it holds a session, the
    // session has a token. A stored session with the token "" therefore counts as signed out.
    if (!stored || !*stored || (*stored)->token.empty())
        co_return std::shared_ptr<const ZavroServerApi>();
    auto connection =
        ZavroServerConnection::create(config->apiBaseUrl, globals.get(), (*stored)->token);
    if (!connection)
        co_return std::shared_ptr<const ZavroServerApi>();
    auto live = std::move(connection).value();
    // The aliasing constructor points at the API but owns the connection, so the connection lives
    // as long as a caller holds the API. A pointer to the API alone would dangle once `live` goes
    // out of scope.
    co_return std::shared_ptr<const ZavroServerApi>(live, &live->api());
}

/// The API of the stored sign-in's token, or of no token when there is none: the tactics
/// configuration asks the cloud either way and takes its refusal as the empty resolution.
QCoro::Task<std::shared_ptr<const ZavroServerApi>>
apiWithStoredToken(std::shared_ptr<ServerRepo> server, std::shared_ptr<const AppConfig> config,
                   std::shared_ptr<BaseGlobals> globals)
{
    // Stays empty without a repository, after a failed read, without a session and for an empty
    // token: a stored "abc" is passed on as "abc", a stored "" as no token.
    std::optional<std::string> token;
    if (server) {
        auto reading = server->getAuthSession();
        const auto stored = co_await std::move(reading);
        if (stored && *stored && !(*stored)->token.empty())
            token = (*stored)->token;
    }
    auto connection = ZavroServerConnection::create(config->apiBaseUrl, globals.get(), token);
    // A connection that cannot be built is the one case here that ends without an API; a missing
    // sign-in is not.
    if (!connection)
        co_return std::shared_ptr<const ZavroServerApi>();
    auto live = std::move(connection).value();
    co_return std::shared_ptr<const ZavroServerApi>(live, &live->api());
}

/// The tactics boards' repository over the document store and the cloud's tactics
/// configuration.
void registerTacticsBoards(ServiceLocator &locator, std::shared_ptr<const AppConfig> config)
{
    locator.registerLazySingleton<TacticsBoardRepository>(
        [&locator, config]() -> std::shared_ptr<TacticsBoardRepository> {
            auto documents = locator.get<CrdtDocumentRepository>();
            auto clock = locator.get<HlcClock>();
            auto materializer = locator.get<CrdtMaterializer>();
            auto server = locator.getIfRegistered<ServerRepo>();
            auto globals = locator.get<BaseGlobals>();
            // Captures the shared pointers and not the locator, so a later call needs no lookup. A
            // `ServerRepo` missing when the repository is built stays missing for this provider.
            TacticsBoardRepositoryImpl::ApiProvider api = [server, config, globals] {
                return apiWithStoredToken(server, config, globals);
            };
            // The constructor takes plain references, so the shared pointers behind them are
            // handed over along with the new object.
            return keepingAlive<TacticsBoardRepository>(
                new TacticsBoardRepositoryImpl(*documents, *clock, *materializer, std::move(api)),
                documents, clock, materializer);
        });
}

} // namespace

void registerSportEngine(ServiceLocator &locator)
{
    const auto config = locator.getIfRegistered<AppConfig>();
    if (config)
        registerTacticsBoards(locator, config);
    if (!config)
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
        // Without the roster API the loader stays empty; the cache is built all the same.
        MatchRosterLoader fetch;
        if (auto api = locator.getIfRegistered<EntityRosterApi>())
            fetch = [api](std::string entityId) { return api->fetchRoster(std::move(entityId)); };
        // Two levels of optional: the outer one is empty when there is no auth repository to
        // follow, the inner one lets the stream itself report that there is no user id.
        std::optional<Stream<std::optional<std::string>>> users;
        if (const auto auth = locator.getIfRegistered<AuthStateRepository>())
            users = auth->watchUserId();
        return std::make_shared<EntityRosterCache>(std::move(fetch), std::move(users));
    });
    // Building the runner also builds the `SportEngineApi` if it was not used before. Both look up
    // the same state object, so they work on one instance.
    locator.registerLazySingleton<SportEngineProjectorRunner>([&locator] {
        auto api = locator.get<SportEngineApi>();
        auto states = locator.get<SportSessionEngineStateDao>();
        auto documents = locator.get<DocumentRepository>();
        return keepingAlive(new SportEngineProjectorRunner(*api, *states, *documents), api, states,
                            documents);
    });
}

} // namespace zavro
