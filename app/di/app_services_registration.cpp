#include "app/di/app_services_registration.h"

#include "app/app/desktop_lifecycle.h"
#include "app/di/cloud_registration.h"
#include "app/di/sharing_registration.h"
#include "app/di/sport_engine_registration.h"
#include "app/features/changelog/whats_new_coordinator.h"
#include "app/shared/notices/notices_registration.h"
#include "app/shared/services/app_announcer.h"
#include "app/shared/settings/settings_registration.h"
#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "core/identity/node_id_service.h"
#include "core/locator/service_locator.h"
#include "core/platform/key_value_store.h"
#include "core/platform/secure_store.h"
#include "crdt/clock/hlc_clock.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/settings/settings_repo.h"

namespace zavro {

QCoro::Task<Result<void>> initAppInjections(ServiceLocator &locator)
{
    auto keyValueStore = co_await locator.getAsync<KeyValueStore>();
    initNotifications(locator, qtTimerSource());
    initSettings(locator);
    // The desktop's sleep and wake, which pause and resume the App.
    locator.registerLazySingleton<SystemSleepSource>(
        []() -> std::shared_ptr<SystemSleepSource> { return logindSleepSource(); });
    registerStorageBudgetNotices(locator);
    registerAppUpdateService(locator);
    // The release notes of this version load now and show once the first screen is visible.
    registerWhatsNew(locator);
    // The media server plays video that is not on this device over mobile data only while the
    // settings allow it.
    if (auto server =
            std::dynamic_pointer_cast<MediaServerImpl>(locator.getIfRegistered<MediaServer>())) {
        server->setMobileDataPermission([settings = locator.get<SettingsRepo>()] {
            return settings->current().allowPlaybackOnMobileData;
        });
    }

    auto nodeId =
        co_await NodeIdService::init(std::move(keyValueStore), locator.get<SecureStore>());
    if (!nodeId)
        co_return nodeId.failure();
    auto identity = std::make_shared<NodeIdService>(std::move(nodeId).value());
    locator.registerSingleton(identity);

    // The clock continues from the highest stamp this node issued before, so that no stamp is
    // issued twice across restarts. This is the first statement on the database.
    auto seed = co_await locator.get<CrdtDao>()->loadLocalClockSeed(identity->nodeId());
    if (!seed)
        co_return seed.failure();
    auto clock = HlcClock::create(identity->nodeId(), std::move(seed).value());
    if (!clock)
        co_return clock.failure();
    locator.registerSingleton(std::make_shared<HlcClock>(std::move(clock).value()));

    locator.registerLazySingletonAs<PermissionService, PermissionServiceImpl>(
        [] { return std::make_shared<PermissionServiceImpl>(); });
    registerSettingsPolicies(locator);
    registerSportEngine(locator);
    startAppUpdateWatcher(locator);
    startSharing(locator);
    co_await bootstrapGuestLiveRefs(locator);
    if (const auto config = locator.getIfRegistered<AppConfig>()) {
        auto announcer = std::make_shared<AppAnnouncer>(config);
        locator.registerSingleton(announcer);
        co_await announcer->start();
    }
    co_return Result<void>{};
}

} // namespace zavro
