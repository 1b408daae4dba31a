#include "app/di/entity_registration.h"

#include "app/di/lazy_registration.h"
#include "app/di/shared_ownership.h"
#include "app/features/entity/entity_upload_poller_factory.h"
#include "core/locator/service_locator.h"
#include "data/repositories/entity_hub/entity_visibility_repository_impl.h"
#include "data/services/upload/entity_upload_progress_poller.h"
#include "data/services/zavro_db/dao/entity_visibility_dao.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/account/video_thumbnail_resolver.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/box/box_repo.h"
#include "domain/features/downloads/upload_progress_bus.h"
#include "domain/features/entities/watch_entities_use_case_impl.h"
#include "domain/features/entities/watch_entities_with_origin_use_case_impl.h"
#include "domain/features/entities/watch_entity_scene_containers_use_case_impl.h"
#include "domain/features/entities/watch_entity_synchronization_status_use_case.h"
#include "domain/features/entities/watch_entity_use_case.h"
#include "domain/features/entities/watch_listed_sessions_use_case.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/features/inbox/hydrate_session_share_use_case.h"
#include "domain/features/inbox/inbox_use_cases.h"
#include "domain/features/inbox/session_metadata.h"
#include "domain/features/inbox/share_inbox_refresh_loop.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/repositories/session_repository.h"
#include "domain/features/sharing/inbox_repo.h"
#include "domain/features/sharing/session_share_repo.h"
#include "domain/features/sync/sync_manager.h"

namespace zavro {

namespace {

/// Only for a locator without the database (tests of the team views): an inbox that holds no
/// session and no scene and refuses every write. The data layer registers the real inbox.
class EmptyInbox final : public InboxRepo
{
public:
    Stream<std::optional<ImportedSession>> watchImportedSession(std::string) override
    {
        return m_none.stream();
    }
    QCoro::Task<Result<void>> ensureInboxEntity() override { co_return missing(); }
    QCoro::Task<Result<std::string>> upsertImportedSessionFromShare(SharedSessionSnapshot,
                                                                    std::string) override
    {
        co_return missing();
    }
    QCoro::Task<Result<std::string>> upsertSharePointer(std::string) override
    {
        co_return missing();
    }
    QCoro::Task<Result<void>> upsertImportedSessionPointer(std::string, std::optional<std::string>,
                                                           std::string,
                                                           std::optional<std::string>) override
    {
        co_return missing();
    }
    QCoro::Task<Result<void>> upsertSharedScene(std::string, std::string,
                                                ShareScenePayload) override
    {
        co_return missing();
    }
    QCoro::Task<Result<void>> setImportedShareStatus(std::string, ImportedShareStatus,
                                                     std::optional<std::string>) override
    {
        co_return missing();
    }
    QCoro::Task<Result<void>> markShareChecked(std::string) override { co_return missing(); }
    QCoro::Task<Result<std::vector<ImportedSession>>> activeShareImports() override
    {
        co_return std::vector<ImportedSession>{};
    }
    QCoro::Task<Result<std::vector<ImportedSession>>> metadataPointers() override
    {
        co_return std::vector<ImportedSession>{};
    }
    QCoro::Task<Result<void>> deleteImportedSession(std::string) override { co_return missing(); }
    QCoro::Task<Result<void>> clearAllImportedSessionPointers() override { co_return missing(); }
    QCoro::Task<Result<void>> clearAllSharedScenes() override { co_return missing(); }

private:
    static Failure missing() { return Failure::notAvailable("inbox"); }

    BehaviorSubject<std::optional<ImportedSession>> m_none{std::optional<ImportedSession>{}};
};

std::shared_ptr<InboxRepo> inboxOf(ServiceLocator &locator)
{
    if (auto inbox = locator.getIfRegistered<InboxRepo>())
        return inbox;
    return std::make_shared<EmptyInbox>();
}

template <typename T> std::shared_ptr<T> inboxUseCase(ServiceLocator &locator)
{
    return std::make_shared<T>(locator.get<InboxRepo>());
}

/// The permission service the lists decide with; the plain rules when none is registered.
std::shared_ptr<PermissionService> permissionsOf(ServiceLocator &locator)
{
    if (auto permissions = locator.getIfRegistered<PermissionService>())
        return permissions;
    return std::make_shared<PermissionServiceImpl>();
}

/// The account's permission context, looked up at each call: its provider registers later.
std::function<std::shared_ptr<PermissionContextSource>()>
permissionContextsOf(ServiceLocator &locator)
{
    return [&locator]() -> std::shared_ptr<PermissionContextSource> {
        if (auto source = locator.getIfRegistered<PermissionContextSource>())
            return source;
        return std::make_shared<FixedPermissionContextSource>(PermissionContext{});
    };
}

} // namespace

QCoro::Task<> initInbox(ServiceLocator &locator)
{
    // The repository, the fetcher and the materializer come with the data layer.
    registerLazy<WatchInboxScenesUseCase, WatchInboxScenesUseCase>(
        locator, [&locator] { return inboxUseCase<WatchInboxScenesUseCase>(locator); });
    registerLazy<WatchInboxAvailabilityUseCase, WatchInboxAvailabilityUseCase>(
        locator, [&locator] { return inboxUseCase<WatchInboxAvailabilityUseCase>(locator); });
    registerLazy<WatchInboxItemCountUseCase, WatchInboxItemCountUseCase>(
        locator, [&locator] { return inboxUseCase<WatchInboxItemCountUseCase>(locator); });
    registerLazy<ClearInboxScenesUseCase, ClearInboxScenesUseCase>(
        locator, [&locator] { return inboxUseCase<ClearInboxScenesUseCase>(locator); });
    registerLazy<HydrateSessionShareUseCase, HydrateSessionShareUseCase>(locator, [&locator] {
        return std::make_shared<HydrateSessionShareUseCase>(locator.get<SessionShareRepo>(),
                                                            locator.get<InboxRepo>());
    });
    // Pointer rows of scene links are retried by every round when the fetcher is there.
    registerLazy<ShareInboxRefreshLoop, ShareInboxRefreshLoop>(locator, [&locator] {
        return std::make_shared<ShareInboxRefreshLoop>(
            locator.get<HydrateSessionShareUseCase>(), locator.get<InboxRepo>(),
            locator.get<SessionShareRepo>(), locator.getIfRegistered<SessionMetadataFetcher>(),
            locator.getIfRegistered<SessionMetadataMaterializer>());
    });
    registerLazy<WatchInboxSessionsUseCase, WatchInboxSessionsUseCase>(
        locator, [&locator] { return inboxUseCase<WatchInboxSessionsUseCase>(locator); });
    registerLazy<WatchInboxSessionUseCase, WatchInboxSessionUseCase>(
        locator, [&locator] { return inboxUseCase<WatchInboxSessionUseCase>(locator); });
    registerLazy<RemoveInboxSessionUseCase, RemoveInboxSessionUseCase>(
        locator, [&locator] { return inboxUseCase<RemoveInboxSessionUseCase>(locator); });
    registerLazy<ClearInboxSessionsUseCase, ClearInboxSessionsUseCase>(
        locator, [&locator] { return inboxUseCase<ClearInboxSessionsUseCase>(locator); });
    co_return;
}

QCoro::Task<> initEntities(ServiceLocator &locator)
{
    // The device's visibility decisions, over the database's one access object; the personal
    // entity follows the account's states, so a later sign-in is seen.
    locator.registerLazySingletonAs<EntityVisibilityRepository, EntityVisibilityRepositoryImpl>(
        [&locator] {
            auto dao = locator.get<EntityVisibilityDao>();
            const auto auth = locator.getIfRegistered<AuthStateRepository>();
            auto states = auth ? auth->watch() : Stream<std::optional<AuthState>>{};
            return keepingAlive(new EntityVisibilityRepositoryImpl(*dao, std::move(states)), dao);
        });
    // The team list, from the account's entity documents; a test brings its own through
    // `ServiceReplacements`.
    locator.registerLazySingletonAs<WatchEntitiesUseCase, WatchEntitiesUseCaseImpl>([&locator] {
        return std::make_shared<WatchEntitiesUseCaseImpl>(
            locator.get<ServerRepo>(), inboxOf(locator), locator.get<EntityVisibilityRepository>(),
            locator.get<AuthStateRepository>());
    });
    locator.registerLazySingletonAs<WatchEntitiesWithOriginUseCase,
                                    WatchEntitiesWithOriginUseCaseImpl>([&locator] {
        return std::make_shared<WatchEntitiesWithOriginUseCaseImpl>(
            locator.get<WatchEntitiesUseCase>(), locator.get<EntityVisibilityRepository>(),
            locator.get<WatchMembershipHintUseCase>());
    });
    // One team by id for the team page: the account's documents, else the connected box's.
    locator.registerLazySingleton<WatchEntityUseCase>([&locator] {
        return std::make_shared<WatchEntityUseCase>(
            locator.get<ServerRepo>(), locator.getIfRegistered<BoxRepo>(), inboxOf(locator));
    });
    locator.registerLazySingletonAs<WatchEntitySceneContainersUseCase,
                                    WatchEntitySceneContainersUseCaseImpl>([&locator] {
        return std::make_shared<WatchEntitySceneContainersUseCaseImpl>(
            locator.get<SessionRepository>(), inboxOf(locator), permissionsOf(locator),
            locator.getIfRegistered<VideoThumbnailResolver>(), permissionContextsOf(locator));
    });
    locator.registerLazySingleton<WatchEntitySynchronizationStatusUseCase>([&locator] {
        return std::make_shared<WatchEntitySynchronizationStatusUseCase>(
            locator.get<SyncManager>());
    });
    // The sessions the team list shows, with their scenes, for the pages that open from a link
    // (the games against an opponent): the same decision as the list's.
    locator.registerLazySingleton<WatchListedSessionsUseCase>([&locator] {
        return std::make_shared<WatchListedSessionsUseCase>(locator.get<SessionRepository>(),
                                                            permissionsOf(locator),
                                                            permissionContextsOf(locator));
    });
    // Each open team page polls the cloud's upload figures of its sessions into the one bus the
    // session views read; without the account's cloud or the bus a page polls nothing.
    EntityUploadPollerFactory factory;
    factory.create = [&locator]() -> std::shared_ptr<EntityUploadProgressPoller> {
        auto server = locator.getIfRegistered<ServerRepo>();
        auto bus = locator.getIfRegistered<UploadProgressBus>();
        if (!server || !bus)
            return nullptr;
        EntityUploadProgressPoller::Dependencies dependencies;
        dependencies.server = std::move(server);
        dependencies.bus = std::move(bus);
        return std::make_shared<EntityUploadProgressPoller>(std::move(dependencies));
    };
    locator.registerSingleton(std::make_shared<EntityUploadPollerFactory>(std::move(factory)));
    co_return;
}

} // namespace zavro
