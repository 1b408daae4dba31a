#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace zavro {

class SegmentMediaDeleter;
class ServiceLocator;
struct LogoutDownloadSteps;

/// The data layer of downloads, lazy and each unless something is registered for it already: the
/// cache revision counter, the segment downloader, the download marks, the per-video state rows,
/// the list of local downloads, the storage budget over the disk scanner, the register of open
/// session players, the evictor of automatic downloads and the upload figure per session.
void registerDownloadServices(ServiceLocator &locator);

/// Start-up's start of the registered storage budget, not awaited: once the storage settings
/// are registered, since the budget reads them from its first refresh on.
void startStorageBudget(ServiceLocator &locator);

/// The download engine and its use cases, lazy. Every use case looks the engine up at each call,
/// so the engine built after `resetDownloadEngine` is the one reached.
QCoro::Task<> initDownload(ServiceLocator &locator);

/// Forgets the engine (its holders keep theirs), so that the next use builds a new one.
void resetDownloadEngine(ServiceLocator &locator);

/// Logout's steps over the engine of the moment: clear its marks (disposing it), delete the
/// downloaded files, forget it.
LogoutDownloadSteps logoutDownloadSteps(ServiceLocator &locator);

/// The account wipe's media deleter: the registered segment downloader's, looked up when it runs.
std::shared_ptr<SegmentMediaDeleter> downloadedMediaDeleter(ServiceLocator &locator);

/// Deletes, off the event loop, the temporary files interrupted transfers left in the download
/// folder. A folder that cannot be read is logged and left alone.
QCoro::Task<> deleteStaleDownloadFiles(ServiceLocator &locator);

} // namespace zavro
