#include "app/bootstrap/app_init.h"

#include "app/di/account_registration.h"
#include "app/di/app_services_registration.h"
#include "app/di/data_registration.h"
#include "app/di/domain_registration.h"
#include "app/di/download_registration.h"
#include "app/di/init_environment.h"
#include "app/di/push_registration.h"
#include "app/di/session_registration.h"
#include "app/di/sharing_registration.h"
#include "app/di/shell_registration.h"
#include "app/di/startup_work.h"
#include "app/di/video_player_registration.h"
#include "app/shared/settings/eight_k_playback_policy.h"
#include "core/config/app_config.h"
#include "core/config/init_zavro_base.h"
#include "core/locator/service_locator.h"
#include "core/platform/reachable_secure_store.h"
#include "core/platform/secure_store.h"
#include "core/result/failure.h"
#include "domain/features/sync/sync_manager.h"

namespace zavro {

namespace {

/// Core's set-up and the secure store. Core reports a failure of the preferences by throwing
/// it; start-up takes it as a value from here on.
QCoro::Task<Result<void>> coreSetUp(ServiceLocator &locator, const InitEnvironment &environment)
{
    std::optional<Failure> failure;
    try {
        co_await initZavroBase(locator, environment.openKeyValueStore,
                               locator.get<AppConfig>()->environment);
    } catch (const FailureException &e) {
        failure = e.failure();
    }
    if (failure)
        co_return *failure;
    auto secureStore = co_await reachableSecureStore(environment.openSecureStore());
    locator.registerSingleton<SecureStore>(std::move(secureStore));
    co_return Result<void>{};
}

/// The frame keeps the engine alive until its initialisation is done.
QCoro::Task<> initializeSync(std::shared_ptr<SyncManager> sync)
{
    co_await sync->initialize();
}

} // namespace

QCoro::Task<Result<void>> initDependencies(ServiceLocator &locator, InitEnvironment environment)
{
    const auto stage = [&environment](const char *message) {
        if (environment.stage)
            environment.stage(message);
    };
    stage("Initializing app paths");
    co_await initAppGlobals(locator, environment.appDir);

    auto core = co_await coreSetUp(locator, environment);
    if (!core)
        co_return core;
    stage("Core initialized");

    stage("Initializing data services");
    auto data = co_await initZavroData(locator, environment);
    if (!data)
        co_return data;

    stage("Initializing video player");
    co_await initZavroVideoPlayer(locator);
    // Every player controller created from here on takes the one playback gate.
    installPlaybackGate(locator);

    stage("Initializing domain services");
    co_await initZavroDomain(locator);

    // The session shares waiting from an earlier run start leaving before the App's services.
    drainSessionShareOutbox(locator);

    stage("Initializing app services");
    auto services = co_await initAppInjections(locator);
    if (!services)
        co_return services;
    startStorageBudget(locator);
    registerAccountShell(locator);
    // The stored session is read once everything it reaches is registered.
    co_await startAccount(locator);
    startAccountUpkeep(locator);
    startPushAndDeviceServices(locator);
    startRemoteSessionDeletionListener(locator);
    startThumbnailCacheJanitor(locator);
    // The sync engine starts last, once every service it follows is registered; the root view
    // comes up while it is still initialising.
    startupWork(locator).start(initializeSync(locator.get<SyncManager>()));
    co_return Result<void>{};
}

} // namespace zavro
