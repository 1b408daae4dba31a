#include "app/di/media_registration.h"

#include "app/di/shared_ownership.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/media_server_playback_gateway_impl.h"
#include "data/services/media_server/playback_account_boundary.h"
#include "data/services/media_server/playback_credential_registry.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/settings/feature_availability_service.h"

#include <QString>
#include <QUrl>

namespace zavro {

namespace {

/// A signed URL of a video's cloud copy (for playback or download), or none when there is no
/// account repository, the cloud gave none or no usable URL. The repository is looked up at each
/// call: the registry comes up with the media server, before the account is started.
QCoro::Task<std::optional<std::string>> cloudGrant(ServiceLocator *locator, bool download,
                                                   std::string videoId)
{
    const auto server = locator->getIfRegistered<ServerRepo>();
    if (!server)
        co_return std::nullopt;
    auto asking = download ? server->getVideoDownloadUrl(std::move(videoId))
                           : server->getVideoPlaybackUrl(std::move(videoId));
    const auto url = co_await std::move(asking);
    if (!url)
        co_return std::nullopt;
    const QUrl parsed(QString::fromStdString(*url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        co_return std::nullopt;
    co_return *url;
}

/// The playback epoch lives in the one account-local state store, the one the account session
/// repository keeps its owner and parked-account markers in.
PlaybackEpochStore playbackEpochStore(ServiceLocator &locator)
{
    auto store = locator.get<AccountLocalStateStore>();
    return PlaybackEpochStore{
        [store] { return store->readPlaybackAccountEpoch(); },
        [store] { return store->incrementPlaybackAccountEpoch(); },
    };
}

/// The media server's account quiesce; a test's media server (not a `MediaServerImpl`) holds no
/// account state, but the registries still forget the old account's credentials and grants.
QCoro::Task<> quiesceMediaServer(ServiceLocator *locator)
{
    const auto media = locator->getIfRegistered<MediaServer>();
    if (auto *server = dynamic_cast<MediaServerImpl *>(media.get())) {
        co_await server->quiescePlayback();
        co_return;
    }
    locator->get<PlaybackCredentialRegistry>()->clear();
    locator->get<CloudGrantRegistry>()->authTokenRotated();
}

} // namespace

void registerMediaServer(ServiceLocator &locator)
{
    locator.registerLazySingleton<PlaybackHandleRegistry>(
        [] { return std::make_shared<PlaybackHandleRegistry>(); });
    locator.registerLazySingleton<PlaybackCredentialRegistry>(
        [] { return std::make_shared<PlaybackCredentialRegistry>(); });
    locator.registerLazySingleton<CloudGrantRegistry>([&locator] {
        CloudGrantRegistry::Loader download = [locator = &locator](std::string videoId) {
            return cloudGrant(locator, true, std::move(videoId));
        };
        CloudGrantRegistry::Loader playback = [locator = &locator](std::string videoId) {
            return cloudGrant(locator, false, std::move(videoId));
        };
        return std::make_shared<CloudGrantRegistry>(std::move(download), std::move(playback));
    });
    locator.registerLazySingleton<PlaybackAccountBoundary>([&locator] {
        auto handles = locator.get<PlaybackHandleRegistry>();
        std::function<QCoro::Task<>()> quiesce = [locator = &locator] {
            return quiesceMediaServer(locator);
        };
        return keepingAlive(
            new PlaybackAccountBoundary(playbackEpochStore(locator), *handles, std::move(quiesce)),
            handles);
    });
    locator.registerLazySingleton<PlaybackArchitectureSelector>([&locator] {
        return std::make_shared<PlaybackArchitectureSelector>(
            locator.getIfRegistered<FeatureAvailabilityService>());
    });
    // `PlaybackGateway` names the same interface, so this one registration answers both.
    locator.registerLazySingleton<MediaServerPlaybackGateway>(
        [&locator]() -> std::shared_ptr<MediaServerPlaybackGateway> {
            auto handles = locator.get<PlaybackHandleRegistry>();
            auto server = locator.get<MediaServerImpl>();
            return keepingAlive<MediaServerPlaybackGateway>(
                new MediaServerPlaybackGatewayImpl(*handles, *server), handles, server);
        });
    locator.registerLazySingletonAs<MediaServer, MediaServerImpl>([&locator] {
        auto handles = locator.get<PlaybackHandleRegistry>();
        auto credentials = locator.get<PlaybackCredentialRegistry>();
        auto grants = locator.get<CloudGrantRegistry>();
        auto online = locator.getIfRegistered<OnlineStateRepository>();
        MediaServerOptions options;
        options.cacheRoot = locator.get<SourceGlobals>()->mediaDownloadDir();
        if (const auto ports = locator.getIfRegistered<MediaServerPortRange>()) {
            options.basePort = ports->first;
            options.portAttempts = ports->count;
        }
        auto *server = new MediaServerImpl(options, *handles, *credentials, *grants, online.get());
        return keepingAlive(server, handles, credentials, grants, online);
    });
}

} // namespace zavro
