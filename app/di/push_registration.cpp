#include "app/di/push_registration.h"

#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "data/services/push/sync_channel_subscribers.h"
#include "domain/features/account/server_repo.h"

#include <QUrl>

namespace zavro {

void registerPushChannels(ServiceLocator &locator)
{
    const auto config = locator.getIfRegistered<AppConfig>();
    if (!config)
        return;
    locator.registerLazySingleton<ReverbPushChannelFactory>([&locator, config] {
        const QUrl api(QString::fromStdString(config->apiBaseUrl));
        PushChannelConfig channel;
        channel.host = api.host().toStdString();
        channel.port = api.port(api.scheme() == QStringLiteral("http") ? 80 : 443);
        channel.authEndpoint = config->reverbAuthEndpoint();
        channel.appKey = config->pushAppId;
        channel.tokenProvider = ReverbPushChannelFactory::tokenFrom(locator.get<ServerRepo>());
        return std::make_shared<ReverbPushChannelFactory>(std::move(channel));
    });
}

} // namespace zavro
