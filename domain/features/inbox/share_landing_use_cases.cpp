/*
 * Turns an opened share link into inbox content through three coroutine use cases, each of which
 * asks the inbox repository to ensure its entity before writing. The token import resolves the
 * share first and answers with one variant alternative per result, so its failures travel inside
 * the outcome and not as a Result. The long-link import tries the session's metadata and falls
 * back to a pointer row. The scene save has no remote step and just stores what the link carried.
 */
#include "domain/features/inbox/share_landing_use_cases.h"

#include "domain/features/inbox/session_metadata.h"
#include "domain/features/sharing/inbox_repo.h"
#include "domain/features/sharing/session_share_repo.h"

namespace zavro {

ImportSessionShareUseCase::ImportSessionShareUseCase(std::shared_ptr<InboxRepo> inbox,
                                                     std::shared_ptr<SessionShareRepo> shares)
    : m_inbox(std::move(inbox)), m_shares(std::move(shares))
{}

QCoro::Task<ShareImportOutcome> ImportSessionShareUseCase::call(std::string token)
{
    const auto inbox = m_inbox;
    const auto shares = m_shares;
    // A failure here shows in the write below.
    auto ensuring = inbox->ensureInboxEntity();
    (void)co_await std::move(ensuring);
    auto resolving = shares->resolve(token);
    const auto resolved = co_await std::move(resolving);
    if (resolved) {
        // The pointer and the snapshot reference below look into `resolved`, which lives in the
        // coroutine frame, so both stay valid across the write's suspension.
        if (const auto *share = std::get_if<SharedSessionResolved>(&resolved.value())) {
            const auto &snapshot = share->snapshot;
            // Both ids must be set: a snapshot with an organisation id but no session id is
            // imported like a foreign one. A member session writes no imported row.
            if (snapshot.memberOrgId && snapshot.memberSessionId)
                co_return ShareImportMemberSession{*snapshot.memberSessionId,
                                                   snapshot.memberEntityId};
            auto writing = inbox->upsertImportedSessionFromShare(snapshot, token);
            const auto written = co_await std::move(writing);
            if (!written)
                co_return ShareImportFailed{written.failure()};
            co_return ShareImportImported{written.value()};
        }
        // Every successful answer other than SharedSessionResolved ends here, without a row being
        // written.
        co_return ShareImportClaimed{};
    }
    // NotFound is a definite answer and leaves no row; any other failure kind falls through to the
    // pointer row, which keeps the token.
    if (resolved.failure().kind() == FailureKind::NotFound)
        co_return ShareImportNotFound{};
    m_logger.info("share resolve unavailable, writing pointer: " + resolved.failure().toString());
    auto pointing = inbox->upsertSharePointer(token);
    const auto pointer = co_await std::move(pointing);
    if (!pointer)
        co_return ShareImportFailed{pointer.failure()};
    co_return ShareImportPointerOnly{pointer.value()};
}

ImportSharedSessionUseCase::ImportSharedSessionUseCase(
    std::shared_ptr<InboxRepo> inbox, std::shared_ptr<SessionMetadataFetcher> fetcher,
    std::shared_ptr<SessionMetadataMaterializer> materializer)
    : m_inbox(std::move(inbox)), m_fetcher(std::move(fetcher)),
      m_materializer(std::move(materializer))
{}

QCoro::Task<Result<ImportSharedSessionResult>>
ImportSharedSessionUseCase::call(ImportSharedSessionParams params)
{
    // The frame holds its own references, so the collaborators stay alive while the coroutine is
    // suspended, and no member is read after the first suspension.
    const auto inbox = m_inbox;
    const auto fetcher = m_fetcher;
    const auto materializer = m_materializer;
    auto ensuring = inbox->ensureInboxEntity();
    const auto ensured = co_await std::move(ensuring);
    if (!ensured)
        co_return ensured.failure();
    auto fetching = fetcher->fetch(params.payload.sessionId);
    const auto fetched = co_await std::move(fetching);
    // Whatever the reason the fetch is not ok, the link's own data is used instead.
    if (const auto *ok = std::get_if<SessionMetadataFetchOk>(&fetched)) {
        const auto sessionId = ok->metadata.sessionId;
        auto writing =
            materializer->materialize(params.code, ok->metadata, params.payload.sharerName);
        const auto written = co_await std::move(writing);
        // A failed write is returned as it is; the pointer row replaces only a failed fetch.
        if (!written)
            co_return written.failure();
        co_return ImportSharedSessionResult{true, sessionId};
    }
    auto pointing = inbox->upsertImportedSessionPointer(
        params.code, params.payload.title, params.payload.sessionId, params.payload.sharerName);
    const auto pointer = co_await std::move(pointing);
    if (!pointer)
        co_return pointer.failure();
    co_return ImportSharedSessionResult{false, params.payload.sessionId};
}

SaveSharedSceneUseCase::SaveSharedSceneUseCase(std::shared_ptr<InboxRepo> inbox)
    : m_inbox(std::move(inbox))
{}

QCoro::Task<Result<void>> SaveSharedSceneUseCase::call(SaveSharedSceneParams params)
{
    const auto inbox = m_inbox;
    auto ensuring = inbox->ensureInboxEntity();
    const auto ensured = co_await std::move(ensuring);
    // Without the inbox entity the scene is not written, and the caller gets this failure.
    if (!ensured)
        co_return ensured.failure();
    auto saving = inbox->upsertSharedScene(params.code, params.url, params.payload);
    const auto saved = co_await std::move(saving);
    co_return saved;
}

} // namespace zavro
