#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zavro {

/// Who a session share is for.
enum class SessionShareAudience { Viewer, Opponent };
/// "viewer", "opponent".
const char *sessionShareAudienceWire(SessionShareAudience audience);
std::optional<SessionShareAudience> sessionShareAudienceFromWire(std::string_view text);

/// How long a session share lives.
enum class SessionShareExpiresPreset { Default, Unlimited };
/// "default", "unlimited".
const char *sessionShareExpiresPresetWire(SessionShareExpiresPreset preset);
std::optional<SessionShareExpiresPreset> sessionShareExpiresPresetFromWire(std::string_view text);

/// Where a share of the local outbox stands: `Registered`, `Failed` and `Revoked` are final.
enum class SessionShareOutboxStatus { Pending, Registered, Failed, Revoked };
/// "pending", "registered", "failed", "revoked".
const char *sessionShareOutboxStatusWire(SessionShareOutboxStatus status);
std::optional<SessionShareOutboxStatus> sessionShareOutboxStatusFromWire(std::string_view text);

using ShareTime = std::chrono::system_clock::time_point;

/// The shared recording's preview timeline is kept as the cloud sent it; the session domain reads
/// it when the import needs it.
struct SharedSessionVideo
{
    std::string id;
    std::string state = "uploading";
    std::optional<double> uploadProgress;
    std::optional<std::string> hlsUrl;
    std::optional<ShareTime> startedAt;
    std::optional<std::int64_t> durationMs;
    double timelineScale = 1.0;
    std::string timelineStatus = "confirmed";
    std::optional<std::string> timelineSource;
    std::optional<double> timelineConfidence;
    /// The JSON text of "preview_timeline" when it is an object.
    std::optional<std::string> previewTimeline;

    bool operator==(const SharedSessionVideo &) const = default;
};

struct ImportedSessionEvent
{
    std::string eventType;
    ShareTime timestampUtc;
    std::optional<std::string> periodRef;
    std::optional<std::string> partyId;

    bool operator==(const ImportedSessionEvent &) const = default;
};

struct AcceptPreview
{
    double estimatedHours = 0;
    double reservedHours = 0;
    std::optional<std::string> basis;
    std::optional<std::string> competitionFixtureId;

    bool operator==(const AcceptPreview &) const = default;
};

struct SharedSessionSnapshot
{
    SessionShareAudience audience = SessionShareAudience::Viewer;
    std::int64_t revision = 0;
    std::string sessionTitle;
    std::string sessionState = "scheduled";
    std::optional<ShareTime> startsAt;
    std::optional<std::string> opponentName;
    std::optional<std::string> sportSlug;
    std::optional<std::string> thumbnailUrl;
    std::optional<std::string> creatorName;
    std::optional<std::string> orgName;
    std::optional<std::string> entityName;
    std::vector<SharedSessionVideo> videos;
    std::vector<ImportedSessionEvent> events;
    std::optional<std::string> memberOrgId;
    std::optional<std::string> memberSessionId;
    std::optional<std::string> memberEntityId;
    std::optional<AcceptPreview> acceptPreview;

    bool operator==(const SharedSessionSnapshot &) const = default;
};

struct SharedSessionResolved
{
    SharedSessionSnapshot snapshot;
    bool operator==(const SharedSessionResolved &) const = default;
};
/// The share was claimed by another organisation; nothing more is told.
struct SharedSessionClaimed
{
    bool operator==(const SharedSessionClaimed &) const = default;
};
using SharedSessionResolveOutcome = std::variant<SharedSessionResolved, SharedSessionClaimed>;

struct SharedShareStatus
{
    bool claimed = false;
    std::optional<std::string> sessionState;
    std::optional<std::int64_t> revision;
    std::vector<SharedSessionVideo> videos;

    bool operator==(const SharedShareStatus &) const = default;
};

struct SessionShareInfo
{
    std::string id;
    SessionShareAudience audience = SessionShareAudience::Viewer;
    std::string status = "active";
    std::int64_t resolveCount = 0;
    std::optional<std::string> shortCode;
    std::optional<std::string> url;
    std::optional<std::string> linkRegistrationStatus;
    std::optional<std::string> suspendReason;
    std::optional<ShareTime> expiresAt;
    std::optional<ShareTime> createdAt;
    std::optional<std::string> claimedByOrgName;

    bool operator==(const SessionShareInfo &) const = default;
};

struct SnapshotReportInfo
{
    std::string trigger;
    std::string status;
    std::string reducerCheck = "pending";
    std::int64_t consideredCount = 0;
    std::int64_t copiedCount = 0;
    std::int64_t skippedCount = 0;
    std::optional<ShareTime> runAt;

    bool operator==(const SnapshotReportInfo &) const = default;
};

struct SessionLinkReports
{
    std::string linkId;
    std::string direction = "outgoing";
    std::string linkStatus = "active";
    std::vector<SnapshotReportInfo> reports;

    bool operator==(const SessionLinkReports &) const = default;
};

/// A session share as the device knows it: the token opens the shared session, so no text form
/// carries it.
struct PendingSessionShare
{
    std::string token;
    std::string shortCode;
    std::string sessionId;
    SessionShareAudience audience = SessionShareAudience::Viewer;
    SessionShareExpiresPreset expiresPreset = SessionShareExpiresPreset::Default;
    SessionShareOutboxStatus status = SessionShareOutboxStatus::Pending;
    std::optional<std::string> shareId;
    std::int64_t attempts = 0;
    std::optional<std::string> lastError;
    std::optional<ShareTime> createdAt;

    bool operator==(const PendingSessionShare &) const = default;
    /// "PendingSessionShare(token: [REDACTED], shortCode: AB…, ...)".
    std::string toString() const;
};

/// The organisation's share signing key: a secret that lives only in memory and the secure
/// store. The text form masks the key.
struct ShareSigningKey
{
    std::string orgId;
    /// 16 base64url characters for 12 bytes.
    std::string keyId;
    /// Unpadded base64url of the 32 key bytes.
    std::string key;

    bool operator==(const ShareSigningKey &) const = default;
    /// The 32 key bytes; none when `key` is not strict base64url of exactly 32 bytes.
    std::optional<std::string> rawKey() const;
    /// The key id decodes to 12 bytes and the key to 32.
    bool isUsable() const;
    /// "ShareSigningKey(orgId: o, keyId: k, key: [REDACTED])".
    std::string toString() const;
};

struct SessionShareCreated
{
    std::string id;
    std::optional<std::string> url;
    bool linkRegistered = false;
    bool operator==(const SessionShareCreated &) const = default;
};
/// The short code is taken; `id` is the share that holds it.
struct SessionShareCodeCollision
{
    std::string id;
    bool operator==(const SessionShareCodeCollision &) const = default;
};
struct SessionShareTokenMismatch
{
    bool operator==(const SessionShareTokenMismatch &) const = default;
};
using SessionShareCreateOutcome =
    std::variant<SessionShareCreated, SessionShareCodeCollision, SessionShareTokenMismatch>;

struct AcceptShareAccepted
{
    std::string linkId;
    std::string status = "active";
    std::string targetSessionId;
    double reservedHours = 0;
    bool operator==(const AcceptShareAccepted &) const = default;
};
struct AcceptShareQuotaInsufficient
{
    double requiredHours = 0;
    double availableHours = 0;
    bool operator==(const AcceptShareQuotaInsufficient &) const = default;
};
struct AcceptShareSportMismatch
{
    bool operator==(const AcceptShareSportMismatch &) const = default;
};
struct AcceptShareOwnOrg
{
    bool operator==(const AcceptShareOwnOrg &) const = default;
};
struct AcceptShareForbidden
{
    std::string code;
    bool operator==(const AcceptShareForbidden &) const = default;
};
struct AcceptShareAlreadyLinked
{
    std::string code;
    bool operator==(const AcceptShareAlreadyLinked &) const = default;
};
struct AcceptShareEntityDeleting
{
    bool operator==(const AcceptShareEntityDeleting &) const = default;
};
struct AcceptShareNotFound
{
    std::string code;
    bool operator==(const AcceptShareNotFound &) const = default;
};
struct AcceptShareUnexpected
{
    int status = 0;
    std::optional<std::string> code;
    bool operator==(const AcceptShareUnexpected &) const = default;
};
using AcceptShareOutcome =
    std::variant<AcceptShareAccepted, AcceptShareQuotaInsufficient, AcceptShareSportMismatch,
                 AcceptShareOwnOrg, AcceptShareForbidden, AcceptShareAlreadyLinked,
                 AcceptShareEntityDeleting, AcceptShareNotFound, AcceptShareUnexpected>;

} // namespace zavro
