#include "app/di/sync_registration.h"

#include "app/di/shared_ownership.h"
#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "core/config/base_globals.h"
#include "core/identity/node_id_service.h"
#include "core/locator/service_locator.h"
#include "crdt/clock/hlc_clock.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/dizuvorare_client_factory.h"
#include "data/repositories/sync/missing_document_registry.h"
#include "data/repositories/sync/recorder_discovery_feed_impl.h"
#include "data/repositories/sync/rejected_local_changes_repository_impl.h"
#include "data/repositories/sync/sync_manager_impl.h"
#include "data/services/push/sync_push_listeners_impl.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "data/services/zavro_db/dao/tactics_board_draft_dao.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/box/recorder_trust.h"
#include "domain/features/downloads/upload_progress_bus.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/roster/my_roster_slots_repository.h"
#include "domain/features/roster/my_roster_slots_repository_impl.h"
#include "domain/features/sync/dizuvorare_session_confirmation_notifier.h"
#include "domain/features/sync/local_write_gate.h"
#include "domain/features/sync/missing_document_reporter.h"
#include "domain/features/sync/recorder_pull_hint_notifier.h"
#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/features/sync/sync_authorization_refresh_notifier.h"
#include "domain/features/sync/sync_use_cases.h"
#include "domain/features/sync/watch_engine_sync_progress_use_case.h"

namespace zavro {

namespace {

/// The locator as the engine's lookups reach it. Sync passes and push listeners may run on after
/// the locator that made them is gone (a test's locator, a reset): their lookups then find
/// nothing, which every user handles as "not registered", instead of reading a dead locator.
struct LocatorAnchor
{
    ServiceLocator *locator = nullptr;
};

std::weak_ptr<LocatorAnchor> anchorOf(ServiceLocator &locator)
{
    // Made at the first use; every later use finds the same one.
    if (!locator.isRegistered<LocatorAnchor>())
        locator.registerSingleton<LocatorAnchor>(
            std::make_shared<LocatorAnchor>(LocatorAnchor{&locator}),
            [](LocatorAnchor &anchor) { anchor.locator = nullptr; });
    return locator.get<LocatorAnchor>();
}

template <typename T> std::shared_ptr<T> find(const std::weak_ptr<LocatorAnchor> &anchor)
{
    const auto held = anchor.lock();
    return held && held->locator ? held->locator->getIfRegistered<T>() : nullptr;
}

template <typename T> std::function<std::shared_ptr<T>()> lookUp(ServiceLocator &locator)
{
    return [anchor = anchorOf(locator)] { return find<T>(anchor); };
}

std::function<std::string()> nodeIdOf(ServiceLocator &locator)
{
    return [anchor = anchorOf(locator)]() -> std::string {
        const auto identity = find<NodeIdService>(anchor);
        return identity ? identity->nodeId() : std::string{};
    };
}

SyncManagerDeps depsFrom(ServiceLocator &locator)
{
    SyncManagerDeps deps;
    deps.serverRepo = lookUp<ServerRepo>(locator);
    deps.authStates = lookUp<AuthStateRepository>(locator);
    deps.hlcClock = lookUp<HlcClock>(locator);
    deps.entityVisibility = lookUp<EntityVisibilityRepository>(locator);
    deps.permissionService = lookUp<PermissionService>(locator);
    deps.pullHints = lookUp<RecorderPullHintNotifier>(locator);
    deps.tacticsBoardDrafts = lookUp<TacticsBoardDraftDao>(locator);
    deps.accountLocalState = lookUp<AccountLocalStateStore>(locator);
    deps.onlineState = lookUp<OnlineStateRepository>(locator);
    deps.recorderTrust = lookUp<RecorderTrust>(locator);
    deps.permissionContext = lookUp<PermissionContextSource>(locator);
    deps.rosterSlots = lookUp<MyRosterSlotsRepository>(locator);
    deps.rejectedLocalChanges = lookUp<RejectedLocalChangesRepository>(locator);
    deps.authorizationRefresh = lookUp<SyncAuthorizationRefreshNotifier>(locator);
    deps.sessionConfirmations = lookUp<DizuvorareSessionConfirmationNotifier>(locator);
    // A scene that waits for the user's roster slots asks the account's repository again; the
    // refreshes run in a set the engine's deps own, so none outlives the engine.
    deps.refreshRosterSlots = [anchor = anchorOf(locator),
                               refreshes = std::make_shared<TaskSet>()] {
        const auto slots = std::dynamic_pointer_cast<MyRosterSlotsRepositoryImpl>(
            find<MyRosterSlotsRepository>(anchor));
        if (slots)
            refreshes->start(slots->refresh());
    };
    return deps;
}

/// The box discovery the box link follows, as the engine's feed: both act on the same rounds and
/// demotions. The engine asks once, when it starts, after the box link is registered; without a
/// discovery no box is followed.
RecorderDiscoveryFactory discoveryFeedOf(ServiceLocator &locator)
{
    return [anchor = anchorOf(locator)]() -> std::shared_ptr<RecorderDiscoveryFeed> {
        auto discovery = find<BoxDiscoverySource>(anchor);
        if (!discovery)
            return nullptr;
        return std::make_shared<RecorderDiscoveryFeedImpl>(std::move(discovery));
    };
}

} // namespace

void initSync(ServiceLocator &locator)
{
    anchorOf(locator);
    // One registry under its own type (the cloud clients read its snapshot) and as the reporter
    // the session view and the entity visibility repair report to; a test may put its own first.
    locator.registerLazySingleton<MissingDocumentRegistry>(
        [] { return std::make_shared<MissingDocumentRegistry>(); });
    locator.registerLazySingleton<MissingDocumentReporter>([&locator] {
        return std::static_pointer_cast<MissingDocumentReporter>(
            locator.get<MissingDocumentRegistry>());
    });
    locator.registerLazySingleton<DizuvorareSessionConfirmationNotifier>(
        [] { return std::make_shared<DizuvorareSessionConfirmationNotifier>(); });
    // One bus for the process: the push listeners and the entity pages' pollers feed it, the
    // session views read it as their upload progress source.
    locator.registerLazySingleton<UploadProgressBus>(
        [] { return std::make_shared<UploadProgressBus>(); });
    locator.registerLazySingleton<UploadProgressSource>([&locator] {
        return std::static_pointer_cast<UploadProgressSource>(locator.get<UploadProgressBus>());
    });
    // The push channels of the account's organisations, teams and sessions feed the engine.
    locator.registerLazySingletonAs<SyncPushListeners, SyncPushListenersImpl>([&locator] {
        return std::make_shared<SyncPushListenersImpl>(lookUp<SyncManager>(locator),
                                                       lookUp<UploadProgressBus>(locator),
                                                       lookUp<SportSessionEngineStateDao>(locator));
    });
    locator.registerLazySingleton<SyncAuthorizationRefreshNotifier>(
        [] { return std::make_shared<SyncAuthorizationRefreshNotifier>(); });
    locator.registerLazySingletonAs<RejectedLocalChangesRepository,
                                    RejectedLocalChangesRepositoryImpl>([&locator] {
        auto crdt = locator.get<CrdtDao>();
        auto documents = locator.get<CrdtDocumentRepository>();
        return keepingAlive(
            new RejectedLocalChangesRepositoryImpl(*crdt, *documents, nodeIdOf(locator)), crdt,
            documents);
    });
    locator.registerLazySingleton<WatchPermissionRejectedDocumentsUseCase>([&locator] {
        return std::make_shared<WatchPermissionRejectedDocumentsUseCase>(
            locator.get<RejectedLocalChangesRepository>());
    });
    locator.registerLazySingleton<DiscardRejectedLocalDocumentUseCase>([&locator] {
        return std::make_shared<DiscardRejectedLocalDocumentUseCase>(
            locator.get<RejectedLocalChangesRepository>());
    });
    locator.registerLazySingleton<RecorderPullHintNotifier>(
        [] { return std::make_shared<RecorderPullHintNotifier>(qtTimerSource()); });
    locator.registerLazySingletonAs<SyncManager, SyncManagerImpl>([&locator] {
        auto documents = locator.get<CrdtDocumentRepository>();
        auto gate = locator.get<LocalWriteGate>();
        std::shared_ptr<MissingDocumentReporter> missing =
            locator.getIfRegistered<MissingDocumentReporter>();
        if (!missing)
            missing = std::make_shared<NoopMissingDocumentReporter>();
        auto nodeId = nodeIdOf(locator);
        auto engine = keepingAlive(new SyncManagerImpl(*documents, depsFrom(locator),
                                                       discoveryFeedOf(locator), *gate, *missing,
                                                       std::move(nodeId)),
                                   documents, gate, missing);
        // Every organisation of the signed-in account syncs with the cloud API of the settings.
        if (const auto config = locator.getIfRegistered<AppConfig>()) {
            DizuvorareClientFactoryDeps cloud;
            cloud.baseUrl = config->apiBaseUrl;
            cloud.engine = engine.get();
            cloud.documents = documents.get();
            cloud.serverRepo = lookUp<ServerRepo>(locator);
            cloud.missingDocuments = lookUp<MissingDocumentRegistry>(locator);
            // The version headers read the globals; a client shares them, as its last round can
            // end after the locator has let go of them.
            cloud.globals = locator.getIfRegistered<BaseGlobals>();
            engine->setCloudClientFactory(makeDizuvorareClientFactory(std::move(cloud)));
        }
        return engine;
    });
    locator.registerLazySingleton<WatchSyncStateUseCase>(
        [&locator] { return std::make_shared<WatchSyncStateUseCase>(locator.get<SyncManager>()); });
    locator.registerLazySingleton<WatchSyncProgressUseCase>([&locator] {
        return std::make_shared<WatchEngineSyncProgressUseCase>(locator.get<SyncManager>());
    });
    locator.registerLazySingleton<WatchRecorderConnectionUseCase>([&locator] {
        return std::make_shared<WatchRecorderConnectionUseCase>(locator.get<SyncManager>());
    });
    locator.registerLazySingleton<WatchDizuvorareConnectionUseCase>([&locator] {
        return std::make_shared<WatchDizuvorareConnectionUseCase>(locator.get<SyncManager>());
    });
    locator.registerLazySingleton<SyncNowUseCase>(
        [&locator] { return std::make_shared<SyncNowUseCase>(locator.get<SyncManager>()); });
    locator.registerLazySingleton<CountUnconfirmedLocalChangesUseCase>([&locator] {
        return std::make_shared<CountUnconfirmedLocalChangesUseCase>(locator.get<SyncManager>());
    });
    locator.get<SyncManagerImpl>()->installLocalChangeHandlers();
}

} // namespace zavro
