#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <string>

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

    /// Claims the profile: this process's claim when it is the first instance, none when a
    /// running instance has taken the request to come forward. A failure when neither works: the
    /// profile directory takes no lock, or the running instance does not answer in time.
    static QCoro::Task<Result<std::unique_ptr<SingleInstance>>> claim(std::string profileDirectory);

    ~SingleInstance() override;

Q_SIGNALS:
    /// A later start asked for the window to come forward.
    void activationRequested();

private:
    SingleInstance(std::unique_ptr<QLockFile> lock, std::unique_ptr<QLocalServer> server);
    void answer();

    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace zavro
