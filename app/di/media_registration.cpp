#include "app/di/media_registration.h"

#include "app/di/shared_ownership.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/playback_credential_registry.h"
#include "data/services/media_server/playback_handle_registry.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/online/online_state_repository.h"

#include <QString>
#include <QUrl>

namespace zavro {

namespace {

/// The signed playback URL of a video, or none when the cloud gave none or no usable URL.
QCoro::Task<std::optional<std::string>> playbackGrant(std::shared_ptr<ServerRepo> server,
                                                      std::string videoId)
{
    const auto url = co_await server->getVideoPlaybackUrl(std::move(videoId));
    if (!url)
        co_return std::nullopt;
    const QUrl parsed(QString::fromStdString(*url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        co_return std::nullopt;
    co_return *url;
}

} // namespace

void registerMediaServer(ServiceLocator &locator)
{
    locator.registerLazySingleton<PlaybackHandleRegistry>(
        [] { return std::make_shared<PlaybackHandleRegistry>(); });
    locator.registerLazySingleton<PlaybackCredentialRegistry>(
        [] { return std::make_shared<PlaybackCredentialRegistry>(); });
    locator.registerLazySingleton<CloudGrantRegistry>([&locator] {
        CloudGrantRegistry::Loader playback;
        if (auto server = locator.getIfRegistered<ServerRepo>()) {
            playback = [server](std::string videoId) {
                return playbackGrant(server, std::move(videoId));
            };
        }
        // The cloud API client offers no download URL yet: download grants answer none and the
        // downloads fetch their own URLs.
        return std::make_shared<CloudGrantRegistry>(CloudGrantRegistry::Loader{},
                                                    std::move(playback));
    });
    if (locator.isRegistered<MediaServer>())
        return;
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
        return keepingAlive(
            new MediaServerImpl(options, *handles, *credentials, *grants, online.get()), handles,
            credentials, grants, online);
    });
}

} // namespace zavro
