#pragma once

#include "app/bootstrap/startup_failure.h"
#include "app/shared/services/deep_link_service.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

class QLocalServer;
class QLockFile;

namespace zavro {

/// One running instance per profile. The first start holds a lock file in the profile directory
/// and listens on a local socket beside it; a later start on that profile finds the lock held,
/// asks the running instance through the socket to bring its window forward, and ends. Main
/// thread; the host keeps the claim for the life of the process.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    /// The lock file and the socket, inside the profile directory.
    static QString lockPath(const std::string &profileDirectory);
    static QString socketPath(const std::string &profileDirectory);

    /// The error creating the lock file meets before it is tried; none lets it be tried. A seam
    /// for a profile folder that takes no file, which a process running as root never meets.
    using LockFault = std::function<std::error_code(const QString &lockPath)>;

    /// Claims the profile: this process's claim when it is the first instance, none when a
    /// running instance has taken the request to come forward (and to open `link`, when given).
    /// A lock that no running process holds is taken over, whatever host name and process id it
    /// records (left by a crash, a kill, or a machine under another name). A failure when neither
    /// works: `permissionDenied` when the profile folder takes no lock file or keeps a lock that
    /// no process holds (a read-only disk), `unsupportedOperation` when the lock is no regular
    /// file (a link, which is never followed), `notAvailable` when a running instance holds the
    /// lock and does not answer in time, `unknown` for anything else.
    static QCoro::Task<Result<std::unique_ptr<SingleInstance>>>
    claim(std::string profileDirectory, std::optional<QUrl> link = std::nullopt,
          LockFault fault = {});

    /// The failure window's account of a failed claim of `profileDirectory`.
    static StartupFailure describeFailure(const Failure &failure,
                                          const std::string &profileDirectory);

    ~SingleInstance() override;

Q_SIGNALS:
    /// A later start asked for the window to come forward.
    void activationRequested();
    /// A later start was asked to open this link (already checked to be an App link).
    void linkReceived(const QUrl &link);

private:
    SingleInstance(std::unique_ptr<QLockFile> lock, std::unique_ptr<QLocalServer> server);
    void answer();

    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

/// The App's link intake on this desktop: the link the process was started with, then the links
/// that later starts forward to it. Main thread only; held by the host.
class SingleInstanceLinkSource final : public AppLinkSource
{
public:
    /// `instance` may be null (no profile to claim): then only the initial link arrives.
    SingleInstanceLinkSource(std::optional<QUrl> initial, SingleInstance *instance);
    ~SingleInstanceLinkSource() override;

    QCoro::Task<std::optional<QUrl>> initialLink() override;
    Stream<QUrl> links() override;

private:
    std::optional<QUrl> m_initial;
    QObject m_context;
    bool m_listening = false;
    std::vector<QUrl> m_pending;
    StreamController<QUrl> m_links;
};

/// The first App link among the command line's arguments (the program name skipped).
std::optional<QUrl> linkArgument(const QStringList &arguments);

} // namespace zavro
