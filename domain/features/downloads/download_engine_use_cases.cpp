/*
 * Passes each download action on to the engine that the lookup returns at the moment of the call.
 * The coroutines keep that shared pointer in their frame, so the engine lives until the awaited
 * step is over even if its owner drops it meanwhile. Without an engine, the calls that answer with
 * a result or a stream report a failure, except activation, which succeeds; observing and
 * reprioritizing then do nothing.
 */
#include "domain/features/downloads/download_engine_use_cases.h"

#include "core/stream/stream.h"
#include "domain/features/downloads/session_download_engine.h"

#include <stdexcept>

namespace zavro {

Failure DownloadEngineUseCase::noEngine()
{
    return Failure::unknown("The download engine is not available");
}

Stream<Result<SessionDownloadProgress>>
WatchDownloadProgressUseCaseImpl::call(std::string sessionId)
{
    if (auto current = engine())
        return current->watchProgress(sessionId);
    // The failure is the subject's seed and not a later event, so it is already there when the
    // caller begins to listen to the returned stream.
    BehaviorSubject<Result<SessionDownloadProgress>> failed{
        Result<SessionDownloadProgress>(noEngine())};
    return failed.stream();
}

QCoro::Task<Result<bool>> CheckDownloadStatusUseCase::call(std::string sessionId)
{
    const auto current = engine();
    if (!current)
        co_return noEngine();
    auto asking = current->isSessionMarkedForDownload(std::move(sessionId));
    co_return co_await std::move(asking);
}

QCoro::Task<Result<std::optional<bool>>>
CheckSessionDownloadDecisionUseCase::call(std::string sessionId)
{
    const auto current = engine();
    if (!current)
        co_return noEngine();
    auto asking = current->getSessionDownloadDecision(std::move(sessionId));
    co_return co_await std::move(asking);
}

QCoro::Task<Result<void>> MarkSessionForDownloadUseCase::call(MarkSessionForDownloadRequest request)
{
    const auto current = engine();
    if (!current)
        co_return noEngine();
    // The request belongs to this frame, so its session id can be moved out; the origin is passed
    // on unchanged, because the engine stores it with the mark.
    auto marking = current->markForDownload(std::move(request.sessionId), request.origin);
    co_return co_await std::move(marking);
}

QCoro::Task<Result<void>> UnmarkSessionForDownloadUseCase::call(std::string sessionId)
{
    const auto current = engine();
    if (!current)
        co_return noEngine();
    auto unmarking = current->unmarkForDownload(std::move(sessionId));
    co_return co_await std::move(unmarking);
}

Result<void> ActivateSessionDownloadsUseCase::call(const std::string &entityId)
{
    if (auto current = engine())
        current->activateEntity(entityId);
    return {};
}

ObserveSessionDownloadsUseCaseImpl::~ObserveSessionDownloadsUseCaseImpl()
{
    // Closed in the destructor body, while the whole object still exists, instead of being left to
    // the destruction of the members.
    m_observations.close();
}

namespace {

/// Holds the engine until its observation step is over, even when logout forgets it meanwhile.
QCoro::Task<void> observe(std::shared_ptr<SessionDownloadEngine> engine, std::string entityId,
                          std::string sessionId)
{
    auto observing = engine->observeSession(std::move(entityId), std::move(sessionId));
    co_await std::move(observing);
}

} // namespace

void ObserveSessionDownloadsUseCaseImpl::call(std::string entityId, std::string sessionId)
{
    // The pointer is moved into the observation step, which from then on keeps the engine alive;
    // `current` itself ends with this block, long before the step may be over.
    if (auto current = engine())
        m_observations.start(
            observe(std::move(current), std::move(entityId), std::move(sessionId)));
}

void UpdateDownloadPriorityUseCaseImpl::call(std::string mediaId,
                                             std::chrono::milliseconds position)
{
    // The call does not suspend, so holding the engine for this one statement is enough. Without
    // an engine the new position is dropped and not kept for a later one.
    if (auto current = engine())
        current->reprioritize(mediaId, position);
}

QCoro::Task<Result<void>> RequestSessionDownloadUseCase::call(RequestSessionDownloadRequest request)
{
    // Tested before the lookup, so the mistake shows even when there is no engine. Because this is
    // a coroutine, the exception is kept in the task and reaches the caller when it awaits the
    // task, not at the call itself.
    if (!request.cancel && !request.origin)
        throw std::invalid_argument(
            "RequestSessionDownloadUseCase requires `origin` when cancel=false. Caller must "
            "declare manual or auto provenance so download_origin_v1 stays consistent.");
    const auto current = engine();
    if (!current)
        co_return noEngine();
    // The cancel branch has to return before the origin is read: dereferencing it below is valid
    // only for a start, where the first check has ruled out a missing one.
    if (request.cancel) {
        auto cancelling = current->cancelSessionDownload(std::move(request.sessionId));
        co_return co_await std::move(cancelling);
    }
    auto starting = current->startSessionDownload(std::move(request.sessionId),
                                                  std::move(request.media), *request.origin);
    co_return co_await std::move(starting);
}

QCoro::Task<Result<void>> DeleteSessionDownloadsUseCase::call(SessionMediaRequest request)
{
    const auto current = engine();
    if (!current)
        co_return noEngine();
    auto deleting =
        current->deleteSessionDownloads(std::move(request.media), std::move(request.sessionId));
    co_return co_await std::move(deleting);
}

QCoro::Task<Result<std::string>>
ExportSessionDownloadDiagnosticsUseCase::call(SessionMediaRequest request)
{
    const auto current = engine();
    if (!current)
        co_return noEngine();
    auto exporting =
        current->exportSessionDiagnostics(std::move(request.media), std::move(request.sessionId));
    co_return co_await std::move(exporting);
}

QCoro::Task<Result<void>> DeleteAllLocalDownloadsUseCase::call()
{
    const auto current = engine();
    // A missing engine and a failed deletion both end up here, so they are logged and converted at
    // one place below.
    std::optional<Failure> failure;
    if (!current) {
        failure = noEngine();
    } else {
        auto deleting = current->deleteAllDownloads();
        auto deleted = co_await std::move(deleting);
        if (!deleted)
            failure = deleted.failure();
    }
    if (!failure)
        co_return Result<void>{};
    // The text is all that survives of the original failure: the returned one has the unknown kind
    // whatever went wrong, so callers cannot branch on the kind.
    const auto text = failure->messageOrKind();
    m_log.error("deleteAll failed", ErrorInfo("failure", text));
    co_return Failure::unknown(text);
}

} // namespace zavro
