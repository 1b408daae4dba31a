#include "app/bootstrap/app_init.h"

#include "app/di/app_services_registration.h"
#include "app/di/data_registration.h"
#include "app/di/domain_registration.h"
#include "app/di/init_environment.h"
#include "core/config/app_config.h"
#include "core/config/init_zavro_base.h"
#include "core/locator/service_locator.h"
#include "core/platform/secure_store.h"

namespace zavro {

QCoro::Task<> initDependencies(ServiceLocator &locator, InitEnvironment environment)
{
    const auto stage = [&environment](const char *message) {
        if (environment.stage)
            environment.stage(message);
    };
    stage("Initializing app paths");
    co_await initAppGlobals(locator, environment.appDir);

    co_await initZavroBase(locator, environment.openKeyValueStore,
                           locator.get<AppConfig>()->environment);
    if (!locator.isRegistered<SecureStore>())
        locator.registerLazySingleton<SecureStore>(environment.openSecureStore);
    stage("Core initialized");

    stage("Initializing data services");
    co_await initZavroData(locator, environment);

    // The video player library belongs to a later subsystem; the stage stays in the record so
    // that the persistent log shows the same road.
    stage("Initializing video player");

    stage("Initializing domain services");
    co_await initZavroDomain(locator);

    stage("Initializing app services");
    co_await initAppInjections(locator);
}

} // namespace zavro
