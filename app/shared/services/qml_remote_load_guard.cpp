#include "app/shared/services/qml_remote_load_guard.h"

#include "core/config/app_config.h"
#include "core/log/zavro_logger.h"
#include "data/services/http_headers.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <set>
#include <string>

namespace zavro {

namespace {

// A picture is small; a server that goes quiet for this long has failed.
constexpr auto pictureTransferTimeout = std::chrono::seconds{20};

const ZavroLogger &guardLog()
{
    static const ZavroLogger log("QmlRemoteLoadGuard");
    return log;
}

/// The origin of an http or https address with a host; empty for anything else.
std::string webOriginOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return {};
    return originOf(url);
}

} // namespace

struct QmlRemoteLoadGuard::Origins
{
    mutable QMutex mutex;
    std::set<std::string> allowed;
    /// Each refused origin is logged once: a list of hostile titles would flood the log.
    QSet<QString> reported;

    bool allows(const QUrl &url) const
    {
        const std::string origin = webOriginOf(url);
        if (origin.empty() || !url.userInfo().isEmpty())
            return false;
        QMutexLocker lock(&mutex);
        return allowed.contains(origin);
    }

    /// Called on the loader thread that asked; the log takes records on the main thread.
    void noteRefused(const QUrl &url)
    {
        QString shown = url.scheme().left(16) + QLatin1String("://") + url.host().left(80);
        {
            QMutexLocker lock(&mutex);
            if (reported.contains(shown) || reported.size() >= 64)
                return;
            reported.insert(shown);
        }
        if (auto *app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [shown] {
                    guardLog().info("a view's load from " + shown.toStdString() + " was refused");
                },
                Qt::QueuedConnection);
        }
    }
};

namespace {

/// The answer to a load that is not sent: finished at once with "access denied", no bytes.
class RefusedRemoteLoad final : public QNetworkReply
{
public:
    RefusedRemoteLoad(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                      QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setError(ContentAccessDenied, QStringLiteral("This address is not loaded by the App"));
        setFinished(true);
        // The caller connects to the reply once it has it: the signals come on the next turn.
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT errorOccurred(ContentAccessDenied);
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }

    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

/// The access manager of one loader thread of the engine: it sends only what the guard allows.
class GuardedRemoteLoads final : public QNetworkAccessManager
{
public:
    GuardedRemoteLoads(std::shared_ptr<QmlRemoteLoadGuard::Origins> origins, QObject *parent)
        : QNetworkAccessManager(parent), m_origins(std::move(origins))
    {}

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        const bool reading = operation == GetOperation || operation == HeadOperation;
        if (!reading || !m_origins->allows(request.url())) {
            m_origins->noteRefused(request.url());
            return new RefusedRemoteLoad(operation, request, this);
        }
        QNetworkRequest bounded(request);
        // A redirect is followed only to an allowed origin.
        bounded.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        // Nothing a view loads is remembered or sent back with a later load.
        bounded.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        bounded.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        bounded.setAttribute(QNetworkRequest::AuthenticationReuseAttribute,
                             QNetworkRequest::Manual);
        bounded.setTransferTimeout(
            static_cast<int>(std::chrono::milliseconds(pictureTransferTimeout).count()));
        QNetworkReply *reply =
            QNetworkAccessManager::createRequest(operation, bounded, outgoingData);
        const QPointer<QNetworkReply> guarded(reply);
        const auto origins = m_origins;
        connect(reply, &QNetworkReply::redirected, reply, [guarded, origins](const QUrl &target) {
            if (!guarded)
                return;
            const QUrl next = guarded->url().resolved(target);
            if (origins->allows(next)) {
                Q_EMIT guarded->redirectAllowed();
            } else {
                origins->noteRefused(next);
                guarded->abort();
            }
        });
        return reply;
    }

private:
    std::shared_ptr<QmlRemoteLoadGuard::Origins> m_origins;
};

} // namespace

QmlRemoteLoadGuard::QmlRemoteLoadGuard() : m_origins(std::make_shared<Origins>()) {}

QmlRemoteLoadGuard::~QmlRemoteLoadGuard() = default;

void QmlRemoteLoadGuard::install(QQmlEngine &engine)
{
    engine.setNetworkAccessManagerFactory(this);
}

QmlRemoteLoadGuard *QmlRemoteLoadGuard::of(QQmlEngine &engine)
{
    return dynamic_cast<QmlRemoteLoadGuard *>(engine.networkAccessManagerFactory());
}

void QmlRemoteLoadGuard::allowOrigins(const std::vector<QUrl> &origins)
{
    QMutexLocker lock(&m_origins->mutex);
    for (const auto &url : origins) {
        if (auto origin = webOriginOf(url); !origin.empty())
            m_origins->allowed.insert(std::move(origin));
    }
}

bool QmlRemoteLoadGuard::allows(const QUrl &url) const
{
    return m_origins->allows(url);
}

QNetworkAccessManager *QmlRemoteLoadGuard::create(QObject *parent)
{
    return new GuardedRemoteLoads(m_origins, parent);
}

std::vector<QUrl> cloudPictureOrigins(const AppConfig &config)
{
    return {QUrl(QString::fromStdString(config.apiBaseUrl)),
            QUrl(QString::fromStdString(config.objectStorageBaseUrl))};
}

} // namespace zavro
