#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zavro {

/// One session with data on this device.
struct LocalSessionEntry
{
    std::string sessionId;
    /// The session's title, or its id when it has none.
    std::string title;
    /// The scheduled start, or else when the session's document was created.
    std::chrono::system_clock::time_point recordedAt;
    /// The session's videos with local data; at least 1.
    int mediaCount = 0;
    /// The bytes of those videos' segment files.
    std::int64_t totalBytes = 0;
    /// Every one of those videos is completely downloaded.
    bool isComplete = false;

    bool operator==(const LocalSessionEntry &) const = default;
};

/// The downloads stored on this device, as the storage views and the workspace ask about them.
class LocalDownloadsRepository
{
public:
    virtual ~LocalDownloadsRepository() = default;

    /// The sessions with local data, newest recording first (equal times in no defined order),
    /// again whenever the session documents change; deleting files alone does not emit. A disk
    /// that cannot be read arrives as an error of the stream.
    virtual Stream<std::vector<LocalSessionEntry>> watchAll() = 0;
    /// Whether a media download on this device has the key `mediaId` (a media id or a recording
    /// id) and holds data.
    virtual QCoro::Task<bool> hasLocalData(std::string mediaId) = 0;
    /// Deletes the session's local data through the download engine's one deletion routine.
    virtual QCoro::Task<Result<void>> deleteSession(std::string sessionId) = 0;
    /// Deletes every download of this device through the download engine.
    virtual QCoro::Task<Result<void>> deleteAll() = 0;
    /// The bytes of every segment file on this device.
    virtual QCoro::Task<Result<std::int64_t>> getTotalCacheBytes() = 0;
};

/// The sessions with local data, each list a success and a disk that cannot be read a failure.
class WatchLocalDownloadsUseCase
{
public:
    explicit WatchLocalDownloadsUseCase(LocalDownloadsRepository &repository)
        : m_repository(repository)
    {}
    Stream<Result<std::vector<LocalSessionEntry>>> call();

private:
    LocalDownloadsRepository &m_repository;
};

} // namespace zavro
