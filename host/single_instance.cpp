#include "host/single_instance.h"

#include "app/shared/services/deep_link_service.h"
#include "core/log/zavro_logger.h"
#include "core/result/failure.h"

#include <QCoro/QCoroLocalSocket>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace zavro {

namespace {

using namespace std::chrono_literals;

constexpr const char *activateRequest = "activate\n";
// "link <url>\n": the start was asked to open a link; the running instance opens it instead.
constexpr const char *linkRequestPrefix = "link ";
// A request is one line of at most a link's length; anything longer is not ours and is dropped.
constexpr qint64 maxRequestBytes = 2048;
// The running instance may hold the lock a moment before it listens; a later start tries this
// often, this far apart, before it gives up.
constexpr int connectAttempts = 20;
constexpr auto connectTimeout = 250ms;
constexpr auto attemptPause = 100ms;

const ZavroLogger &logger()
{
    static const ZavroLogger log("SingleInstance");
    return log;
}

QCoro::Task<bool> forwardActivation(QString socketPath, QByteArray request)
{
    for (int attempt = 0; attempt < connectAttempts; ++attempt) {
        QLocalSocket socket;
        if (co_await qCoro(socket).connectToServer(socketPath, QIODevice::ReadWrite,
                                                   connectTimeout)) {
            socket.write(request);
            const bool written =
                (co_await qCoro(socket).waitForBytesWritten(connectTimeout)).has_value();
            socket.disconnectFromServer();
            co_return written;
        }
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(attemptPause);
        co_await pause;
    }
    co_return false;
}

} // namespace

QString SingleInstance::lockPath(const std::string &profileDirectory)
{
    return QDir(QString::fromStdString(profileDirectory)).filePath(QStringLiteral("zavro.lock"));
}

QString SingleInstance::socketPath(const std::string &profileDirectory)
{
    return QDir(QString::fromStdString(profileDirectory))
        .filePath(QStringLiteral("zavro.instance"));
}

SingleInstance::SingleInstance(std::unique_ptr<QLockFile> lock,
                               std::unique_ptr<QLocalServer> server)
    : m_lock(std::move(lock)), m_server(std::move(server))
{
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance()
{
    m_server->close();
}

QCoro::Task<Result<std::unique_ptr<SingleInstance>>>
SingleInstance::claim(std::string profileDirectory, std::optional<QUrl> link)
{
    auto lock = std::make_unique<QLockFile>(lockPath(profileDirectory));
    // Only a lock whose process is gone is stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            co_return Failure::permissionDenied("the profile cannot be locked: " +
                                                lockPath(profileDirectory).toStdString());
        QByteArray request(activateRequest);
        if (link)
            request = linkRequestPrefix + link->toEncoded() + '\n';
        if (request.size() > maxRequestBytes)
            request = activateRequest; // too long to be one of ours: the window still comes
        if (co_await forwardActivation(socketPath(profileDirectory), request))
            co_return std::unique_ptr<SingleInstance>{};
        co_return Failure::notAvailable("running instance",
                                        "Zavro runs on this profile already but does not answer");
    }
    // The lock is ours: a socket left behind by an instance that crashed goes.
    const auto path = socketPath(profileDirectory);
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        // Without the socket a later start cannot reach this one, but the lock still keeps it
        // out of the profile.
        logger().warning("The instance socket cannot listen: " +
                         server->errorString().toStdString());
    }
    co_return std::unique_ptr<SingleInstance>(
        new SingleInstance(std::move(lock), std::move(server)));
}

void SingleInstance::answer()
{
    while (auto *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > maxRequestBytes) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const auto line = socket->readLine(maxRequestBytes);
            socket->disconnectFromServer();
            if (line == activateRequest) {
                Q_EMIT activationRequested();
            } else if (line.startsWith(linkRequestPrefix) && line.endsWith('\n')) {
                // Whatever a local peer sends is checked like any link: only ours are opened.
                const auto text = QString::fromUtf8(line.mid(5, line.size() - 6));
                Q_EMIT activationRequested();
                if (const auto forwarded = appLinkFromArgument(text))
                    Q_EMIT linkReceived(*forwarded);
            }
        });
    }
}

SingleInstanceLinkSource::SingleInstanceLinkSource(std::optional<QUrl> initial,
                                                   SingleInstance *instance)
    : m_initial(std::move(initial))
{
    if (!instance)
        return;
    // Links forwarded while the App still starts wait until it listens.
    QObject::connect(instance, &SingleInstance::linkReceived, &m_context, [this](const QUrl &link) {
        if (m_listening)
            m_links.add(link);
        else
            m_pending.push_back(link);
    });
}

SingleInstanceLinkSource::~SingleInstanceLinkSource() = default;

QCoro::Task<std::optional<QUrl>> SingleInstanceLinkSource::initialLink()
{
    std::optional<QUrl> link = m_initial;
    co_return link;
}

Stream<QUrl> SingleInstanceLinkSource::links()
{
    if (!m_listening) {
        m_listening = true;
        // The caller listens right after this returns; the waiting links follow on the next turn.
        QTimer::singleShot(0, &m_context, [this] {
            for (const auto &link : std::exchange(m_pending, {}))
                m_links.add(link);
        });
    }
    return m_links.stream();
}

std::optional<QUrl> linkArgument(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (const auto link = appLinkFromArgument(arguments[i]))
            return link;
    }
    return std::nullopt;
}

} // namespace zavro

#include "moc_single_instance.cpp"
