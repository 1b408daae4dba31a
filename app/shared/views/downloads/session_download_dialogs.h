#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

class QQuickItem;

namespace zavro {

class ServiceLocator;
class SessionDownloadContainerFactory;
class StorageFullSheet;

/// What the session download dialog takes from the service locator; either may be absent.
struct SessionDownloadDialogServices
{
    std::shared_ptr<SessionDownloadContainerFactory> containers;
    std::shared_ptr<StorageFullSheet> storageFullSheet;

    /// Both registered ones; throws ServiceNotRegistered naming a missing one.
    static SessionDownloadDialogServices from(ServiceLocator &locator);
};

/// Opens a session's download dialog over `host`'s window with a state holder of its own for its
/// lifetime, and completes when the dialog closes (tapping outside, Escape or a close button).
/// Without a state holder factory nothing opens and it completes at once; so does a host that
/// goes away. Main thread only.
QCoro::Task<> showSessionDownloadDialog(QQuickItem *host, SessionDownloadDialogServices services,
                                        std::string entityId, std::string sessionId, bool dark);

} // namespace zavro
