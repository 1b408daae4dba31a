#include "host/single_instance.h"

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
// A request is one short line; anything longer is not ours and is dropped.
constexpr qint64 maxRequestBytes = 64;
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

QCoro::Task<bool> forwardActivation(QString socketPath)
{
    for (int attempt = 0; attempt < connectAttempts; ++attempt) {
        QLocalSocket socket;
        if (co_await qCoro(socket).connectToServer(socketPath, QIODevice::ReadWrite,
                                                   connectTimeout)) {
            socket.write(activateRequest);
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
SingleInstance::claim(std::string profileDirectory)
{
    auto lock = std::make_unique<QLockFile>(lockPath(profileDirectory));
    // Only a lock whose process is gone is stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            co_return Failure::permissionDenied("the profile cannot be locked: " +
                                                lockPath(profileDirectory).toStdString());
        if (co_await forwardActivation(socketPath(profileDirectory)))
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
            if (line == activateRequest)
                Q_EMIT activationRequested();
        });
    }
}

} // namespace zavro

#include "moc_single_instance.cpp"
