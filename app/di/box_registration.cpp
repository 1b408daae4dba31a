#include "app/di/box_registration.h"

#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/platform/secure_store.h"
#include "data/repositories/box/connectivity_repo_impl.h"
#include "data/repositories/box/expected_box_disconnect.h"
#include "data/repositories/box/network_fingerprint_watcher.h"
#include "data/repositories/box/platform_connectivity_source.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recorder_last_url_store.h"
#include "data/repositories/box/recording_repo.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "data/repositories/online/online_state_repository_impl.h"
#include "data/services/dns_sd/dns_sd_recorder_scanner.h"
#include "data/services/dns_sd/mdns_transport.h"
#include "data/services/dns_sd/platform_dns_sd_discovery.h"
#include "data/services/zavro_db/dao/recording_dao.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"
#include "domain/features/box/guest_box_registry.h"
#include "domain/features/box/recorder_compatibility.h"
#include "domain/features/box/reestablish_box_connection_use_case.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"

#include "core/async/timer_source.h"

namespace zavro {

namespace {
constexpr int minimumRecorderProtocol = 1;

const ZavroLogger &logger()
{
    static const ZavroLogger log("BoxRegistration");
    return log;
}
QCoro::Task<> reconnectBox(std::shared_ptr<ReestablishBoxConnectionUseCase> reconnect)
{
    auto done = co_await reconnect->call();
    if (!done)
        logger().warning("The box did not reconnect", done.failure());
}

QCoro::Task<> reconnectServer(std::shared_ptr<ReconnectServerUseCase> reconnect)
{
    co_await (*reconnect)();
}

} // namespace

void registerOnlineState(ServiceLocator &locator)
{
    if (locator.isRegistered<OnlineStateRepository>())
        return;
    locator.registerLazySingleton<OnlineStateRepository>(
        [&locator]() -> std::shared_ptr<OnlineStateRepository> {
            OnlineStateInputs inputs;
            if (auto box = locator.getIfRegistered<WatchBoxDiscoveryStatusUseCase>())
                inputs.boxStatus = box->call();
            if (auto server = locator.getIfRegistered<ServerRepo>())
                inputs.serverStatus = server->watchConnectionStatus();
            if (auto network = locator.getIfRegistered<WatchConnectivityStatusUseCase>())
                inputs.connectivity = network->call();
            // The services themselves are captured: the repository may outlive a test's locator.
            if (auto box = locator.getIfRegistered<ReestablishBoxConnectionUseCase>())
                inputs.reconnectBox = [box] { return reconnectBox(box); };
            if (auto server = locator.getIfRegistered<ReconnectServerUseCase>())
                inputs.reconnectServer = [server] { return reconnectServer(server); };
            return std::make_shared<OnlineStateRepositoryImpl>(std::move(inputs));
        });
}

void registerBoxDiscovery(ServiceLocator &locator)
{
    // A test may put its own platform source first.
    if (!locator.isRegistered<ConnectivitySource>())
        locator.registerLazySingleton<ConnectivitySource>(
            []() -> std::shared_ptr<ConnectivitySource> {
                return std::make_shared<PlatformConnectivitySource>();
            });
    locator.registerLazySingleton<WatchConnectivityStatusUseCase>(
        [&locator]() -> std::shared_ptr<WatchConnectivityStatusUseCase> {
            return std::make_shared<ConnectivityRepoImpl>(locator.get<ConnectivitySource>(),
                                                          qtTimerSource());
        });
    locator.registerLazySingleton<NetworkFingerprintWatcher>(
        [] { return std::make_shared<NetworkFingerprintWatcher>(qtTimerSource()); });
    if (!locator.getIfRegistered<GuestBoxRegistry>())
        locator.registerSingleton(std::make_shared<GuestBoxRegistry>());
    // One expectation for discovery, the App and the box administration, under both types.
    if (!locator.isRegistered<ExpectedBoxDisconnectNotifier>()) {
        auto expected = std::make_shared<ExpectedBoxDisconnect>(qtTimerSource());
        locator.registerSingleton(expected);
        locator.registerSingleton(
            std::static_pointer_cast<ExpectedBoxDisconnectNotifier>(expected));
    }
    locator.registerLazySingleton<RecorderAdminTokenStore>([&locator] {
        // The store holds references; the locator keeps both for the process.
        return std::make_shared<RecorderAdminTokenStore>(*locator.get<ZavroDb>(),
                                                         *locator.get<SecureStore>());
    });
    locator.registerLazySingleton<RecorderLastUrlStore>(
        [&locator] { return std::make_shared<RecorderLastUrlStore>(*locator.get<ZavroDb>()); });
    locator.registerLazySingleton<RecordingRepo>(
        [&locator] { return std::make_shared<RecordingRepo>(*locator.get<RecordingDao>()); });
    locator.registerLazySingleton<TrustedRecorderStore>([&locator] {
        return std::make_shared<TrustedRecorderStore>(*locator.get<SecureStore>(),
                                                      locator.get<GuestBoxRegistry>().get());
    });
    // The sync engine and the box connection ask the one store, so a pin counts for both.
    locator.registerLazySingleton<RecorderTrust>([&locator]() -> std::shared_ptr<RecorderTrust> {
        return locator.get<TrustedRecorderStore>();
    });
    locator.registerLazySingleton<BonjourScanner>([] {
        return std::make_shared<DnsSdRecorderScanner>(
            [](const std::string &type) { return std::make_unique<PlatformDnsSdDiscovery>(type); },
            qtTimerSource());
    });
    locator.registerLazySingleton<RecorderDiscovery>([&locator] {
        const auto tokens = locator.get<RecorderAdminTokenStore>();
        const auto lastUrl = locator.get<RecorderLastUrlStore>();
        const auto auth = locator.getIfRegistered<AuthStateRepository>();
        RecorderDiscoveryOptions options;
        options.serviceScanner = locator.getIfRegistered<BonjourScanner>();
        options.guestBoxes = locator.get<GuestBoxRegistry>();
        options.expectedDisconnect = locator.getIfRegistered<ExpectedBoxDisconnectNotifier>();
        options.compatibility = std::make_shared<SessionRecorderCompatibilityPolicy>(
            minimumRecorderProtocol,
            [auth]() -> std::optional<ServerAuthSession> {
                const auto state = auth ? auth->current() : std::nullopt;
                return state ? std::optional(state->session) : std::nullopt;
            },
            [tokens](const std::string &recorderId) { return tokens->hasKnownToken(recorderId); });
        options.loadPersistedUrl = [lastUrl] { return lastUrl->read(); };
        options.persistUrl = [lastUrl](std::string url) { return lastUrl->write(std::move(url)); };
        options.clearPersistedUrl = [lastUrl] { return lastUrl->clear(); };
        options.mdnsTransports = [] { return std::make_unique<UdpMdnsTransport>(); };
        return RecorderDiscovery::create(std::move(options));
    });
}

QCoro::Task<> initBox(ServiceLocator &locator)
{
    if (!locator.isRegistered<RecorderDiscovery>())
        registerBoxDiscovery(locator);
    // Both memories are read before the first rating: a box pinned or administered in an earlier
    // run must not look foreign. A secure store that cannot be read leaves them empty for this
    // run, which only withholds the account's token from the box.
    auto trusted = co_await locator.get<TrustedRecorderStore>()->load();
    if (!trusted)
        logger().warning("The trusted boxes could not be read", trusted.failure());
    auto tokens = co_await locator.get<RecorderAdminTokenStore>()->load();
    if (!tokens)
        logger().warning("The boxes' admin tokens could not be read", tokens.failure());
}

} // namespace zavro
