#include "app/di/app_services_registration.h"

#include "core/identity/node_id_service.h"
#include "core/locator/service_locator.h"
#include "core/platform/key_value_store.h"
#include "core/platform/secure_store.h"
#include "core/result/failure.h"
#include "crdt/clock/hlc_clock.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "domain/features/permissions/permission_service.h"

namespace zavro {

namespace {

template <typename T> T valueOrThrow(Result<T> result)
{
    if (!result)
        throw FailureException(result.failure());
    return std::move(result).value();
}

} // namespace

QCoro::Task<> initAppInjections(ServiceLocator &locator)
{
    auto keyValueStore = co_await locator.getAsync<KeyValueStore>();
    auto nodeId = valueOrThrow(
        co_await NodeIdService::init(std::move(keyValueStore), locator.get<SecureStore>()));
    auto identity = std::make_shared<NodeIdService>(std::move(nodeId));
    locator.registerSingleton(identity);

    // The clock continues from the highest stamp this node issued before, so that no stamp is
    // issued twice across restarts. This is the first statement on the database.
    auto seed =
        valueOrThrow(co_await locator.get<CrdtDao>()->loadLocalClockSeed(identity->nodeId()));
    auto clock = valueOrThrow(HlcClock::create(identity->nodeId(), std::move(seed)));
    locator.registerSingleton(std::make_shared<HlcClock>(std::move(clock)));

    locator.registerLazySingletonAs<PermissionService, PermissionServiceImpl>(
        [] { return std::make_shared<PermissionServiceImpl>(); });
}

} // namespace zavro
