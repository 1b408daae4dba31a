#include "app/di/download_registration.h"

#include "app/di/lazy_registration.h"
#include "app/di/shared_ownership.h"
#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "core/config/base_globals.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/downloads/local_downloads_repository_impl.h"
#include "data/services/budget/disk_scanner.h"
#include "data/services/budget/storage_budget_repo_impl.h"
#include "data/services/download/download_evictor_impl.h"
#include "data/services/download/download_state_repository_impl.h"
#include "data/services/download/download_status_service_impl.h"
#include "data/services/download/segment_downloader.h"
#include "data/services/media_cache/filesystem_download_scanner.h"
#include "data/services/media_cache/media_cache_repository_impl.h"
#include "data/services/media_cache/total_cache_bytes.h"
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/box/watch_box_recordings_use_case.h"
#include "domain/features/downloads/delete_local_session_use_case_impl.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/open_session_players.h"
#include "domain/features/downloads/session_download_engine.h"
#include "domain/features/downloads/storage_settings_source.h"
#include "domain/features/downloads/upload_progress_bus.h"
#include "domain/features/downloads/watch_upload_progress_use_case.h"
#include "domain/features/entities/watch_entity_scene_containers_use_case.h"
#include "domain/features/media/media_cache_repository.h"
#include "domain/features/media/media_server.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/sessions/use_cases/watch_session_use_case.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>

namespace zavro {

namespace {

const ZavroLogger &downloadRegistrationLogger()
{
    static const ZavroLogger log("DownloadRegistration");
    return log;
}

std::filesystem::path downloadRoot(ServiceLocator &locator)
{
    return locator.get<SourceGlobals>()->mediaDownloadDir();
}

/// "user-agent", "App-Version" and "X-App-Build" of this installation, when its globals are set.
HttpHeaders identityHeaders(ServiceLocator &locator)
{
    const auto globals = locator.getIfRegistered<BaseGlobals>();
    if (!globals)
        return {};
    try {
        return {{"user-agent", globals->userAgent()},
                {"App-Version", globals->appVersion()},
                {"X-App-Build", std::to_string(globals->appBuildNumber())}};
    } catch (const GlobalsError &) {
        // Globals not yet set (a test's start): the peers answer without them.
        return {};
    }
}

/// Re-establishes the account session through the registered account repository, when there
/// is one; true when a session came back.
QCoro::Task<bool> reestablishAccount(ServiceLocator *locator)
{
    const auto server = locator->getIfRegistered<ServerRepo>();
    if (!server)
        co_return false;
    auto refreshing = server->reestablishSession();
    const auto session = co_await std::move(refreshing);
    co_return session.ok() && session.value().has_value();
}

std::shared_ptr<SegmentDownloader> makeSegmentDownloader(ServiceLocator &locator)
{
    SegmentDownloaderOptions options;
    options.downloadRoot = downloadRoot(locator);
    if (const auto config = locator.getIfRegistered<AppConfig>()) {
        options.cloudBaseUrl = config->apiBaseUrl;
        // The cloud's signed URLs lead to its object storage: segments are fetched there.
        if (!config->objectStorageBaseUrl.empty())
            options.storageOrigins = {config->objectStorageBaseUrl};
    }
    options.identityHeaders = identityHeaders(locator);
    options.grants = locator.getIfRegistered<CloudGrantRegistry>();
    options.cacheRevision = locator.getIfRegistered<MediaCacheRepositoryImpl>();
    // The three collaborators below come and go with the account and the media server: each is
    // looked up when the downloader needs it.
    options.mediaServer = [&locator] {
        return std::dynamic_pointer_cast<MediaServerImpl>(locator.getIfRegistered<MediaServer>());
    };
    options.authState = [&locator] { return locator.getIfRegistered<AuthStateRepository>(); };
    options.refreshSession = [&locator] { return reestablishAccount(&locator); };
    options.storageBudget = [&locator]() -> std::optional<StorageBudget> {
        const auto budget = locator.getIfRegistered<StorageBudgetRepository>();
        return budget ? budget->current() : std::nullopt;
    };
    if (const auto globals = locator.getIfRegistered<BaseGlobals>())
        options.globals = globals.get();
    options.timers = qtTimerSource();
    return std::make_shared<SegmentDownloader>(std::move(options));
}

std::shared_ptr<SessionDownloadEngine> makeEngine(ServiceLocator &locator)
{
    auto status = locator.get<DownloadStatusService>();
    auto downloader = locator.get<SegmentDownloadService>();
    auto containers = locator.getIfRegistered<WatchEntitySceneContainersUseCase>();
    auto sessions = locator.getIfRegistered<WatchSessionUseCase>();
    auto recordings = locator.getIfRegistered<WatchBoxRecordingsUseCase>();
    auto online = locator.getIfRegistered<OnlineStateRepository>();
    auto rows = locator.getIfRegistered<DownloadStateRepository>();
    SessionDownloadEngine::Dependencies dependencies{.downloader = *downloader,
                                                     .timers = qtTimerSource()};
    dependencies.statusService = status.get();
    if (sessions)
        dependencies.watchSession = [sessions](std::string entityId, std::string sessionId) {
            return sessions->call({std::move(entityId), std::move(sessionId)});
        };
    dependencies.watchBoxRecordings = recordings.get();
    dependencies.watchEntitySceneContainers = containers.get();
    dependencies.onlineState = online.get();
    dependencies.stateRepository = rows.get();
    // A download grant names the object storage: a cloud source there is as reachable as the
    // cloud itself.
    if (const auto config = locator.getIfRegistered<AppConfig>()) {
        dependencies.cloudOrigins = {config->apiBaseUrl};
        if (!config->objectStorageBaseUrl.empty())
            dependencies.cloudOrigins.push_back(config->objectStorageBaseUrl);
    }
    return keepingAlive(new SessionDownloadEngine(std::move(dependencies)), status, downloader,
                        containers, sessions, recordings, online, rows);
}

void registerEngine(ServiceLocator &locator)
{
    locator.registerLazySingleton<SessionDownloadEngine>(
        [&locator] { return makeEngine(locator); });
}

DownloadEngineLookup engineLookup(ServiceLocator &locator)
{
    return [&locator] { return locator.getIfRegistered<SessionDownloadEngine>(); };
}

/// A use case over the engine of the moment, unless a test registered its own.
template <typename Interface, typename Impl = Interface>
void registerEngineUseCase(ServiceLocator &locator)
{
    registerLazy<Interface, Impl>(
        locator, [&locator] { return std::make_shared<Impl>(engineLookup(locator)); });
}

/// The account wipe's deleter over the segment downloader registered when it runs.
class DownloaderMediaDeleter final : public SegmentMediaDeleter
{
public:
    explicit DownloaderMediaDeleter(ServiceLocator &locator) : m_locator(locator) {}

    QCoro::Task<Result<void>> deleteAllMedia() override
    {
        const auto downloader = m_locator.getIfRegistered<SegmentDownloadService>();
        if (!downloader)
            co_return Failure::unknown("The downloaded media cannot be deleted in this version");
        co_return downloader->deleteAllMedia();
    }

private:
    ServiceLocator &m_locator;
};

QCoro::Task<> clearDownloadMetadata(ServiceLocator *locator)
{
    const auto engine = locator->getIfRegistered<SessionDownloadEngine>();
    if (!engine)
        co_return;
    auto clearing = engine->clearMetadata();
    co_await std::move(clearing);
}

/// The evictor's deletion: the engine's one routine through the use case registered when it
/// runs, with no media list (the session's state rows name its videos).
QCoro::Task<Result<void>> deleteEvictedSession(ServiceLocator *locator, std::string sessionId)
{
    const auto deletion = locator->getIfRegistered<DeleteSessionDownloadsUseCase>();
    if (!deletion)
        co_return Failure::unknown("The download deletion is not available");
    auto deleting = deletion->call({.media = {}, .sessionId = std::move(sessionId)});
    co_return co_await std::move(deleting);
}

void registerStorageServices(ServiceLocator &locator)
{
    // A test brings its own scanner to inject a free-space figure.
    registerLazy<DiskScanner, DiskScanner>(locator, [&locator] {
        return std::make_shared<DiskScanner>(locator.get<SourceGlobals>()->appDir());
    });
    registerLazy<StorageBudgetRepository, StorageBudgetRepoImpl>(locator, [&locator] {
        return std::make_shared<StorageBudgetRepoImpl>(StorageBudgetRepoImpl::Dependencies{
            .meter = locator.get<DiskScanner>(),
            .settings = [&locator] { return locator.getIfRegistered<StorageSettingsSource>(); }});
    });
    registerLazy<DownloadEvictor, DownloadEvictorImpl>(locator, [&locator] {
        auto origins = locator.get<DownloadOriginDao>();
        auto rows = locator.get<DownloadStateRepository>();
        // The players the workspaces hold; the scene containers register them.
        auto players = locator.get<OpenSessionPlayers>();
        DownloadEvictorImpl::Dependencies dependencies{.origins = *origins,
                                                       .rows = *rows,
                                                       .deleteSession =
                                                           [&locator](std::string sessionId) {
                                                               return deleteEvictedSession(
                                                                   &locator, std::move(sessionId));
                                                           },
                                                       .openPlayers = *players,
                                                       .isPrimaryTrackActive = {},
                                                       .downloadRoot = downloadRoot(locator)};
        // The media server's handles come with the player; looked up at each test.
        dependencies.isPrimaryTrackActive = [&locator](const std::string &mediaId) {
            const auto handles = locator.getIfRegistered<PlaybackHandleRegistry>();
            return handles && handles->isPrimaryTrackActive(mediaId);
        };
        return keepingAlive(new DownloadEvictorImpl(std::move(dependencies)), origins, rows,
                            players);
    });
    registerLazy<WatchUploadProgressUseCase, WatchUploadProgressUseCase>(locator, [&locator] {
        return std::make_shared<WatchUploadProgressUseCase>(
            locator.getIfRegistered<WatchBoxRecordingsUseCase>(),
            locator.get<UploadProgressSource>());
    });
}

QCoro::Task<> deleteCachedDownloads(ServiceLocator *locator)
{
    const auto engine = locator->getIfRegistered<SessionDownloadEngine>();
    if (!engine)
        co_return;
    const auto deleted = engine->deleteCachedFiles();
    if (!deleted)
        downloadRegistrationLogger().warning("The downloaded files stay after the logout",
                                             deleted.failure());
}

} // namespace

void registerDownloadServices(ServiceLocator &locator)
{
    // Its destruction drops a pending coalesced change.
    registerLazy<MediaCacheRepository, MediaCacheRepositoryImpl>(
        locator, [] { return std::make_shared<MediaCacheRepositoryImpl>(); });
    registerLazy<SegmentDownloadService, SegmentDownloader>(
        locator, [&locator] { return makeSegmentDownloader(locator); });
    registerLazy<DownloadStatusService, DownloadStatusServiceImpl>(locator, [&locator] {
        auto db = locator.get<ZavroDb>();
        return keepingAlive(new DownloadStatusServiceImpl(*db, downloadRoot(locator)), db);
    });
    registerLazy<DownloadStateRepository, DownloadStateRepositoryImpl>(locator, [&locator] {
        auto db = locator.get<ZavroDb>();
        return keepingAlive(new DownloadStateRepositoryImpl(*db, downloadRoot(locator)), db);
    });
    registerLazy<LocalDownloadsRepository, LocalDownloadsRepositoryImpl>(locator, [&locator] {
        auto documents = locator.get<DocumentRepository>();
        auto status = locator.get<DownloadStatusService>();
        auto materializer = locator.get<CrdtMaterializer>();
        auto downloader = locator.get<SegmentDownloadService>();
        auto revision = locator.getIfRegistered<MediaCacheRepositoryImpl>();
        auto *repository = new LocalDownloadsRepositoryImpl({.documents = *documents,
                                                             .status = *status,
                                                             .materializer = *materializer,
                                                             .downloader = *downloader,
                                                             .downloadRoot = downloadRoot(locator),
                                                             .engine = engineLookup(locator),
                                                             .cacheRevision = revision.get()});
        return keepingAlive(repository, documents, status, materializer, downloader, revision);
    });
    registerStorageServices(locator);
}

void startStorageBudget(ServiceLocator &locator)
{
    // A budget a test registered is its own to start.
    if (const auto budget = std::dynamic_pointer_cast<StorageBudgetRepoImpl>(
            locator.getIfRegistered<StorageBudgetRepository>()))
        budget->launch();
}

QCoro::Task<> initDownload(ServiceLocator &locator)
{
    registerEngine(locator);
    registerEngineUseCase<RequestSessionDownloadUseCase>(locator);
    registerEngineUseCase<WatchDownloadProgressUseCase, WatchDownloadProgressUseCaseImpl>(locator);
    registerEngineUseCase<UpdateDownloadPriorityUseCase, UpdateDownloadPriorityUseCaseImpl>(
        locator);
    registerEngineUseCase<CheckDownloadStatusUseCase>(locator);
    registerEngineUseCase<DeleteSessionDownloadsUseCase>(locator);
    registerEngineUseCase<ExportSessionDownloadDiagnosticsUseCase>(locator);
    registerEngineUseCase<ActivateSessionDownloadsUseCase>(locator);
    registerEngineUseCase<ObserveSessionDownloadsUseCase, ObserveSessionDownloadsUseCaseImpl>(
        locator);
    registerEngineUseCase<CheckSessionDownloadDecisionUseCase>(locator);
    registerEngineUseCase<MarkSessionForDownloadUseCase>(locator);
    registerEngineUseCase<UnmarkSessionForDownloadUseCase>(locator);
    // The cache's size is the shell's (it registers `GetTotalCacheBytesUseCase` over this root).
    locator.registerLazySingleton<WatchLocalDownloadsUseCase>([&locator] {
        auto repository = locator.get<LocalDownloadsRepository>();
        return keepingAlive(new WatchLocalDownloadsUseCase(*repository), repository);
    });
    registerEngineUseCase<DeleteAllLocalDownloadsUseCase>(locator);
    // Through the repository, so the videos the session's document names go too.
    registerLazy<DeleteLocalSessionUseCase, DeleteLocalSessionUseCaseImpl>(locator, [&locator] {
        return std::make_shared<DeleteLocalSessionUseCaseImpl>(engineLookup(locator), [&locator] {
            return locator.getIfRegistered<LocalDownloadsRepository>();
        });
    });
    co_return;
}

void resetDownloadEngine(ServiceLocator &locator)
{
    locator.unregister<SessionDownloadEngine>();
    registerEngine(locator);
}

LogoutDownloadSteps logoutDownloadSteps(ServiceLocator &locator)
{
    LogoutDownloadSteps steps;
    steps.clearMetadata = [&locator] { return clearDownloadMetadata(&locator); };
    steps.deleteCachedFiles = [&locator] { return deleteCachedDownloads(&locator); };
    steps.resetEngine = [&locator] { resetDownloadEngine(locator); };
    return steps;
}

std::shared_ptr<SegmentMediaDeleter> downloadedMediaDeleter(ServiceLocator &locator)
{
    return std::make_shared<DownloaderMediaDeleter>(locator);
}

QCoro::Task<> deleteStaleDownloadFiles(ServiceLocator &locator)
{
    // The worker reads only its own copy of the path.
    QFuture<Result<std::size_t>> future =
        QtConcurrent::run([root = downloadRoot(locator)]() -> Result<std::size_t> {
            try {
                const FilesystemDownloadScanner scanner(root);
                auto stale = scanner.collectStaleTempFiles();
                if (!stale)
                    return stale.failure();
                auto deleted = scanner.deletePaths(*stale);
                if (!deleted)
                    return deleted.failure();
                return stale->size();
            } catch (const std::exception &e) {
                return Failure::unknown(e.what());
            }
        });
    const Result<std::size_t> deleted = co_await future;
    if (!deleted)
        downloadRegistrationLogger().warning(
            "Stale temporary download files stay until the next start", deleted.failure());
    else if (*deleted > 0)
        downloadRegistrationLogger().info("Deleted " + std::to_string(*deleted) +
                                          " stale temporary download files");
}

} // namespace zavro
