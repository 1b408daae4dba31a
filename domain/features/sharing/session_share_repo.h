/*
 * Describes the cloud calls as a pure interface: every operation is a coroutine whose outcome
 * arrives as a `Result`. Owner-side calls name a share by its id or its session, while `resolve`,
 * `snapshot`, `status` and `acceptOpponentShare` work from the token alone.
 */
#pragma once

#include "domain/features/sharing/session_share_models.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The cloud's session-share endpoints, each call with the current account's bearer (none when
/// signed out). Main thread only.
class SessionShareRepo
{
public:
    virtual ~SessionShareRepo() = default;

    // The last three parameters are all plain strings, so swapped arguments still compile; keep to
    // the order session id, short code, token. They are taken by value because a coroutine may
    // outlive the caller's strings.
    virtual QCoro::Task<Result<SessionShareCreateOutcome>>
    createShare(SessionShareAudience audience, SessionShareExpiresPreset preset,
                std::string sessionId, std::string shortCode, std::string token) = 0;
    virtual QCoro::Task<Result<void>> updateShortCode(std::string shareId, std::string shortCode,
                                                      std::string token) = 0;
    virtual QCoro::Task<Result<std::vector<SessionShareInfo>>>
    listForSession(std::string sessionId) = 0;
    virtual QCoro::Task<Result<void>> revoke(std::string shareId) = 0;
    virtual QCoro::Task<Result<SharedSessionResolveOutcome>> resolve(std::string token) = 0;
    virtual QCoro::Task<Result<SharedSessionResolveOutcome>> snapshot(std::string token) = 0;
    virtual QCoro::Task<Result<SharedShareStatus>> status(std::string token) = 0;
    // `targetSessionId` is the one optional argument; an accept without a target session passes
    // none.
    virtual QCoro::Task<Result<AcceptShareOutcome>>
    acceptOpponentShare(std::string eventsSnapshot, std::string targetEntityId,
                        std::optional<std::string> targetSessionId, std::string token) = 0;
    virtual QCoro::Task<Result<std::vector<SessionLinkReports>>>
    snapshotReportsForSession(std::string sessionId) = 0;
    virtual QCoro::Task<Result<ShareSigningKey>> fetchSigningKey(std::string orgId) = 0;
};

} // namespace zavro
