#include "host/single_instance.h"

#include "app/shared/services/deep_link_service.h"
#include "core/log/zavro_logger.h"
#include "core/result/failure.h"

#include <QCoro/QCoroLocalSocket>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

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

// An owner takes the native lock on its lock file right after creating it, and an owner that ends
// lets go of the native lock just before it removes the file: a lock that nobody holds this much
// later, and that is still the same file, is no running process's.
constexpr auto stalePause = 200ms;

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

struct FdCloser
{
    int fd;
    ~FdCloser() { ::close(fd); }
};

bool isRegularFile(int fd)
{
    struct stat status
    {
    };
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

/// True when `path` still names the file open as `fd`.
bool namesSameFile(const QByteArray &path, int fd)
{
    struct stat named
    {
    };
    struct stat held
    {
    };
    return ::stat(path.constData(), &named) == 0 && ::fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

/// True when some open file, in this process or another, holds the native lock on the file of
/// `fd`, or when the file system cannot tell.
bool heldByAnyone(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return true;
    ::flock(fd, LOCK_UN);
    return false;
}

/// True for the errors of a folder that takes no file: permissions, or a read-only disk.
bool isFolderRefusal(const std::error_code &error)
{
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
           error == std::errc::read_only_file_system;
}

/// Removes a lock file that no running process holds. Every running owner holds a native lock
/// on its lock file from right after creating it until it ends, whatever host name and process id
/// the file records. QLockFile judges a lock only by its process id, and only when it was written
/// under this machine's host name, so a lock of another host name (a renamed machine, a profile
/// copied over or shared), one without an owner's line (a crash before the first write) and any
/// lock in a folder that refuses QLockFile's own removal would otherwise keep every later start
/// out. Two starts never remove each other's fresh lock: the removal holds the ".rmlock" guard
/// that QLockFile's own stale removal takes, and the path must still name the file it judged.
/// True when the path is free to be tried again; false when the lock stays (a running owner, or a
/// file system without native locks); `permissionDenied` when nobody holds the lock but the
/// profile folder refuses its removal.
QCoro::Task<Result<bool>> removeStaleLock(QString path)
{
    const QByteArray native = QFile::encodeName(path);
    const std::string shownPath = path.toStdString();
    // Never blocks, not even on a pipe that took the lock's place after it was checked. It is
    // opened for writing where it can be (it is never written): a network file system takes an
    // exclusive native lock to its server only on a file open for writing.
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(native.constData(), O_RDWR | flags);
    if (fd < 0 && isFolderRefusal(std::error_code(errno, std::generic_category())))
        fd = ::open(native.constData(), O_RDONLY | flags);
    if (fd < 0)
        co_return errno == ENOENT;
    const FdCloser closer{fd};
    if (!isRegularFile(fd))
        co_return false;
    // A running owner answers at once. A file with content has had its owner's native lock since
    // before the content; an empty one may be an owner's between creating and locking it, which a
    // look now could spoil, so it is looked at only after the pause.
    struct stat status
    {
    };
    if (::fstat(fd, &status) == 0 && status.st_size > 0 && heldByAnyone(fd))
        co_return false;
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(stalePause);
    co_await wait;
    if (!namesSameFile(native, fd))
        co_return true; // removed or replaced meanwhile: the lock is tried again
    // Held from here until the file is gone, so that no other start's QLockFile removes it too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        co_return false;
    QLockFile removal(path + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0)) {
        if (removal.error() == QLockFile::PermissionError)
            co_return Failure::permissionDenied(
                "the profile folder takes no file, so its lock that no process holds cannot be "
                "removed: " +
                shownPath);
        co_return false; // another start removes it right now
    }
    if (!namesSameFile(native, fd))
        co_return true;
    qint64 ownerPid = 0;
    QString ownerHost;
    const bool named = QLockFile(path).getLockInfo(&ownerPid, &ownerHost, nullptr);
    if (::unlink(native.constData()) != 0) {
        const std::error_code error(errno, std::generic_category());
        if (isFolderRefusal(error))
            co_return Failure::permissionDenied(
                "the profile folder keeps its lock that no process holds: " + shownPath + ": " +
                error.message());
        co_return false;
    }
    logger().warning(named
                         ? "The profile's lock of process " + std::to_string(ownerPid) + " on " +
                               ownerHost.toStdString() + " is held by no process; it is taken over"
                         : std::string("The profile's lock without an owner's line is held by "
                                       "no process; it is taken over"));
    co_return true;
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
SingleInstance::claim(std::string profileDirectory, std::optional<QUrl> link, LockFault fault)
{
    const QString path = lockPath(profileDirectory);
    const std::string shownPath = path.toStdString();
    if (fault) {
        if (const auto error = fault(path)) {
            if (isFolderRefusal(error))
                co_return Failure::permissionDenied(
                    "the profile folder takes no lock file: " + shownPath + ": " + error.message());
            co_return Failure::unknown("the profile cannot be locked: " + shownPath + ": " +
                                       error.message());
        }
    }
    // A link in the lock's place is never followed: whatever it points at is not ours to hold.
    std::error_code statusError;
    const auto status = std::filesystem::symlink_status(path.toStdString(), statusError);
    if (!statusError && std::filesystem::exists(status) &&
        !std::filesystem::is_regular_file(status))
        co_return Failure::unsupportedOperation("the profile's lock file is not a regular file: " +
                                                shownPath);

    auto lock = std::make_unique<QLockFile>(path);
    // Only a lock whose process is gone is stale, however old it is.
    lock->setStaleLockTime(0);
    bool locked = lock->tryLock(0);
    if (!locked && lock->error() == QLockFile::LockFailedError) {
        auto removing = removeStaleLock(path);
        const auto removed = co_await std::move(removing);
        if (!removed)
            co_return removed.failure();
        if (*removed)
            locked = lock->tryLock(0);
    }
    if (!locked) {
        switch (lock->error()) {
        case QLockFile::PermissionError:
            co_return Failure::permissionDenied("the profile folder takes no lock file: " +
                                                shownPath);
        case QLockFile::UnknownError:
            co_return Failure::unknown("the profile cannot be locked: " + shownPath);
        case QLockFile::NoError:
        case QLockFile::LockFailedError: break;
        }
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
    const auto serverPath = socketPath(profileDirectory);
    QLocalServer::removeServer(serverPath);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverPath)) {
        // Without the socket a later start cannot reach this one, but the lock still keeps it
        // out of the profile.
        logger().warning("The instance socket cannot listen: " +
                         server->errorString().toStdString());
    }
    co_return std::unique_ptr<SingleInstance>(
        new SingleInstance(std::move(lock), std::move(server)));
}

StartupFailure SingleInstance::describeFailure(const Failure &failure,
                                               const std::string &profileDirectory)
{
    StartupFailure described;
    described.supportDirectory = profileDirectory;
    described.details = ZavroLogger::redact(failure.toString());
    switch (failure.kind()) {
    case FailureKind::PermissionDenied:
        described.cause = StartupFailureCause::DataFolderNotWritable;
        break;
    case FailureKind::UnsupportedOperation:
        described.cause = StartupFailureCause::ProfileLockInvalid;
        break;
    case FailureKind::NotAvailable: described.cause = StartupFailureCause::ProfileInUse; break;
    default: described.cause = StartupFailureCause::Other; break;
    }
    return described;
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
