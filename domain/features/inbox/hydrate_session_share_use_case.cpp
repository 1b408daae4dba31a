#include "domain/features/inbox/hydrate_session_share_use_case.h"

#include "domain/features/sharing/inbox_repo.h"
#include "domain/features/sharing/session_share_repo.h"

#include <variant>

namespace zavro {

HydrateSessionShareUseCase::HydrateSessionShareUseCase(std::shared_ptr<SessionShareRepo> shares,
                                                       std::shared_ptr<InboxRepo> inbox)
    : m_shares(std::move(shares)), m_inbox(std::move(inbox))
{}

QCoro::Task<bool> HydrateSessionShareUseCase::call(std::string sessionId, std::string token)
{
    // The use case may go while a fetch is out: the coroutine keeps what it needs.
    const auto inbox = m_inbox;
    const auto logger = m_logger;
    auto fetch = m_shares->snapshot(token);
    const auto answer = co_await std::move(fetch);
    if (answer.ok()) {
        if (const auto *resolved = std::get_if<SharedSessionResolved>(&*answer)) {
            auto write = inbox->upsertImportedSessionFromShare(resolved->snapshot, token);
            const auto written = co_await std::move(write);
            co_return written.ok();
        }
        auto mark = inbox->setImportedShareStatus(sessionId, ImportedShareStatus::Claimed);
        (void)co_await std::move(mark);
        co_return false;
    }
    if (answer.failure().kind() == FailureKind::NotFound) {
        auto mark = inbox->setImportedShareStatus(sessionId, ImportedShareStatus::Revoked);
        (void)co_await std::move(mark);
        co_return false;
    }
    logger.info("share snapshot hydration failed transiently: " + answer.failure().toString());
    co_return false;
}

} // namespace zavro
