/*
 * Sends session share requests to the cloud API and returns its results unchanged. Each call
 * builds its own connection through `connection()`, which picks up the account token current at
 * that moment; a failure to build one ends the call before any request. The four methods that open
 * an existing share by its token, `resolve`, `snapshot`, `status` and `acceptOpponentShare`, first
 * check the token's form, so a mistyped or truncated link is refused without network traffic.
 */
#include "data/repositories/sharing/session_share_repo_impl.h"

#include "data/services/remote/zavro_server_connection.h"
#include "domain/features/account/auth_state_repository.h"

#include <utility>

namespace zavro {

namespace {

// The failure is keyed by the field name "token", the same shape for each method that checks one,
// so callers can handle them alike.
Failure malformedToken()
{
    return Failure::validation({{"token", {"is not a share token"}}});
}

} // namespace

SessionShareRepoImpl::SessionShareRepoImpl(std::string apiBaseUrl, const BaseGlobals *globals,
                                           std::shared_ptr<AuthStateRepository> auth,
                                           std::shared_ptr<TimerSource> timers)
    : m_apiBaseUrl(std::move(apiBaseUrl)), m_globals(globals), m_auth(std::move(auth)),
      m_timers(std::move(timers))
{}

// Checks form only: a token that passes may still be unknown to the server, expired or revoked.
bool SessionShareRepoImpl::isWellFormedShareToken(std::string_view token)
{
    // Both bounds are inclusive: 42 and 126 characters pass, 41 and 127 do not. An empty token is
    // refused here as well.
    if (token.size() < 42 || token.size() > 126)
        return false;
    for (const char c : token) {
        // These are the characters of URL-safe Base64. The "+" and "/" of the standard alphabet,
        // "=" padding, spaces and non-ASCII bytes are refused, so a token pasted with a trailing
        // space fails. Explicit ranges keep the check independent of the locale.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Without an auth repository or a signed-in state the token stays empty and the connection is made
// without one, so this is not an error here. Because the state is read anew at each call, a
// sign-in or sign-out takes effect with the next request, while one already under way keeps the
// token it started with.
Result<std::shared_ptr<ZavroServerConnection>> SessionShareRepoImpl::connection() const
{
    std::optional<std::string> token;
    if (m_auth) {
        if (const auto state = m_auth->current())
            token = state->session.token;
    }
    // The members are copied, not moved, as every later call needs them again.
    return ZavroServerConnection::create(m_apiBaseUrl, m_globals, std::move(token), m_timers);
}

QCoro::Task<Result<SessionShareCreateOutcome>>
SessionShareRepoImpl::createShare(SessionShareAudience audience, SessionShareExpiresPreset preset,
                                  std::string sessionId, std::string shortCode, std::string token)
{
    auto made = connection();
    if (!made)
        co_return made.failure();
    // The coroutine holds its own reference, since nothing else here keeps this connection;
    // without it the connection could go away while the request is pending.
    const auto client = *made;
    auto task = client->api().createSessionShare(audience, preset, std::move(sessionId),
                                                 std::move(shortCode), std::move(token));
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>>
SessionShareRepoImpl::updateShortCode(std::string shareId, std::string shortCode, std::string token)
{
    auto made = connection();
    if (!made)
        co_return made.failure();
    const auto client = *made;
    auto task = client->api().patchSessionShareShortCode(std::move(shareId), std::move(shortCode),
                                                         std::move(token));
    co_return co_await std::move(task);
}

QCoro::Task<Result<std::vector<SessionShareInfo>>>
SessionShareRepoImpl::listForSession(std::string sessionId)
{
    auto made = connection();
    if (!made)
        co_return made.failure();
    const auto client = *made;
    auto task = client->api().listSessionShares(std::move(sessionId));
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>> SessionShareRepoImpl::revoke(std::string shareId)
{
    auto made = connection();
    if (!made)
        co_return made.failure();
    const auto client = *made;
    auto task = client->api().revokeSessionShare(std::move(shareId));
    co_return co_await std::move(task);
}

QCoro::Task<Result<SharedSessionResolveOutcome>> SessionShareRepoImpl::resolve(std::string token)
{
    // The check comes first, while `token` still has its value; it is moved into the request
    // below.
    if (!isWellFormedShareToken(token))
        co_return malformedToken();
    auto made = connection();
    if (!made)
        co_return made.failure();
    const auto client = *made;
    auto task = client->api().resolveSessionShare(std::move(token));
    co_return co_await std::move(task);
}

QCoro::Task<Result<SharedSessionResolveOutcome>> SessionShareRepoImpl::snapshot(std::string token)
{
    if (!isWellFormedShareToken(token))
        co_return malformedToken();
    auto made = connection();
    if (!made)
        co_return made.failure();
    const auto client = *made;
    auto task = client->api().fetchSessionShareSnapshot(std::move(token));
    co_return co_await std::move(task);
}

QCoro::Task<Result<SharedShareStatus>> SessionShareRepoImpl::status(std::string token)
{
    if (!isWellFormedShareToken(token))
        co_return malformedToken();
    auto made = connection();
    if (!made)
        co_return made.failure();
    const auto client = *made;
    auto task = client->api().fetchSessionShareStatus(std::move(token));
    co_return co_await std::move(task);
}

QCoro::Task<Result<AcceptShareOutcome>>
SessionShareRepoImpl::acceptOpponentShare(std::string eventsSnapshot, std::string targetEntityId,
                                          std::optional<std::string> targetSessionId,
                                          std::string token)
{
    // A malformed token is refused before the events snapshot is handed over, so nothing is sent
    // to the target entity or session.
    if (!isWellFormedShareToken(token))
        co_return malformedToken();
    auto made = connection();
    if (!made)
        co_return made.failure();
    const auto client = *made;
    // A missing `targetSessionId` is passed on as an empty optional, leaving its meaning to the
    // API.
    auto task =
        client->api().acceptOpponentShare(std::move(eventsSnapshot), std::move(targetEntityId),
                                          std::move(targetSessionId), std::move(token));
    co_return co_await std::move(task);
}

QCoro::Task<Result<std::vector<SessionLinkReports>>>
SessionShareRepoImpl::snapshotReportsForSession(std::string sessionId)
{
    auto made = connection();
    if (!made)
        co_return made.failure();
    const auto client = *made;
    auto task = client->api().getSessionSnapshotReports(std::move(sessionId));
    co_return co_await std::move(task);
}

// Keys are asked for by organisation, and nothing is cached here: each call makes a new request.
QCoro::Task<Result<ShareSigningKey>> SessionShareRepoImpl::fetchSigningKey(std::string orgId)
{
    auto made = connection();
    if (!made)
        co_return made.failure();
    const auto client = *made;
    auto task = client->api().fetchShareSigningKey(std::move(orgId));
    co_return co_await std::move(task);
}

} // namespace zavro
