#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/features/downloads/session_download_dependencies.h"
#include "domain/models/session/media.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <vector>

namespace zavro {

class DownloadProgressPublisher;
class SessionDownloadStarts;

/// The deletions of local download data: each first stops what would write it, then deletes the
/// files, then the state rows, then the marks, and shows the streams idle. When the file system
/// refuses, what follows stays, so the session downloads again; the failure is an unknown one.
/// Main thread only; owned by the engine, whose `alive` token it shares.
class SessionDownloadDeletion
{
public:
    SessionDownloadDeletion(const SessionDownloadDependencies &deps, SessionDownloadStarts &starts,
                            DownloadProgressPublisher &progress, std::shared_ptr<bool> alive);

    /// Of the HLS videos of `media` and every video the session's state rows name.
    QCoro::Task<Result<void>> deleteSessionDownloads(std::vector<Media> media,
                                                     std::string sessionId);
    /// Of plain video ids; an id that cannot name a folder is left out.
    QCoro::Task<Result<void>> deleteSessionDownloadsOf(std::vector<std::string> mediaIds,
                                                       std::string sessionId);
    /// Every download of this device, without disposing the engine.
    QCoro::Task<Result<void>> deleteAllDownloads();
    /// Every downloaded file.
    Result<void> deleteCachedFiles();

private:
    const SessionDownloadDependencies &m_deps;
    SessionDownloadStarts &m_starts;
    DownloadProgressPublisher &m_progress;
    std::shared_ptr<bool> m_alive;
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
