#include "app/di/data_registration.h"

#include "app/di/account_registration.h"
#include "app/di/box_registration.h"
#include "app/di/cloud_registration.h"
#include "app/di/download_registration.h"
#include "app/di/init_environment.h"
#include "app/di/lazy_registration.h"
#include "app/di/media_registration.h"
#include "app/di/push_registration.h"
#include "app/di/recorder_setup_registration.h"
#include "app/di/shared_ownership.h"
#include "app/di/sharing_registration.h"
#include "app/di/startup_work.h"
#include "app/di/sync_registration.h"
#include "core/config/app_config.h"
#include "core/config/app_globals.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/platform/secure_store.h"
#include "core/result/failure.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/inbox/inbox_repo_impl.h"
#include "data/services/inbox/http_session_metadata_fetcher.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "data/services/zavro_db/dao/entity_dao.h"
#include "data/services/zavro_db/dao/entity_visibility_dao.h"
#include "data/services/zavro_db/dao/guest_live_ref_dao.h"
#include "data/services/zavro_db/dao/imported_session_dao.h"
#include "data/services/zavro_db/dao/pending_session_share_dao.h"
#include "data/services/zavro_db/dao/pending_short_link_dao.h"
#include "data/services/zavro_db/dao/recording_dao.h"
#include "data/services/zavro_db/dao/saved_shared_scene_dao.h"
#include "data/services/zavro_db/dao/server_dao.h"
#include "data/services/zavro_db/dao/session_settings_dao.h"
#include "data/services/zavro_db/dao/sport_mode_spec_cache_dao.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "data/services/zavro_db/dao/tactics_board_draft_dao.h"
#include "data/services/zavro_db/dao/tagging_focus_dao.h"
#include "data/services/zavro_db/dao/virtual_entity_dao.h"
#include "data/services/zavro_db/db_failure.h"
#include "data/services/zavro_db/legacy_secret_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/sync/local_write_gate.h"

namespace zavro {

namespace {

template <typename Dao> void registerDao(ServiceLocator &locator)
{
    locator.registerLazySingleton<Dao>([&locator] {
        auto db = locator.get<ZavroDb>();
        return keepingAlive(new Dao(*db), db);
    });
}

/// An access object that also keeps secrets in the secure store.
template <typename Dao> void registerSecretDao(ServiceLocator &locator)
{
    locator.registerLazySingleton<Dao>([&locator] {
        auto db = locator.get<ZavroDb>();
        auto store = locator.get<SecureStore>();
        return keepingAlive(new Dao(*db, *store), db, store);
    });
}

const ZavroLogger &logger()
{
    static const ZavroLogger log("DataRegistration");
    return log;
}

/// Secrets an earlier installation kept in clear columns move into the secure store before
/// anything reads the database. A refusal of the store leaves them where they are for the next
/// start, which is no reason to stop this one; a full disk is, and goes to the rescue screen.
QCoro::Task<Result<void>> moveLegacySecrets(ServiceLocator &locator)
{
    const auto db = locator.get<ZavroDb>();
    const auto store = locator.get<SecureStore>();
    auto moved = co_await migrateLegacySecretsAtOpen(*db, *store);
    if (moved)
        co_return Result<void>{};
    if (isDiskFull(moved.failure()))
        co_return moved.failure();
    logger().warning("Secrets of an earlier installation stay in the database until the next start",
                     moved.failure());
    co_return Result<void>{};
}

/// The inbox over its two tables and the local inbox team, and the session metadata fetcher and
/// materializer that the landing page and the refresh loop use.
void registerInbox(ServiceLocator &locator)
{
    registerLazy<InboxRepo, InboxRepoImpl>(locator, [&locator] {
        return std::make_shared<InboxRepoImpl>(locator.get<SavedSharedSceneDao>(),
                                               locator.get<ImportedSessionDao>(),
                                               locator.get<VirtualEntityDao>());
    });
    registerLazy<SessionMetadataMaterializer, InboxSessionMaterializer>(locator, [&locator] {
        return std::make_shared<InboxSessionMaterializer>(locator.get<ImportedSessionDao>());
    });
    const auto config = locator.getIfRegistered<AppConfig>();
    if (config)
        registerLazy<SessionMetadataFetcher, HttpSessionMetadataFetcher>(
            locator, [&locator, config] {
                return std::make_shared<HttpSessionMetadataFetcher>(
                    config->apiBaseUrl,
                    HttpSessionMetadataFetcher::tokenOf(locator.get<AuthStateRepository>()));
            });
}

} // namespace

QCoro::Task<> initServices(ServiceLocator &locator, InitEnvironment environment)
{
    locator.registerLazySingleton<ZavroDb>([&locator, open = environment.openDatabase] {
        return open(locator.get<SourceGlobals>()->dbFilepath().string());
    });
    registerSecretDao<ServerDao>(locator);
    registerDao<SessionSettingsDao>(locator);
    registerDao<EntityDao>(locator);
    registerDao<RecordingDao>(locator);
    registerDao<CrdtDao>(locator);
    registerDao<PendingShortLinkDao>(locator);
    registerDao<PendingSessionShareDao>(locator);
    registerDao<SavedSharedSceneDao>(locator);
    registerDao<ImportedSessionDao>(locator);
    registerDao<VirtualEntityDao>(locator);
    registerDao<DownloadOriginDao>(locator);
    registerDao<SportSessionEngineStateDao>(locator);
    registerDao<SportModeSpecCacheDao>(locator);
    // The database's own access objects of the visibility, tagging focus, guest live references
    // and tactics drafts, and the sync engine's version vectors and holes: one instance each.
    registerDao<EntityVisibilityDao>(locator);
    registerDao<TaggingFocusDao>(locator);
    registerSecretDao<GuestLiveRefDao>(locator);
    registerDao<TacticsBoardDraftDao>(locator);
    registerDao<SyncPeerDao>(locator);
    registerDao<SyncHoleDao>(locator);
    co_return;
}

QCoro::Task<Result<void>> initZavroData(ServiceLocator &locator, InitEnvironment environment)
{
    co_await initSourceGlobals(locator, locator.get<AppGlobals>()->appDir());
    co_await initServices(locator, std::move(environment));
    auto moved = co_await moveLegacySecrets(locator);
    if (!moved)
        co_return moved;

    locator.registerLazySingleton<CrdtMaterializer>(
        [] { return std::make_shared<CrdtMaterializer>(); });
    // Local writes and the ingress of remote changes share one gate: the ingress yields to the
    // local writes in flight between its chunks.
    locator.registerSingleton(std::make_shared<LocalWriteGate>());
    // The one gateway to shared documents, over the one CrdtDao: the interfaces and the
    // implementation give the same instance.
    locator.registerLazySingletonAs<CrdtDocumentRepository, CrdtDocumentRepositoryImpl>([&locator] {
        auto dao = locator.get<CrdtDao>();
        auto gate = locator.get<LocalWriteGate>();
        return keepingAlive(new CrdtDocumentRepositoryImpl(*dao, gate.get()), dao, gate);
    });
    locator.registerLazySingleton<DocumentRepository>(
        [&locator]() -> std::shared_ptr<DocumentRepository> {
            return locator.get<CrdtDocumentRepository>();
        });
    // From here on every local write stores its changes under their organisation and hands them
    // to the sync engine's transports.
    initSync(locator);
    registerCloudClients(locator);
    registerPushChannels(locator);
    registerAccount(locator);
    registerMediaServer(locator);
    co_await initBox(locator);
    registerRecorderSetup(locator);
    registerSharingServices(locator);
    registerInbox(locator);
    registerDownloadServices(locator);
    // Runs on beside the rest of start-up: the splash waits only for what the App needs.
    startupWork(locator).start(deleteStaleDownloadFiles(locator));
    co_return Result<void>{};
}

} // namespace zavro
