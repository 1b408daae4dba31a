#pragma once

#include "core/result/result.h"
#include "domain/features/downloads/session_download_progress.h"
#include "domain/models/download/download_records.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace zavro {

/// The per-video download state rows of sessions.
class DownloadStateRepository
{
public:
    virtual ~DownloadStateRepository() = default;

    /// Writes one row per video of the session, all or none; the first write of a session
    /// without a recorded origin records it as the user's.
    virtual QCoro::Task<Result<void>> persist(SessionDownloadProgress progress) = 0;
    /// Removes every row of the session.
    virtual QCoro::Task<Result<void>> removeSession(std::string sessionId) = 0;
    /// The format folders on disk of the videos the session has rows for, each once, in the
    /// order of first appearance; empty when none lies on disk.
    virtual QCoro::Task<Result<std::vector<MediaFormatKey>>>
    mediaForSession(std::string sessionId) = 0;
    /// The media ids of every row of the session, on disk or not, each once in row order.
    virtual QCoro::Task<Result<std::vector<std::string>>>
    mediaIdsOfSession(std::string sessionId) = 0;
    /// Removes every row of every session and every download origin, together or not at all.
    virtual QCoro::Task<Result<void>> removeAll() = 0;
};

} // namespace zavro
