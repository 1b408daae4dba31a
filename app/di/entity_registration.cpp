#include "app/di/entity_registration.h"

#include "app/di/shared_ownership.h"
#include "core/locator/service_locator.h"
#include "data/repositories/entity_hub/entity_visibility_repository_impl.h"
#include "data/services/zavro_db/dao/entity_visibility_dao.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/entities/watch_entities_use_case.h"
#include "domain/features/entities/watch_entities_with_origin_use_case_impl.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"

namespace zavro {

QCoro::Task<> initEntities(ServiceLocator &locator)
{
    // The device's visibility decisions, over the database's one access object; the personal
    // entity is read from the account at each use, so a later sign-in is seen.
    if (!locator.isRegistered<EntityVisibilityRepository>()) {
        locator.registerLazySingletonAs<EntityVisibilityRepository, EntityVisibilityRepositoryImpl>(
            [&locator] {
                auto dao = locator.get<EntityVisibilityDao>();
                std::function<std::optional<std::string>()> personal =
                    [&locator]() -> std::optional<std::string> {
                    const auto auth = locator.getIfRegistered<AuthStateRepository>();
                    const auto state = auth ? auth->current() : std::nullopt;
                    if (!state)
                        return std::nullopt;
                    return state->session.personalEntityId;
                };
                return keepingAlive(new EntityVisibilityRepositoryImpl(*dao, std::move(personal)),
                                    dao);
            });
    }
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
