#include "app/di/cloud_registration.h"

#include "app/shared/services/release_page_update_launcher.h"
#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "core/config/base_globals.h"
#include "core/locator/service_locator.h"
#include "core/platform/key_value_store.h"
#include "core/result/failure.h"
#include "data/repositories/changelog/changelog_repository_impl.h"
#include "data/services/app_update/app_update_service_impl.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/zavro_server_connection.h"
#include "data/services/roster/my_profile_api.h"
#include "data/services/roster/roster_claim_api.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/app_update/app_update_service.h"
#include "domain/features/app_update/app_update_watcher.h"
#include "domain/features/changelog/changelog_repository.h"
#include "domain/features/settings/settings_repo.h"

namespace zavro {

namespace {

/// The configuration's URLs were checked when it was read; a connection that still refuses one
/// is a broken build, which the lookup reports by throwing.
template <typename T> std::shared_ptr<T> connectionOrThrow(Result<std::shared_ptr<T>> connection)
{
    if (!connection)
        throw FailureException(connection.failure());
    return std::move(connection).value();
}

/// The account pages' own client of the cloud's roster and profile endpoints; a page over them
/// cannot open without one.
std::shared_ptr<HttpClient> rosterClientOrThrow(const AppConfig &config)
{
    auto http = rosterApiHttpClient(config.apiBaseUrl);
    if (!http)
        throw std::runtime_error("no client for the cloud: " + http.failure().toString());
    return http.value();
}

} // namespace

void registerCloudClients(ServiceLocator &locator)
{
    const auto config = locator.getIfRegistered<AppConfig>();
    if (!config)
        return;
    // Every lookup builds its own client without token: the sign-in, the refresh and the release
    // notes each get one, and none of them ever carries another's bearer.
    locator.registerFactory<ZavroServerConnection>([&locator, config] {
        return connectionOrThrow(
            ZavroServerConnection::create(config->apiBaseUrl, locator.get<BaseGlobals>().get()));
    });
    locator.registerLazySingleton<ZavroLinkConnection>([&locator, config] {
        return connectionOrThrow(ZavroLinkConnection::create(config->shortLinkBaseUrl,
                                                             locator.get<BaseGlobals>().get()));
    });
    locator.registerLazySingletonAs<ChangelogRepository, ChangelogRepositoryImpl>([&locator] {
        return std::make_shared<ChangelogRepositoryImpl>(locator.get<ZavroServerConnection>());
    });
    locator.registerLazySingleton<GetChangelogEntryUseCase>([&locator] {
        return std::make_shared<GetChangelogEntryUseCase>(locator.get<ChangelogRepository>());
    });
    // Each page over the account's roster gets clients of its own, with the stored token.
    locator.registerFactory<MyProfileApi>([&locator, config] {
        return std::make_shared<MyProfileApi>(storedAccessTokenOf(locator.get<ServerRepo>()),
                                              rosterClientOrThrow(*config));
    });
    locator.registerFactory<RosterClaimApi>([&locator, config] {
        return std::make_shared<RosterClaimApi>(rosterClientOrThrow(*config),
                                                storedAccessTokenOf(locator.get<ServerRepo>()));
    });
}

void registerAppUpdateService(ServiceLocator &locator)
{
    const auto config = locator.getIfRegistered<AppConfig>();
    if (!config) {
        locator.registerLazySingleton<AppUpdateService>([]() -> std::shared_ptr<AppUpdateService> {
            return std::make_shared<NoopAppUpdateService>();
        });
        locator.registerLazySingleton<DesktopUpdateLauncher>(
            []() -> std::shared_ptr<DesktopUpdateLauncher> {
                return std::make_shared<NoopDesktopUpdateLauncher>();
            });
        return;
    }
    locator.registerLazySingleton<DesktopUpdateLauncher>(
        [config]() -> std::shared_ptr<DesktopUpdateLauncher> {
            return std::make_shared<ReleasePageUpdateLauncher>(
                QUrl(QString::fromStdString(config->releasePageUrl)));
        });
    locator.registerLazySingletonAs<AppUpdateService, AppUpdateServiceImpl>([&locator, config] {
        const auto globals = locator.get<BaseGlobals>();
        AppUpdateServiceOptions options;
        options.manifestUrl = config->releaseManifestUrl;
        options.runningVersion = globals->marketingVersion();
        options.runningBuild = globals->appBuildNumber();
        return std::make_shared<AppUpdateServiceImpl>(std::move(options),
                                                      locator.get<KeyValueStore>());
    });
}

void startAppUpdateWatcher(ServiceLocator &locator)
{
    auto watcher = std::make_shared<AppUpdateWatcher>(locator.get<KeyValueStore>(),
                                                      locator.get<AppUpdateService>(),
                                                      locator.get<SettingsRepo>(), qtTimerSource());
    watcher->start();
    locator.registerSingleton(std::move(watcher));
}

} // namespace zavro
