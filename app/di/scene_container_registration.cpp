/*
 * Registers the sources behind the scene containers and the services behind the download views.
 * Two registries are created at once, for the active playback and the open session players; the
 * rest are factories that run at their first lookup and resolve their dependencies then. The order
 * of the lazy entries therefore does not matter, as long as a dependency is registered before the
 * first lookup of what uses it. Container sources demand their repositories with `get`, while the
 * download services accept absent ones. The factories keep a reference to the locator, which must
 * outlive them.
 */
#include "app/di/scene_container_registration.h"

#include "app/features/scene_container/download/session_download_coordinator.h"
#include "app/features/scene_container/download/session_download_cubit.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/presentation/active_playback_registry.h"
#include "app/shared/views/downloads/storage_full_sheet_view.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/scene_container/collection_container_source_impl.h"
#include "data/repositories/scene_container/imported_session_container_source_impl.h"
#include "data/repositories/scene_container/inbox_scenes_container_source_impl.h"
#include "data/repositories/scene_container/my_scenes_container_source_impl.h"
#include "data/repositories/scene_container/opponent_container_source_impl.h"
#include "data/repositories/scene_container/session_container_source_impl.h"
#include "data/services/zavro_db/dao/saved_shared_scene_dao.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/box/watch_box_recordings_use_case.h"
#include "domain/features/downloads/delete_local_session_use_case.h"
#include "domain/features/downloads/download_evictor.h"
#include "domain/features/downloads/local_downloads_repository.h"
#include "domain/features/downloads/observe_session_downloads_use_case.h"
#include "domain/features/downloads/open_session_players.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/roster/my_roster_slots_repository.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/sharing/inbox_repo.h"

#include "core/locator/service_locator.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace zavro {

namespace {

// Each service is optional and passed on as a null pointer when absent. They are resolved once, at
// the coordinator's first lookup, so one registered afterwards does not reach it.
std::shared_ptr<SessionDownloadCoordinator> makeCoordinator(ServiceLocator &locator)
{
    SessionDownloadCoordinatorServices services;
    services.engine =
        sessionDownloadEngineCalls(locator.getIfRegistered<CheckDownloadStatusUseCase>(),
                                   locator.getIfRegistered<WatchDownloadProgressUseCase>(),
                                   locator.getIfRegistered<RequestSessionDownloadUseCase>(),
                                   locator.getIfRegistered<DeleteSessionDownloadsUseCase>());
    services.online = locator.getIfRegistered<OnlineStateRepository>();
    services.settings = locator.getIfRegistered<SettingsRepo>();
    services.budget = locator.getIfRegistered<StorageBudgetRepository>();
    services.evictor = locator.getIfRegistered<DownloadEvictor>();
    return std::make_shared<SessionDownloadCoordinator>(std::move(services));
}

std::shared_ptr<SessionDownloadCubitFactory> makeDownloadCubits(ServiceLocator &locator)
{
    SessionDownloadCubitServices services;
    // This lookup creates the coordinator through `makeCoordinator` if nothing has asked for it
    // yet, so the cubits and other users of the locator share one instance.
    services.coordinator = locator.getIfRegistered<SessionDownloadCoordinator>();
    // The callback owns the use case through its capture. Without the use case `watchSession`
    // remains an empty function, which must be tested before it is called; `exportDiagnostics`
    // below follows the same rule.
    if (auto sessions = locator.getIfRegistered<WatchSessionUseCase>())
        services.watchSession = [sessions](WatchSessionRequest request) {
            return sessions->call(std::move(request));
        };
    services.boxRecordings = locator.getIfRegistered<WatchBoxRecordingsUseCase>();
    services.observeDownloads = locator.getIfRegistered<ObserveSessionDownloadsUseCase>();
    if (auto diagnostics = locator.getIfRegistered<ExportSessionDownloadDiagnosticsUseCase>())
        services.exportDiagnostics = [diagnostics](SessionMediaRequest request) {
            return diagnostics->call(std::move(request));
        };
    return std::make_shared<SessionDownloadCubitFactory>(std::move(services));
}

/// The window the user works in: the focused one, else the first one shown.
QQuickItem *mainWindowContent()
{
    // The cast gives null both when no window has the focus and when the focused one is not a
    // Quick window; either way the search goes on below.
    if (auto *focused = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow()))
        return focused->contentItem();
    // Hidden windows and those that are not Quick windows are passed over, since a sheet needs a
    // visible scene to sit in.
    for (auto *window : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible())
            return quick->contentItem();
    // No suitable window, for instance before the first one is shown: callers must expect null.
    return nullptr;
}

std::shared_ptr<StorageFullSheetView> makeStorageFullSheet(ServiceLocator &locator)
{
    StorageFullSheetViewServices services;
    // Without the repository `localSessions` stays an empty function, while the use case and the
    // budget below are passed as null pointers when absent.
    if (auto downloads = locator.getIfRegistered<LocalDownloadsRepository>())
        services.sheet.localSessions = [downloads] { return downloads->watchAll(); };
    services.sheet.deleteLocalSession = locator.getIfRegistered<DeleteLocalSessionUseCase>();
    services.sheet.budget = locator.getIfRegistered<StorageBudgetRepository>();
    // The function itself is stored, not its result, so the window is chosen each time the host is
    // asked for and not when the sheet is created.
    services.host = mainWindowContent;
    auto notices = locator.getIfRegistered<AppNoticeCenter>();
    // Hands out a raw pointer that stays valid while this callback lives, because the capture
    // shares ownership; it is null when no notice center was registered as the sheet was created.
    services.notices = [notices] { return notices.get(); };
    // Every mode except `Light` counts as dark. The current settings are read at each call, so a
    // theme change needs no new sheet.
    if (auto settings = locator.getIfRegistered<SettingsRepo>())
        services.dark = [settings] { return settings->current().themeMode != ThemeMode::Light; };
    return std::make_shared<StorageFullSheetView>(std::move(services));
}

/// May the user edit the collections of this entity: the permission service's word on
/// `useCollections` in the entity's scope, decided on the empty context while no provider of a
/// context is registered.
CollectionContainerSourceImpl::CanEditCollections canEditCollections(ServiceLocator &locator)
{
    // The permission service is fixed here, when the collection source is created; only the
    // context is looked up per question. A fallback made below is owned by the returned callback
    // alone and is not registered.
    auto permissions = locator.getIfRegistered<PermissionService>();
    if (!permissions)
        permissions = std::make_shared<PermissionServiceImpl>();
    // The App registers its context provider with the root view, after this source may exist.
    return [permissions, &locator](const std::string &entityId) {
        // Looked up for each decision: the same callback answers from the empty context at first
        // and from the provider's current one as soon as that is registered.
        const auto contexts = locator.getIfRegistered<PermissionContextSource>();
        const auto context = contexts ? contexts->current() : PermissionContext::empty();
        return permissions->decide(context, Permission::UseCollections, EntityScope{entityId})
            .isAllowed();
    };
}

} // namespace

QCoro::Task<> initSceneContainers(ServiceLocator &locator)
{
    // Registered eagerly and still without a playback, so a page can find it with no further
    // set-up.
    locator.registerSingleton(std::make_shared<ActivePlaybackRegistry>());
    // The workspace holds its session here; the download evictor skips what is held.
    locator.registerSingleton(std::make_shared<OpenSessionPlayers>());
    // The source receives plain references and no share in ownership, so the locator must keep the
    // repository and the materializer alive as long as the source is used. The same holds for the
    // dereferenced arguments of the sources below.
    locator.registerLazySingleton<SessionContainerSourceImpl>([&locator] {
        return std::make_shared<SessionContainerSourceImpl>(*locator.get<CrdtDocumentRepository>(),
                                                            *locator.get<CrdtMaterializer>());
    });
    locator.registerLazySingleton<OpponentContainerSourceImpl>([&locator] {
        return std::make_shared<OpponentContainerSourceImpl>(*locator.get<CrdtDocumentRepository>(),
                                                             *locator.get<CrdtMaterializer>());
    });
    locator.registerLazySingleton<CollectionContainerSourceImpl>([&locator] {
        return std::make_shared<CollectionContainerSourceImpl>(
            *locator.get<CrdtDocumentRepository>(), canEditCollections(locator),
            *locator.get<CrdtMaterializer>());
    });
    // The roster is captured as a shared pointer, so the callback keeps it alive, and the slot ids
    // are asked for when the source calls it.
    locator.registerLazySingleton<MyScenesContainerSourceImpl>([&locator] {
        auto roster = locator.get<MyRosterSlotsRepository>();
        return std::make_shared<MyScenesContainerSourceImpl>(
            *locator.get<CrdtDocumentRepository>(), [roster] { return roster->watchMySlotIds(); },
            *locator.get<CrdtMaterializer>());
    });
    locator.registerLazySingleton<InboxScenesContainerSourceImpl>([&locator] {
        return std::make_shared<InboxScenesContainerSourceImpl>(
            *locator.get<SavedSharedSceneDao>());
    });
    locator.registerLazySingleton<ImportedSessionContainerSourceImpl>([&locator] {
        return std::make_shared<ImportedSessionContainerSourceImpl>(*locator.get<InboxRepo>());
    });
    // The download views: created at the first opening of a download menu or dialog, then
    // kept for the process.
    locator.registerLazySingleton<SessionDownloadCoordinator>(
        [&locator] { return makeCoordinator(locator); });
    // One instance under two types: the interface and the concrete factory resolve to the same
    // object, as do the two types of the storage sheet below.
    locator.registerLazySingletonAs<SessionDownloadContainerFactory, SessionDownloadCubitFactory>(
        [&locator] { return makeDownloadCubits(locator); });
    locator.registerLazySingletonAs<StorageFullSheet, StorageFullSheetView>(
        [&locator] { return makeStorageFullSheet(locator); });
    // Makes the function a coroutine, as its task return type requires. Nothing is awaited before
    // it, so all registrations are done by the time the call returns.
    co_return;
}

} // namespace zavro
