/*
 * Registers the thumbnail cache, the cache size use case and the janitor as lazy singletons, and
 * gathers from the locator what the home page and the logout flow need. The factories hold the
 * locator by reference and look services up at their first use, so what they need may be
 * registered after them, but the locator has to outlive them. Starting the janitor builds it, and
 * with it the cache and its fetcher. The logout services differ: they are looked up at the call,
 * so later registrations do not reach a result already handed out.
 */
#include "app/di/shell_registration.h"

#include "app/features/account/account_sheets.h"
#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/features/home/app_home_actions.h"
#include "app/features/recorder_entity_setup/recorder_entity_setup_coordinator.h"

#include "app/shared/services/file_cache.h"
#include "app/shared/services/session_thumbnail_cache.h"
#include "app/shared/services/session_thumbnail_cache_janitor.h"
#include "app/shared/views/account/logout_flow.h"
#include "core/async/timer_source.h"
#include "core/config/app_globals.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/result/failure.h"
#include "data/services/media_cache/total_cache_bytes.h"
#include "data/services/remote/http_client.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/sessions/services/pending_session_deletions.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/sync/sync_manager.h"

namespace zavro {

namespace {

/// Thumbnails come from signed URLs of any host: the client takes absolute URLs only and sends
/// no credentials.
std::shared_ptr<FileFetcher> thumbnailFetcher()
{
    HttpClientOptions options;
    options.timeouts.connect = std::chrono::seconds{15};
    options.timeouts.receive = std::chrono::seconds{30};
    auto client = HttpClient::create(std::move(options), qtTimerSource());
    if (!client) {
        // The logger is a function-local static, so it is only made when building a client fails
        // for the first time.
        static const ZavroLogger log("AccountShellRegistration");
        log.warning("The thumbnail client cannot be built", client.failure());
        // Null tells the cache's factory to put `NoFetcher` in its place.
        return nullptr;
    }
    return httpFileFetcher(std::move(client).value());
}

/// Without a client every fetch fails; cached pictures are still served.
class NoFetcher final : public FileFetcher
{
public:
    QCoro::Task<Result<QByteArray>> fetch(std::string, Progress) override
    {
        co_return Failure::unknown("thumbnails cannot be fetched");
    }
};

} // namespace

void registerAccountShell(ServiceLocator &locator)
{
    locator.registerLazySingleton<SessionThumbnailCache>([&locator] {
        auto fetcher = thumbnailFetcher();
        // The file cache is handed a fetcher in either case, so a failed client costs new
        // downloads and not the whole cache.
        if (!fetcher)
            fetcher = std::make_shared<NoFetcher>();
        auto files = std::make_shared<FileCache>(
            SessionThumbnailCache::config(locator.get<AppGlobals>()->imageCacheDir()),
            std::move(fetcher));
        return std::make_shared<SessionThumbnailCache>(std::move(files));
    });
    locator.registerLazySingletonAs<GetTotalCacheBytesUseCase, GetTotalCacheBytesUseCaseImpl>(
        [&locator] {
            return std::make_shared<GetTotalCacheBytesUseCaseImpl>(
                locator.get<SourceGlobals>()->mediaDownloadDir());
        });
    locator.registerLazySingleton<SessionThumbnailCacheJanitor>([&locator] {
        // Looking up the janitor builds the cache too if nothing asked for it before; both then
        // share the one instance.
        return std::make_shared<SessionThumbnailCacheJanitor>(locator.get<DocumentRepository>(),
                                                              locator.get<CrdtMaterializer>(),
                                                              locator.get<SessionThumbnailCache>());
    });
}

void startThumbnailCacheJanitor(ServiceLocator &locator)
{
    locator.get<SessionThumbnailCacheJanitor>()->start();
}

LogoutFlowServices logoutFlowServices(ServiceLocator &locator,
                                      std::function<void(const std::string &location)> go)
{
    LogoutFlowServices services;
    // An unregistered service leaves a null pointer here, which the flow has to expect.
    services.deletions = locator.getIfRegistered<PendingSessionDeletions>();
    // Without the use case the function stays unset, so it has to be tested before a call. The
    // lambda shares ownership of the use case and does not need the locator later.
    if (auto total = locator.getIfRegistered<GetTotalCacheBytesUseCase>())
        services.totalCacheBytes = [total] { return total->call(); };
    services.sync = locator.getIfRegistered<SyncManager>();
    services.settings = locator.get<SettingsRepo>();
    // Set in every case, unlike the size function: without an account the call itself answers with
    // a failure.
    services.logout = [logout = locator.getIfRegistered<LogoutServerUseCase>()](
                          bool deleteFiles) -> QCoro::Task<Result<void>> {
        // The outer lambda is no coroutine, so the failure has to be wrapped in a task by an inner
        // one. That one captures nothing, as its closure is gone at the end of the statement.
        if (!logout)
            return []() -> QCoro::Task<Result<void>> {
                co_return Failure::unsupportedOperation("No account is configured to sign out of");
            }();
        return (*logout)(deleteFiles);
    };
    services.go = std::move(go);
    services.timers = qtTimerSource();
    return services;
}

void registerHomeActions(ServiceLocator &locator, AccountSheets &sheets)
{
    // The factory runs at the first lookup, which may come after the sheets were destroyed. The
    // `QPointer` is null by then, where a captured reference would dangle.
    locator.registerLazySingleton<HomeActions>(
        [&locator, sheets = QPointer<AccountSheets>(&sheets)]() -> std::shared_ptr<HomeActions> {
            AppHomeActionsServices services;
            services.sheets = sheets;
            services.logout = locator.get<LogoutServerUseCase>();
            services.adminSignIn = locator.get<BoxAdminSignInOpener>();
            services.teamSetup = locator.get<RecorderEntitySetupCoordinator>();
            return std::make_shared<AppHomeActions>(std::move(services));
        });
}

void unregisterHomeActions(ServiceLocator &locator)
{
    locator.unregister<HomeActions>();
}

} // namespace zavro
