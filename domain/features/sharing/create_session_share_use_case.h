#pragma once

#include "domain/features/sharing/session_share_models.h"
#include "domain/features/sharing/share_code_generator.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>

namespace zavro {

class SessionShareOutbox;

/// Creates a session share on the device: a new token and short code, stored in the outbox
/// (which registers it with the cloud later), so its short URL can be shown at once, offline
/// too. Main thread only.
class CreateSessionShareUseCase
{
public:
    using Clock = std::function<ShareTime()>;

    CreateSessionShareUseCase(SessionShareTokenGenerator tokens, ShareCodeGenerator codes,
                              std::shared_ptr<SessionShareOutbox> outbox, Clock now = {});

    /// The stored share, `Pending`; an Unknown failure when it could not be stored (nothing is
    /// queued then).
    QCoro::Task<Result<PendingSessionShare>> call(std::string sessionId,
                                                  SessionShareAudience audience,
                                                  SessionShareExpiresPreset expiresPreset);

private:
    SessionShareTokenGenerator m_tokens;
    ShareCodeGenerator m_codes;
    std::shared_ptr<SessionShareOutbox> m_outbox;
    Clock m_now;
    ZavroLogger m_logger{"CreateSessionShareUseCase"};
};

} // namespace zavro
