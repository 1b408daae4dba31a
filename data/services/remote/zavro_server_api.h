#pragma once

#include "data/services/remote/responses/exchange_response.h"
#include "data/services/remote/responses/upload_progress_wire.h"
#include "domain/features/account/membership_hint.h"
#include "domain/features/account/video_thumbnail_url.h"
#include "domain/features/changelog/changelog_entry.h"
#include "domain/features/sharing/session_share_models.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class HttpCancelToken;
class HttpClient;

/// The typed face of the cloud REST API: one operation per endpoint, each one call of the
/// request helper on its connection's client, so every operation ends in a `Result` and error
/// answers map by the helper's table. Ids that go into a path are checked and percent-encoded
/// first; a bad one fails (Validation) without a request. Holds no state beyond the client; an
/// operation in flight keeps the client alive.
class ZavroServerApi
{
public:
    /// The send and receive timeout of the exchange, refresh and logout calls.
    static constexpr auto requestTimeout = std::chrono::seconds{15};

    explicit ZavroServerApi(std::shared_ptr<HttpClient> client);

    /// POST /api/v1/auth/exchange with {} and the identity server's token as the bearer of this
    /// call alone. `cancel`, when given, stops the call; it then ends as a Cancelled failure.
    QCoro::Task<Result<ExchangeResponse>>
    exchangeToken(std::string identityToken,
                  std::shared_ptr<HttpCancelToken> cancel = nullptr) const;
    QCoro::Task<Result<ExchangeResponse>> refreshToken(std::string refreshToken) const;
    /// The answer body is not used, but an answer without one still ends as a Decoding failure.
    QCoro::Task<Result<void>> logout(std::string refreshToken) const;
    /// "platform" is always "macos".
    QCoro::Task<Result<void>> registerDevice(std::string installSecret, std::string deviceName,
                                             std::string nodeId) const;
    QCoro::Task<Result<MembershipHint>> getMembershipSummary() const;
    QCoro::Task<Result<std::string>> getVideoPlaybackUrl(std::string videoId) const;
    QCoro::Task<Result<std::string>> getVideoDownloadUrl(std::string videoId) const;
    QCoro::Task<Result<VideoThumbnailUrl>> getVideoThumbnailUrl(std::string videoId) const;
    /// An empty list answers an empty map at once, without a request.
    QCoro::Task<Result<UploadProgressMap>>
    fetchSessionsUploadProgress(std::vector<std::string> sessionIds) const;
    QCoro::Task<Result<std::vector<nlohmann::ordered_json>>>
    getEntityRosterSlots(std::string entityId) const;
    QCoro::Task<Result<nlohmann::ordered_json>> getTacticsConfig(std::string entityId) const;
    QCoro::Task<Result<nlohmann::ordered_json>> getSportMode(std::string slug) const;
    QCoro::Task<Result<nlohmann::ordered_json>> getSportSessionState(std::string sessionId) const;
    QCoro::Task<Result<ChangelogEntry>> getChangelogEntry(std::string version) const;
    QCoro::Task<Result<ShareSigningKey>> fetchShareSigningKey(std::string orgId) const;
    QCoro::Task<Result<SessionShareCreateOutcome>>
    createSessionShare(SessionShareAudience audience, SessionShareExpiresPreset preset,
                       std::string sessionId, std::string shortCode, std::string token) const;
    QCoro::Task<Result<void>> patchSessionShareShortCode(std::string shareId, std::string shortCode,
                                                         std::string token) const;
    QCoro::Task<Result<std::vector<SessionShareInfo>>>
    listSessionShares(std::string sessionId) const;
    QCoro::Task<Result<void>> revokeSessionShare(std::string shareId) const;
    QCoro::Task<Result<SharedSessionResolveOutcome>>
    resolveSessionShare(std::string shareToken) const;
    QCoro::Task<Result<SharedSessionResolveOutcome>>
    fetchSessionShareSnapshot(std::string shareToken) const;
    QCoro::Task<Result<SharedShareStatus>> fetchSessionShareStatus(std::string shareToken) const;
    /// Every error answer with an object body becomes an outcome.
    QCoro::Task<Result<AcceptShareOutcome>>
    acceptOpponentShare(std::string eventsSnapshot, std::string targetEntityId,
                        std::optional<std::string> targetSessionId, std::string shareToken) const;
    QCoro::Task<Result<std::vector<SessionLinkReports>>>
    getSessionSnapshotReports(std::string sessionId) const;

private:
    std::shared_ptr<HttpClient> m_client;
};

/// The short-link service's API.
class ZavroLinkApi
{
public:
    explicit ZavroLinkApi(std::shared_ptr<HttpClient> client);
    /// POST /api/links with "code" and "long_url".
    QCoro::Task<Result<void>> registerLink(std::string code, std::string longUrl) const;
    /// GET /api/links/<code>: the answer's "long_url", none when it holds no non-empty text.
    QCoro::Task<Result<std::optional<std::string>>> lookupLink(std::string code) const;

private:
    std::shared_ptr<HttpClient> m_client;
};

} // namespace zavro
