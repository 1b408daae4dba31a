#pragma once

#include "domain/features/sharing/opponent_share_token_builder.h"
#include "domain/features/sharing/share_urls.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace zavro {

class ShareSigningKeyStore;

/// Signs an opponent share token for a session with its organisation's cached key, without a
/// network, and wraps it in the session share URL. Main thread only.
class BuildOpponentShareUseCase
{
public:
    BuildOpponentShareUseCase(std::shared_ptr<ShareSigningKeyStore> keys, LongUrlBuilder urls,
                              OpponentShareTokenBuilder tokens);

    /// Unauthorized without a usable key for the organisation; Unknown when the store fails or
    /// the session id does not fit a token (1..64 UTF-8 bytes).
    QCoro::Task<Result<std::string>> token(std::string orgId, std::string sessionId);
    /// `<landing>/share/session?v=1&share=<token>`; a failure of `token` as it is.
    QCoro::Task<Result<std::string>> longUrl(std::string orgId, std::string sessionId);

private:
    std::shared_ptr<ShareSigningKeyStore> m_keys;
    LongUrlBuilder m_urls;
    OpponentShareTokenBuilder m_tokens;
    ZavroLogger m_logger{"BuildOpponentShareUseCase"};
};

} // namespace zavro
