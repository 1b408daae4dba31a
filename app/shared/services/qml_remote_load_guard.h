#pragma once

#include <QtQml/qqmlnetworkaccessmanagerfactory.h>

#include <memory>
#include <vector>

class QNetworkAccessManager;
class QObject;
class QQmlEngine;
class QUrl;

namespace zavro {

struct AppConfig;

/// What the QML of one engine may fetch from the network: GET and HEAD to the origins it was told
/// (the App's cloud, whose pictures the views show), nothing else. Any other load a view would
/// make (markup in a text, a picture whose address a peer chose, a redirect elsewhere) ends at
/// once as refused, before anything is sent. Its owner installs it on an engine before the engine
/// loads anything and keeps it until the engine has gone; the engine's loader threads ask it, the
/// origins are set from the main thread.
class QmlRemoteLoadGuard final : public QQmlNetworkAccessManagerFactory
{
public:
    QmlRemoteLoadGuard();
    ~QmlRemoteLoadGuard() override;
    QmlRemoteLoadGuard(const QmlRemoteLoadGuard &) = delete;
    QmlRemoteLoadGuard &operator=(const QmlRemoteLoadGuard &) = delete;

    /// Makes this guard the network access factory of `engine`.
    void install(QQmlEngine &engine);
    /// The guard installed on `engine`, or null.
    static QmlRemoteLoadGuard *of(QQmlEngine &engine);

    /// Lets loads reach these origins (scheme, host and port of each URL) from now on; the ones
    /// allowed before stay. A URL that is not http or https with a host adds nothing.
    void allowOrigins(const std::vector<QUrl> &origins);
    /// Whether a GET of `url` may go out.
    bool allows(const QUrl &url) const;

    QNetworkAccessManager *create(QObject *parent) override;

    struct Origins;

private:
    std::shared_ptr<Origins> m_origins;
};

/// The origins whose pictures the App's views show: the cloud's API and its object storage.
std::vector<QUrl> cloudPictureOrigins(const AppConfig &config);

} // namespace zavro
