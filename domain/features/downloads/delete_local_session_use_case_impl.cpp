/*
 * Deletes through the repository when both lookups find something, and directly through the engine
 * when only the engine is there. A failure from either path is logged in one place and returned as
 * an unknown failure that keeps just its text.
 */
#include "domain/features/downloads/delete_local_session_use_case_impl.h"

#include "domain/features/downloads/session_download_engine.h"

namespace zavro {

QCoro::Task<Result<void>> DeleteLocalSessionUseCaseImpl::call(std::string sessionId)
{
    // An unset lookup counts as one that found nothing.
    const auto engine = m_engine ? m_engine() : nullptr;
    const auto repository = m_repository ? m_repository() : nullptr;
    std::optional<Failure> failure;
    if (engine && repository) {
        auto deleting = repository->deleteSession(sessionId);
        auto deleted = co_await std::move(deleting);
        if (!deleted)
            failure = deleted.failure();
    } else if (!engine) {
        // Reached even when a repository was found, since the first branch needs both.
        failure = Failure::unknown("The download engine is not available");
    } else {
        // The session's rows name its videos, box-only recordings included.
        auto deleting = engine->deleteSessionDownloads({}, sessionId);
        auto deleted = co_await std::move(deleting);
        if (!deleted)
            failure = deleted.failure();
    }
    if (!failure)
        co_return Result<void>{};
    const auto text = failure->messageOrKind();
    m_log.warning("deleteSession(" + sessionId + ") failed", ErrorInfo("failure", text));
    co_return Failure::unknown(text);
}

} // namespace zavro
