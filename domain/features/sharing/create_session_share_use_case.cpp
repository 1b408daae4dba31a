/*
 * Assembles a pending share from a fresh token, a fresh short code and the caller's choices, then
 * waits for the outbox to store it. The share is returned only after that succeeds, so a code that
 * is shown has been queued.
 */
#include "domain/features/sharing/create_session_share_use_case.h"

#include "domain/features/sharing/session_share_outbox.h"

#include <chrono>
#include <utility>

namespace zavro {

CreateSessionShareUseCase::CreateSessionShareUseCase(SessionShareTokenGenerator tokens,
                                                     ShareCodeGenerator codes,
                                                     std::shared_ptr<SessionShareOutbox> outbox,
                                                     Clock now)
    : m_tokens(tokens), m_codes(codes), m_outbox(std::move(outbox)), m_now(std::move(now))
{
    // An empty std::function throws when called, so a missing clock is replaced by the system time
    // here, once.
    if (!m_now)
        m_now = [] { return std::chrono::system_clock::now(); };
}

QCoro::Task<Result<PendingSessionShare>>
CreateSessionShareUseCase::call(std::string sessionId, SessionShareAudience audience,
                                SessionShareExpiresPreset expiresPreset)
{
    // Local copies keep the outbox and the logger usable after the wait, when this object may be
    // gone.
    const auto outbox = m_outbox;
    const auto logger = m_logger;
    PendingSessionShare share;
    share.token = m_tokens.generate();
    share.shortCode = m_codes.generate();
    share.sessionId = std::move(sessionId);
    share.audience = audience;
    share.expiresPreset = expiresPreset;
    share.status = SessionShareOutboxStatus::Pending;
    // The cast cuts off the finer digits: 5.1239 s becomes 5.123 s.
    share.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(m_now());
    // Not moved, since the same share is returned below.
    auto storing = outbox->enqueue(share);
    auto stored = co_await std::move(storing);
    if (!stored) {
        logger.error("failed to enqueue session share", stored.failure());
        co_return Failure::unknown(stored.failure().toString());
    }
    co_return share;
}

} // namespace zavro
