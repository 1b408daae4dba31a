#pragma once

#include "domain/features/sharing/session_share_repo.h"

#include <memory>
#include <string>

namespace zavro {

class AuthStateRepository;
class BaseGlobals;
class TimerSource;
class ZavroServerConnection;

/// The cloud's session-share endpoints. Every call builds its own client for the API base URL
/// with the bearer of the account session at that moment (none when signed out), so a call
/// never carries another account's token. Share tokens are checked before they go into a path.
/// Process-lifetime; main thread only.
class SessionShareRepoImpl final : public SessionShareRepo
{
public:
    SessionShareRepoImpl(std::string apiBaseUrl, const BaseGlobals *globals,
                         std::shared_ptr<AuthStateRepository> auth,
                         std::shared_ptr<TimerSource> timers = {});

    /// A session share or opponent token: 42 to 126 base64url characters.
    static bool isWellFormedShareToken(std::string_view token);

    QCoro::Task<Result<SessionShareCreateOutcome>>
    createShare(SessionShareAudience audience, SessionShareExpiresPreset preset,
                std::string sessionId, std::string shortCode, std::string token) override;
    QCoro::Task<Result<void>> updateShortCode(std::string shareId, std::string shortCode,
                                              std::string token) override;
    QCoro::Task<Result<std::vector<SessionShareInfo>>>
    listForSession(std::string sessionId) override;
    QCoro::Task<Result<void>> revoke(std::string shareId) override;
    QCoro::Task<Result<SharedSessionResolveOutcome>> resolve(std::string token) override;
    QCoro::Task<Result<SharedSessionResolveOutcome>> snapshot(std::string token) override;
    QCoro::Task<Result<SharedShareStatus>> status(std::string token) override;
    QCoro::Task<Result<AcceptShareOutcome>>
    acceptOpponentShare(std::string eventsSnapshot, std::string targetEntityId,
                        std::optional<std::string> targetSessionId, std::string token) override;
    QCoro::Task<Result<std::vector<SessionLinkReports>>>
    snapshotReportsForSession(std::string sessionId) override;
    QCoro::Task<Result<ShareSigningKey>> fetchSigningKey(std::string orgId) override;

private:
    Result<std::shared_ptr<ZavroServerConnection>> connection() const;

    std::string m_apiBaseUrl;
    const BaseGlobals *m_globals;
    std::shared_ptr<AuthStateRepository> m_auth;
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace zavro
