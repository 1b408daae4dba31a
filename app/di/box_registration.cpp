#include "app/di/box_registration.h"

#include "app/shared/notices/app_notice_center.h"
#include "app/shared/services/network_coexistence_advisor.h"
#include "core/async/task_set.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/platform/secure_store.h"
#include "data/repositories/box/box_bearer.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/box_repo_impl.h"
#include "data/repositories/box/connectivity_repo_impl.h"
#include "data/repositories/box/expected_box_disconnect.h"
#include "data/repositories/box/guest_box_resolver_impl.h"
#include "data/repositories/box/network_fingerprint_watcher.h"
#include "data/repositories/box/platform_connectivity_source.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recorder_last_url_store.h"
#include "data/repositories/box/recording_repo.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "data/repositories/online/online_state_repository_impl.h"
#include "data/repositories/voice/recorder_voice_transport_impl.h"
#include "data/services/dns_sd/announced_dns_sd_discovery.h"
#include "data/services/dns_sd/dns_sd_recorder_scanner.h"
#include "data/services/dns_sd/mdns_transport.h"
#include "data/services/dns_sd/platform_dns_sd_discovery.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/zavro_db/dao/recording_dao.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/account/session_expired_notifier.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"
#include "domain/features/box/guest_box_registry.h"
#include "domain/features/box/recorder_compatibility.h"
#include "domain/features/box/recorder_network_path.h"
#include "domain/features/box/reestablish_box_connection_use_case.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/features/sync/recorder_pull_hint_notifier.h"
#include "domain/notifications/notification_service.h"

#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "core/config/base_globals.h"
#include "core/stream/stream_combinators.h"

namespace zavro {

namespace {
constexpr int minimumRecorderProtocol = 1;

const ZavroLogger &boxRegistrationLogger()
{
    static const ZavroLogger log("BoxRegistration");
    return log;
}
QCoro::Task<> reconnectBox(std::shared_ptr<ReconnectBoxUseCase> reconnect)
{
    auto reconnecting = reconnect->call();
    co_await std::move(reconnecting);
}

/// The locator as the box link's late lookups reach it: once the locator is gone they find
/// nothing.
struct BoxLinkAnchor
{
    ServiceLocator *locator = nullptr;
};

std::weak_ptr<BoxLinkAnchor> boxAnchorOf(ServiceLocator &locator)
{
    // Made at the first use; every later use finds the same one.
    if (!locator.isRegistered<BoxLinkAnchor>())
        locator.registerSingleton<BoxLinkAnchor>(
            std::make_shared<BoxLinkAnchor>(BoxLinkAnchor{&locator}),
            [](BoxLinkAnchor &anchor) { anchor.locator = nullptr; });
    return locator.get<BoxLinkAnchor>();
}

/// The box link's owner over the registered discovery, stores, account and media server; the
/// services themselves are captured, never the locator.
std::shared_ptr<BoxRepoImpl> makeBoxRepo(ServiceLocator &locator)
{
    BoxRepoDeps deps;
    deps.recordings = locator.get<RecordingRepo>();
    deps.discovery = locator.get<BoxDiscoverySource>();
    deps.adminTokens = locator.get<RecorderAdminTokenStore>();
    deps.trust = locator.get<TrustedRecorderStore>();
    // The box the settings announce on this machine stands for the one on the club's network:
    // once pinned there, it gets the account's token as a box on the local network would.
    const auto config = locator.getIfRegistered<AppConfig>();
    deps.loopbackIsLocalNetwork = config && config->loopbackBox.has_value();
    if (config && config->loopbackBox && config->loopbackBox->webSocketPort)
        deps.webSocketPort = *config->loopbackBox->webSocketPort;
    deps.visibility = locator.get<EntityVisibilityRepository>();
    deps.server = locator.get<ServerRepo>();
    deps.auth = locator.get<AuthStateRepository>();
    // The media server follows the online state, which follows this repository: it is looked up
    // when a header is set, never while the repository is made.
    deps.setRecorderAuthHeader = [anchor = boxAnchorOf(locator)](std::optional<std::string> value,
                                                                 std::string origin) {
        const auto held = anchor.lock();
        const auto server = held && held->locator
                                ? std::dynamic_pointer_cast<MediaServerImpl>(
                                      held->locator->getIfRegistered<MediaServer>())
                                : nullptr;
        if (!server)
            return;
        if (value)
            server->setAuthHeader(MediaSource::Recorder,
                                  UpstreamAuthorization{std::move(*value), std::move(origin)});
        else
            server->setAuthHeader(MediaSource::Recorder, std::nullopt);
    };
    deps.connectivity = locator.get<WatchConnectivityStatusUseCase>()->call();
    deps.sessionExpired = locator.get<SessionExpiredNotifier>();
    deps.pullHints = locator.get<RecorderPullHintNotifier>();
    deps.fingerprints = locator.get<NetworkFingerprintWatcher>();
    deps.networkPath = locator.get<RecorderNetworkPath>();
    deps.verifyAdminToken = [](std::string url, std::string token) {
        return verifyBoxAdminToken(std::move(url), std::move(token),
                                   BoxRepoImpl::adminTokenProbeTimeout);
    };
    return BoxRepoImpl::create(std::move(deps));
}

template <typename UseCase, typename Forwarder> void registerBoxUseCase(ServiceLocator &locator)
{
    locator.registerLazySingleton<UseCase>([&locator]() -> std::shared_ptr<UseCase> {
        return std::make_shared<Forwarder>(locator.get<BoxRepo>());
    });
}

QCoro::Task<> reconnectServer(std::shared_ptr<ReconnectServerUseCase> reconnect)
{
    co_await (*reconnect)();
}

/// Asks for a fresh online state whenever the box's network path changes: a path that switches
/// networks changes what is reachable before any link notices.
class RecorderPathOnlineRefresh
{
public:
    RecorderPathOnlineRefresh(const RecorderNetworkPath &path,
                              std::shared_ptr<OnlineStateRepository> online)
        : m_online(std::move(online))
    {
        m_subscription = distinct(path.watchState()).listen([this](const RecorderPathState &) {
            m_tasks.start(m_online->refreshNow("recorder_path"));
        });
    }
    ~RecorderPathOnlineRefresh()
    {
        m_subscription.cancel();
        m_tasks.close();
    }

private:
    std::shared_ptr<OnlineStateRepository> m_online;
    TaskSet m_tasks;
    Subscription m_subscription;
};

} // namespace

void startNetworkPathServices(ServiceLocator &locator)
{
    const auto path = locator.get<RecorderNetworkPath>();
    const auto online = locator.get<OnlineStateRepository>();
    locator.registerSingleton(std::make_shared<RecorderPathOnlineRefresh>(*path, online));
    const auto centre = locator.get<AppNoticeCenter>();
    const auto notifications = locator.get<NotificationService>();
    const auto auth = locator.get<AuthStateRepository>();
    auto advisor = std::make_shared<NetworkCoexistenceAdvisor>(
        networkDeadEnds(path->watchState(), online->watch(), auth->watchUserId()), centre,
        notifications);
    advisor->start();
    locator.registerSingleton(std::move(advisor));
}

void registerOnlineState(ServiceLocator &locator)
{
    locator.registerLazySingleton<OnlineStateRepository>(
        [&locator]() -> std::shared_ptr<OnlineStateRepository> {
            OnlineStateInputs inputs;
            inputs.boxStatus = locator.get<WatchBoxDiscoveryStatusUseCase>()->call();
            inputs.serverStatus = locator.get<ServerRepo>()->watchConnectionStatus();
            inputs.connectivity = locator.get<WatchConnectivityStatusUseCase>()->call();
            // The services themselves are captured: the repository may outlive a test's locator.
            inputs.reconnectBox = [box = locator.get<ReconnectBoxUseCase>()] {
                return reconnectBox(box);
            };
            inputs.reconnectServer = [server = locator.get<ReconnectServerUseCase>()] {
                return reconnectServer(server);
            };
            return std::make_shared<OnlineStateRepositoryImpl>(std::move(inputs));
        });
}

void registerBoxDiscovery(ServiceLocator &locator)
{
    // A test may put its own platform source first.
    locator.registerLazySingleton<ConnectivitySource>([]() -> std::shared_ptr<ConnectivitySource> {
        return std::make_shared<PlatformConnectivitySource>();
    });
    locator.registerLazySingleton<WatchConnectivityStatusUseCase>(
        [&locator]() -> std::shared_ptr<WatchConnectivityStatusUseCase> {
            return std::make_shared<ConnectivityRepoImpl>(locator.get<ConnectivitySource>(),
                                                          qtTimerSource());
        });
    locator.registerLazySingleton<NetworkFingerprintWatcher>(
        [] { return std::make_shared<NetworkFingerprintWatcher>(qtTimerSource()); });
    locator.registerSingleton(std::make_shared<GuestBoxRegistry>());
    // No platform of this build routes the box's traffic itself: the WebSocket goes to the box
    // URL's host, and the path's state never changes.
    locator.registerLazySingleton<RecorderNetworkPath>(
        []() -> std::shared_ptr<RecorderNetworkPath> {
            return std::make_shared<NoopRecorderNetworkPath>();
        });
    // One expectation for discovery, the App and the box administration, under both types.
    auto expected = std::make_shared<ExpectedBoxDisconnect>(qtTimerSource());
    locator.registerSingleton(expected);
    locator.registerSingleton(std::static_pointer_cast<ExpectedBoxDisconnectNotifier>(expected));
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
    // A box on this machine (the demo world's) is announced to the browser, and every search
    // that would leave the machine is off: nothing is sent to a real interface.
    const auto config = locator.get<AppConfig>();
    if (config->loopbackBox) {
        const auto service = AnnouncedDnsSdDiscovery::service(
            "Zavro Box", {config->loopbackBox->host}, config->loopbackBox->port);
        locator.registerLazySingleton<BonjourScanner>([service] {
            return std::make_shared<DnsSdRecorderScanner>(
                AnnouncedDnsSdDiscovery::factory({service}), qtTimerSource());
        });
        locator.registerSingleton(std::make_shared<RecorderDiscoveryReach>(
            RecorderDiscoveryReach{false, false, false, false}));
    } else {
        locator.registerLazySingleton<BonjourScanner>([] {
            return std::make_shared<DnsSdRecorderScanner>(
                [](const std::string &type) {
                    return std::make_unique<PlatformDnsSdDiscovery>(type);
                },
                qtTimerSource());
        });
        // Every search of the real network.
        locator.registerLazySingleton<RecorderDiscoveryReach>(
            [] { return std::make_shared<RecorderDiscoveryReach>(); });
    }
    locator.registerLazySingleton<RecorderDiscovery>([&locator] {
        const auto tokens = locator.get<RecorderAdminTokenStore>();
        const auto lastUrl = locator.get<RecorderLastUrlStore>();
        const auto auth = locator.get<AuthStateRepository>();
        RecorderDiscoveryOptions options;
        options.serviceScanner = locator.get<BonjourScanner>();
        options.guestBoxes = locator.get<GuestBoxRegistry>();
        options.expectedDisconnect = locator.get<ExpectedBoxDisconnectNotifier>();
        options.compatibility = std::make_shared<SessionRecorderCompatibilityPolicy>(
            minimumRecorderProtocol,
            [auth]() -> std::optional<ServerAuthSession> {
                const auto state = auth->current();
                return state ? std::optional(state->session) : std::nullopt;
            },
            [tokens](const std::string &recorderId) { return tokens->hasKnownToken(recorderId); });
        options.loadPersistedUrl = [lastUrl] { return lastUrl->read(); };
        options.persistUrl = [lastUrl](std::string url) { return lastUrl->write(std::move(url)); };
        options.clearPersistedUrl = [lastUrl] { return lastUrl->clear(); };
        options.mdnsTransports = [] { return std::make_unique<UdpMdnsTransport>(); };
        // Every change the operating system reports (a joined Wi-Fi, a cable plugged in) starts
        // a round at once instead of at the next tick of the loop.
        options.connectivityTriggers =
            map(locator.get<ConnectivitySource>()->changes(),
                [](const std::vector<ConnectionKind> &) { return std::monostate{}; });
        const auto reach = locator.get<RecorderDiscoveryReach>();
        if (!reach->hostName)
            options.lanHostName.clear();
        if (!reach->gateways)
            options.gatewayUrls.clear();
        if (!reach->rawMdns)
            options.mdnsTransports = {};
        options.sweepsSubnetForAlternatives = reach->subnetSweep;
        return RecorderDiscovery::create(std::move(options));
    });
    // The box link follows the rounds of this one discovery; a test puts scripted rounds first,
    // so that no test probes a real network for a box.
    locator.registerLazySingleton<BoxDiscoverySource>(
        [&locator]() -> std::shared_ptr<BoxDiscoverySource> {
            return locator.get<RecorderDiscovery>();
        });
}

void registerBoxLink(ServiceLocator &locator)
{
    boxAnchorOf(locator);
    // The link's sockets, timers and subscriptions end with the locator. The closing runs on
    // by itself and keeps the repository alive until its connection has gone.
    locator.registerLazySingleton<BoxRepoImpl>([&locator] { return makeBoxRepo(locator); },
                                               [](BoxRepoImpl &repo) {
                                                   TaskSet closing;
                                                   closing.start(repo.close());
                                               });
    locator.registerLazySingleton<BoxRepo>(
        [&locator]() -> std::shared_ptr<BoxRepo> { return locator.get<BoxRepoImpl>(); });
    // Voice signalling rides on the link's active connection.
    injectVoiceTransport(locator);
    registerBoxUseCase<ReestablishBoxConnectionUseCase, BoxReestablishConnection>(locator);
    registerBoxUseCase<ConnectToRecorderUseCase, BoxConnectToRecorder>(locator);
    registerBoxUseCase<DisconnectAdminUseCase, BoxDisconnectAdmin>(locator);
    registerBoxUseCase<ReconnectBoxUseCase, BoxReconnect>(locator);
    registerBoxUseCase<WatchBoxConnectionStatusUseCase, BoxWatchConnectionStatus>(locator);
    registerBoxUseCase<WatchBoxDiscoveryStatusUseCase, BoxWatchDiscoveryStatus>(locator);
    registerBoxUseCase<GetBoxInfoUseCase, BoxGetInfo>(locator);
    registerBoxUseCase<StartRecorderUpdateUseCase, BoxStartRecorderUpdate>(locator);
    registerBoxUseCase<WatchBoxCamerasUseCase, BoxWatchCameras>(locator);
    registerBoxUseCase<WatchBoxRecordingsUseCase, BoxWatchRecordings>(locator);
    registerBoxUseCase<StartRecordingUseCase, BoxStartRecording>(locator);
    registerBoxUseCase<StopRecordingUseCase, BoxStopRecording>(locator);
    registerBoxUseCase<ForgetBoxRecordingUseCase, BoxForgetRecording>(locator);
    locator.registerLazySingleton<GuestBoxResolver>(
        [&locator]() -> std::shared_ptr<GuestBoxResolver> {
            return std::make_shared<GuestBoxResolverImpl>(locator.get<BaseGlobals>());
        });
}

QCoro::Task<> initBox(ServiceLocator &locator)
{
    registerBoxDiscovery(locator);
    registerBoxLink(locator);
    registerOnlineState(locator);
    // Both memories are read before the first rating: a box pinned or administered in an earlier
    // run must not look foreign. A secure store that cannot be read leaves them empty for this
    // run, which only withholds the account's token from the box.
    auto trusted = co_await locator.get<TrustedRecorderStore>()->load();
    if (!trusted)
        boxRegistrationLogger().warning("The trusted boxes could not be read", trusted.failure());
    auto tokens = co_await locator.get<RecorderAdminTokenStore>()->load();
    if (!tokens)
        boxRegistrationLogger().warning("The boxes' admin tokens could not be read",
                                        tokens.failure());
}

} // namespace zavro
