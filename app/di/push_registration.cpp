/*
 * Connects the signed-in App to the push server and registers this device with the cloud.
 * `registerPushChannels` must come before `startPushAndDeviceServices`, which looks the channel
 * factory up at once and opens no sync channel without it. The organisation and entity subscribers
 * start immediately, while the session subscriber is created at its first lookup. All three get
 * their listeners from the same `SyncPushListeners`, and a reopened session channel leads to
 * `catchUpWith`.
 */
#include "app/di/push_registration.h"

#include "app/di/box_registration.h"
#include "app/shared/services/sport_engine_projector_runner.h"
#include "core/config/app_config.h"
#include "core/config/loopback_host.h"
#include "core/identity/node_id_service.h"
#include "core/locator/service_locator.h"
#include "data/repositories/server/device_registration_coordinator.h"
#include "data/repositories/server/device_registration_repo.h"
#include "data/services/push/session_sync_channel_subscriber.h"
#include "data/services/push/sync_channel_subscribers.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/sync/dizuvorare_session_confirmation_notifier.h"
#include "domain/features/sync/sync_manager.h"

#include <QUrl>

namespace zavro {

namespace {

/// A session channel that is open again catches up with one sync round, and the session's
/// sport engine pulls the cloud's state again.
QCoro::Task<> catchUpWith(std::weak_ptr<SyncManager> manager,
                          std::shared_ptr<SportEngineProjectorRunner> runner, std::string sessionId)
{
    // The weak pointer keeps a pending catch-up from prolonging the sync manager's life between
    // calls; once it is gone the round is skipped. The lock holds it for the whole round, and the
    // projector's refresh starts only after that round has ended, so an exception from the round
    // leaves the refresh out.
    if (const auto engine = manager.lock())
        co_await engine->syncNow();
    if (runner) {
        auto refreshing = runner->refreshServerState(std::move(sessionId));
        co_await std::move(refreshing);
    }
}

void startDeviceRegistration(ServiceLocator &locator)
{
    const auto devices = locator.getIfRegistered<DeviceRegistrationRepo>();
    const auto identity = locator.getIfRegistered<NodeIdService>();
    const auto auth = locator.getIfRegistered<AuthStateRepository>();
    const auto online = locator.getIfRegistered<OnlineStateRepository>();
    // All four are needed: with one missing, no coordinator is created or registered, and the
    // subscribers are still tried afterwards.
    if (!devices || !identity || !auth || !online)
        return;
    // The install secret and node id are read once, here; the coordinator works with these values
    // from then on.
    auto coordinator = std::make_shared<DeviceRegistrationCoordinator>(
        auth, identity->installSecret(), identity->nodeId(), online,
        [devices](std::string secret, std::string name, std::string nodeId) {
            return devices->registerDevice(std::move(secret), std::move(name), std::move(nodeId));
        });
    coordinator->start();
    locator.registerSingleton(std::move(coordinator));
}

void startSyncChannelSubscribers(ServiceLocator &locator)
{
    const auto factory = locator.getIfRegistered<ReverbPushChannelFactory>();
    const auto listeners = locator.getIfRegistered<SyncPushListeners>();
    const auto auth = locator.getIfRegistered<AuthStateRepository>();
    const auto online = locator.getIfRegistered<OnlineStateRepository>();
    // Leaving here also skips the lazy registration further down, so
    // `SessionSyncChannelSubscriber` cannot be looked up either.
    if (!factory || !listeners || !auth || !online)
        return;
    // One builder serves both the organisation and the entity subscriber; its copy of `listeners`
    // keeps that object alive as long as a subscriber holds the builder.
    const SyncPushListenerFactory build = [listeners](std::shared_ptr<ReverbPushChannel> channel,
                                                      SyncPushTarget target) {
        return listeners->forSyncChannel(std::move(channel), std::move(target));
    };
    auto orgs = std::make_shared<OrgSyncChannelSubscriber>(auth, factory, online, build);
    orgs->start();
    locator.registerSingleton(std::move(orgs));
    auto entities = std::make_shared<EntitySyncChannelSubscriber>(auth, factory, online, build);
    entities->start();
    locator.registerSingleton(std::move(entities));

    locator.registerLazySingleton<SessionSyncChannelSubscriber>([&locator, factory, listeners] {
        // A session the cloud confirms retries its refused channel at once; a channel that is
        // open again catches up with one sync round.
        std::optional<Stream<std::string>> confirmed;
        // Without a notifier the optional stays empty, and the subscriber is built with no stream
        // of confirmed sessions.
        if (const auto notifier = locator.getIfRegistered<DizuvorareSessionConfirmationNotifier>())
            confirmed = notifier->confirmedSessionIds();
        // Looked up once, when the subscriber is created: a `SyncManager` registered later is
        // missed and catch-ups then skip the sync round. The projector runner is looked up at each
        // catch-up instead, so it may be registered later.
        std::weak_ptr<SyncManager> manager = locator.getIfRegistered<SyncManager>();
        return std::make_shared<SessionSyncChannelSubscriber>(
            factory,
            [listeners](std::shared_ptr<ReverbPushChannel> channel, std::string sessionId) {
                return listeners->forSessionChannel(std::move(channel), std::move(sessionId));
            },
            std::move(confirmed),
            [&locator, manager](std::string sessionId) {
                return catchUpWith(manager, locator.getIfRegistered<SportEngineProjectorRunner>(),
                                   std::move(sessionId));
            });
    });
}

} // namespace

PushChannelConfig pushChannelConfigOf(const AppConfig &config)
{
    const QUrl api(QString::fromStdString(config.apiBaseUrl));
    const bool http = api.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0;
    PushChannelConfig channel;
    channel.host = api.host().toStdString();
    // Plain http on a loopback host with port 8000 gives 8000 and `ws`; https without a port gives
    // 443 and `wss`. The default follows the API's scheme, not the socket's.
    channel.port = api.port(http ? 80 : 443);
    // A local test server speaks plain http, and its push server as plain ws beside it; anywhere
    // else the socket is encrypted, whatever the address says.
    channel.scheme = http && isLoopbackHost(api.host()) ? "ws" : "wss";
    channel.authEndpoint = config.reverbAuthEndpoint();
    channel.appKey = config.pushAppId;
    return channel;
}

void registerPushChannels(ServiceLocator &locator)
{
    const auto config = locator.getIfRegistered<AppConfig>();
    if (!config)
        return;
    // The lambda shares ownership of the configuration. `ServerRepo` is fetched with `get` when
    // the factory is first looked up, so it must be registered by then, not yet at this call.
    locator.registerLazySingleton<ReverbPushChannelFactory>([&locator, config] {
        auto channel = pushChannelConfigOf(*config);
        channel.tokenProvider = ReverbPushChannelFactory::tokenFrom(locator.get<ServerRepo>());
        return std::make_shared<ReverbPushChannelFactory>(std::move(channel));
    });
}

void startPushAndDeviceServices(ServiceLocator &locator)
{
    startDeviceRegistration(locator);
    startSyncChannelSubscribers(locator);
    startNetworkPathServices(locator);
}

} // namespace zavro
