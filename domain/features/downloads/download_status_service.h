#pragma once

#include "core/result/result.h"
#include "domain/models/download/download_records.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace zavro {

/// A user's decision to keep a session offline: marked, unmarked, or never decided.
class DownloadStatusService
{
public:
    virtual ~DownloadStatusService() = default;

    /// Marks the session and records who asked, together or not at all.
    virtual QCoro::Task<Result<void>> markSessionForDownload(std::string sessionId,
                                                             DownloadOrigin origin) = 0;
    /// Unmarks a decided session and forgets its origin; an undecided one stays undecided.
    virtual QCoro::Task<Result<void>> unmarkSessionForDownload(std::string sessionId) = 0;
    /// False when unmarked or never decided.
    virtual QCoro::Task<Result<bool>> isSessionMarkedForDownload(std::string sessionId) = 0;
    /// None when never decided.
    virtual QCoro::Task<Result<std::optional<bool>>>
    getSessionDownloadDecision(std::string sessionId) = 0;
    /// Forgets every decision; origins and download state rows stay.
    virtual QCoro::Task<void> clearAllSessionSettings() = 0;

    /// What lies on disk of one video's format: bytes of its segment files, their names, and the
    /// names of those that are damaged (a damaged file counts as downloaded too).
    virtual QCoro::Task<Result<std::int64_t>> getDownloadedBytes(std::string formatType,
                                                                 std::string mediaId) = 0;
    virtual QCoro::Task<Result<std::set<std::string>>>
    getDownloadedSegmentFilenames(std::string formatType, std::string mediaId) = 0;
    virtual QCoro::Task<Result<std::set<std::string>>>
    getInvalidSegmentFilenames(std::string formatType, std::string mediaId) = 0;
};

} // namespace zavro
