#include "app/di/collection_registration.h"

#include "core/locator/service_locator.h"
#include "data/repositories/collections/collection_repository_impl.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/collections/collection_repository.h"
#include "domain/features/collections/collection_use_cases.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include "crdt/clock/hlc_clock.h"

namespace zavro {

QCoro::Task<> initCollections(ServiceLocator &locator)
{
    // Collections are documents: without the store there are none to show or write.
    locator.registerLazySingletonAs<CollectionRepository, CollectionRepositoryImpl>([&locator] {
        return std::make_shared<CollectionRepositoryImpl>(locator.get<DocumentRepository>(),
                                                          locator.get<HlcClock>());
    });
    locator.registerLazySingleton<CollectionWriteGate>([&locator] {
        auto permissions = locator.getIfRegistered<PermissionService>();
        if (!permissions)
            permissions = std::make_shared<PermissionServiceImpl>();
        return std::make_shared<CollectionWriteGate>(
            std::move(permissions), [&locator]() -> std::shared_ptr<PermissionContextSource> {
                return locator.getIfRegistered<PermissionContextSource>();
            });
    });
    const auto repository = [&locator] { return locator.get<CollectionRepository>(); };
    const auto gate = [&locator]() -> std::shared_ptr<const CollectionWriteGate> {
        return locator.get<CollectionWriteGate>();
    };
    locator.registerLazySingleton<WatchCollectionsUseCase>(
        [repository] { return std::make_shared<WatchCollectionsUseCase>(repository()); });
    locator.registerLazySingleton<CreateCollectionUseCase>([repository, gate] {
        return std::make_shared<CreateCollectionUseCase>(repository(), gate());
    });
    locator.registerLazySingleton<UpdateCollectionUseCase>([repository, gate] {
        return std::make_shared<UpdateCollectionUseCase>(repository(), gate());
    });
    locator.registerLazySingleton<DeleteCollectionUseCase>([repository, gate] {
        return std::make_shared<DeleteCollectionUseCase>(repository(), gate());
    });
    locator.registerLazySingleton<AddSceneToCollectionUseCase>([repository, gate] {
        return std::make_shared<AddSceneToCollectionUseCase>(repository(), gate());
    });
    locator.registerLazySingletonAs<SetCollectionVisibilityUseCase,
                                    SetCollectionVisibilityUseCaseImpl>([repository, gate] {
        return std::make_shared<SetCollectionVisibilityUseCaseImpl>(repository(), gate());
    });
    co_return;
}

} // namespace zavro
