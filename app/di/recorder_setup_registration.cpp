/*
 * Registers the clients that set up a recorder box and its router, and the coordinator that asks
 * for a connected box's teams. Apart from the sign-in opener, which exists at once, each is
 * created at its first lookup. `AppConfig` is copied during the call, so its values are fixed from
 * then on, while the box address, the router password and the signed-in user are read through
 * callbacks whenever they are needed.
 */
#include "app/di/recorder_setup_registration.h"

#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/features/recorder_entity_setup/recorder_entity_setup_coordinator.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "core/platform/key_value_store.h"
#include "core/platform/secure_store.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/services/remote/box/recorder_local_api_http.h"
#include "data/services/remote/recorder/recorder_setup_api.h"
#include "data/services/remote/router/glinet_api.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/box/recorder_health.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/notifications/notification_service.h"

namespace zavro {

void registerRecorderSetup(ServiceLocator &locator)
{
    const auto config = locator.getIfRegistered<AppConfig>();
    // A missing configuration is no error: the clients are then built from the defaults of
    // `AppConfig`.
    const AppConfig settings = config ? *config : AppConfig{};
    locator.registerLazySingleton<RecorderLocalApi>(
        [&locator, settings]() -> std::shared_ptr<RecorderLocalApi> {
            RecorderLocalApiOptions options;
            // The set-up calls go to the box discovery found last, read at each call.
            std::weak_ptr<BoxDiscoverySource> discovery =
                locator.getIfRegistered<BoxDiscoverySource>();
            // Yields no address when the discovery source is gone or has cached no health yet. The
            // weak pointer leaves the source's lifetime to its other owners.
            options.setupBaseUrl = [discovery]() -> std::optional<std::string> {
                const auto source = discovery.lock();
                if (!source || !source->cachedHealth())
                    return std::nullopt;
                return source->cachedHealth()->recorderBaseUrl;
            };
            // Set only for a configured loopback box, as host and port in one string: "localhost"
            // and 8080 give "localhost:8080". Otherwise `lanHost` keeps its default.
            if (settings.loopbackBox)
                options.lanHost =
                    settings.loopbackBox->host + ":" + std::to_string(settings.loopbackBox->port);
            options.relayOrigins = {settings.apiBaseUrl, settings.relayBaseUrl};
            return std::make_shared<RecorderLocalApiHttp>(std::move(options));
        });
    locator.registerLazySingleton<RouterPasswordStore>([&locator] {
        // The secure store is optional; the password store gets a null pointer when none is
        // registered.
        return std::make_shared<RouterPasswordStore>(locator.getIfRegistered<SecureStore>());
    });
    locator.registerLazySingleton<GlinetApi>([&locator] {
        GlinetApiOptions options;
        std::weak_ptr<RouterPasswordStore> passwords = locator.get<RouterPasswordStore>();
        options.password = [passwords]() -> QCoro::Task<std::optional<std::string>> {
            // Locked before the first suspension, because the capture lives in the closure and not
            // in the coroutine's frame. The local `store` is in the frame and keeps the object
            // alive until the read has finished.
            const auto store = passwords.lock();
            if (!store)
                co_return std::nullopt;
            co_return co_await store->read();
        };
        return std::make_shared<GlinetApi>(std::move(options));
    });
    locator.registerLazySingleton<NetworkDetector>(
        [] { return std::make_shared<NetworkDetector>(); });
    // The window's admin sign-in dialog answers what the pages ask of this opener.
    locator.registerSingleton(std::make_shared<BoxAdminSignInOpener>());
    // Asks for the teams of a connected box; the App shows its sheet.
    locator.registerLazySingleton<RecorderEntitySetupCoordinator>([&locator] {
        // Stays a default-constructed stream when no discovery use case is registered.
        Stream<BoxDiscoveryStatus> status;
        if (auto discovery = locator.getIfRegistered<WatchBoxDiscoveryStatusUseCase>())
            status = discovery->call();
        std::weak_ptr<AuthStateRepository> auth = locator.getIfRegistered<AuthStateRepository>();
        // Evaluated at each call, so it follows sign-in and sign-out; a signed-out state and a
        // destroyed repository both give no user.
        auto userId = [auth]() -> std::optional<std::string> {
            const auto repository = auth.lock();
            const auto current = repository ? repository->current() : std::nullopt;
            if (!current)
                return std::nullopt;
            return current->session.userId;
        };
        // The document and visibility repositories are fetched with `get` and must be registered
        // before the first lookup of the coordinator; the key-value store and the notification
        // service may be null.
        return std::make_shared<RecorderEntitySetupCoordinator>(
            std::move(status), std::move(userId),
            std::static_pointer_cast<DocumentRepository>(locator.get<CrdtDocumentRepository>()),
            locator.get<EntityVisibilityRepository>(),
            std::make_shared<RecorderSetupMemory>(locator.getIfRegistered<KeyValueStore>()),
            locator.getIfRegistered<NotificationService>());
    });
    locator.registerLazySingleton<RecorderSetupApi>(
        [settings] { return std::make_shared<RecorderSetupApi>(settings.recorderCloudBaseUrl); });
}

} // namespace zavro
