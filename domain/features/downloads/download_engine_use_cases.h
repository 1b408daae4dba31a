#pragma once

#include "domain/features/downloads/observe_session_downloads_use_case.h"
#include "domain/features/downloads/update_download_priority_use_case.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/models/download/download_records.h"
#include "domain/models/session/media.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class SessionDownloadEngine;

/// The download engine of the moment, or null when there is none. Every use case below looks it
/// up at each call: logout forgets the engine, and the next call must reach the one built after.
using DownloadEngineLookup = std::function<std::shared_ptr<SessionDownloadEngine>()>;

/// Holds the lookup and answers a call without an engine with one failure.
class DownloadEngineUseCase
{
public:
    explicit DownloadEngineUseCase(DownloadEngineLookup engine) : m_engine(std::move(engine)) {}

protected:
    std::shared_ptr<SessionDownloadEngine> engine() const
    {
        return m_engine ? m_engine() : nullptr;
    }
    static Failure noEngine();

private:
    DownloadEngineLookup m_engine;
};

class WatchDownloadProgressUseCaseImpl final : public WatchDownloadProgressUseCase,
                                               DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    /// Without an engine, a stream of that one failure.
    Stream<Result<SessionDownloadProgress>> call(std::string sessionId) override;
};

/// Whether the session is marked for download; false when unmarked or never decided.
class CheckDownloadStatusUseCase final : DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    QCoro::Task<Result<bool>> call(std::string sessionId);
};

/// The user's decision about the session: true, false, or none when never decided.
class CheckSessionDownloadDecisionUseCase final : DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    QCoro::Task<Result<std::optional<bool>>> call(std::string sessionId);
};

struct MarkSessionForDownloadRequest
{
    DownloadOrigin origin = DownloadOrigin::Manual;
    std::string sessionId;
    bool operator==(const MarkSessionForDownloadRequest &) const = default;
};

/// Stores the mark with who asked; an observed session then downloads by itself.
class MarkSessionForDownloadUseCase final : DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    QCoro::Task<Result<void>> call(MarkSessionForDownloadRequest request);
};

/// Removes the mark only; a running download goes on.
class UnmarkSessionForDownloadUseCase final : DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    QCoro::Task<Result<void>> call(std::string sessionId);
};

/// Makes the engine follow an entity's sessions; always a success, also without an engine.
class ActivateSessionDownloadsUseCase final : DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    Result<void> call(const std::string &entityId);
};

/// Starts the engine's observation of the session and returns at once; the running steps are held
/// here until they end.
class ObserveSessionDownloadsUseCaseImpl final : public ObserveSessionDownloadsUseCase,
                                                 DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    ~ObserveSessionDownloadsUseCaseImpl() override;
    void call(std::string entityId, std::string sessionId) override;

private:
    TaskSet m_observations;
};

class UpdateDownloadPriorityUseCaseImpl final : public UpdateDownloadPriorityUseCase,
                                                DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    void call(std::string mediaId, std::chrono::milliseconds position) override;
};

struct RequestSessionDownloadRequest
{
    bool cancel = false;
    std::vector<Media> media;
    /// Required unless `cancel`: every started download records who asked for it.
    std::optional<DownloadOrigin> origin;
    std::string sessionId;
};

/// Starts a session's download (stopping a running one first), or with `cancel` stops it and
/// removes its mark, ignoring media and origin.
class RequestSessionDownloadUseCase final : DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    /// Throws std::invalid_argument for a start without an origin: that is a caller's mistake,
    /// not a failure of the download.
    QCoro::Task<Result<void>> call(RequestSessionDownloadRequest request);
};

struct SessionMediaRequest
{
    std::vector<Media> media;
    std::string sessionId;
};

/// Deletes a session's local data through the engine's one deletion routine.
class DeleteSessionDownloadsUseCase final : DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    QCoro::Task<Result<void>> call(SessionMediaRequest request);
};

/// The support document of a session's offline copy (no URL, header or grant in it).
class ExportSessionDownloadDiagnosticsUseCase final : DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    QCoro::Task<Result<std::string>> call(SessionMediaRequest request);
};

/// Deletes every download of this device without disposing the engine: every download and
/// pending automatic start stops, marks, files, state rows and origins go, and every progress
/// stream shows idle. A session marked afterwards downloads again.
class DeleteAllLocalDownloadsUseCase final : DownloadEngineUseCase
{
public:
    using DownloadEngineUseCase::DownloadEngineUseCase;
    /// An unknown failure holding the text of what went wrong (logged as "deleteAll failed");
    /// the steps already done stay done.
    QCoro::Task<Result<void>> call();

private:
    ZavroLogger m_log{"DeleteAllLocalDownloadsUseCase"};
};

} // namespace zavro
