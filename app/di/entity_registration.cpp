#include "app/di/entity_registration.h"

#include "core/locator/service_locator.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/entities/watch_entities_use_case.h"
#include "domain/features/entities/watch_entities_with_origin_use_case_impl.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"

namespace zavro {

QCoro::Task<> initEntities(ServiceLocator &locator)
{
    // A test may bring its own.
    if (!locator.isRegistered<WatchEntitiesWithOriginUseCase>()) {
        locator.registerLazySingletonAs<WatchEntitiesWithOriginUseCase,
                                        WatchEntitiesWithOriginUseCaseImpl>([&locator] {
            return std::make_shared<WatchEntitiesWithOriginUseCaseImpl>(
                locator.get<WatchEntitiesUseCase>(), locator.get<EntityVisibilityRepository>(),
                locator.get<WatchMembershipHintUseCase>());
        });
    }
    co_return;
}

} // namespace zavro
