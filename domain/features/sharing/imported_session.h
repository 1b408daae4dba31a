#pragma once

#include "domain/features/sharing/session_share_models.h"
#include "domain/models/session/video_preview_timeline.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// Where the share an imported session came from stands ("active", "revoked", "expired",
/// "claimed", "terminal_failed" in the inbox's rows; any other word reads as active).
enum class ImportedShareStatus { Active, Revoked, Expired, Claimed, TerminalFailed };

/// Where a shared video stands ("uploaded", "live", "pending", "blocked", "uploading",
/// "available", "failed", "purged"; "pending" when the inbox names none).
enum class ImportedSessionVideoStatus {
    Uploaded,
    Live,
    Pending,
    Blocked,
    Uploading,
    Available,
    Failed,
    Purged
};

/// "active", "revoked", "expired", "claimed", "terminal_failed".
const char *importedShareStatusWire(ImportedShareStatus status);
/// Any other text reads as `Active`.
ImportedShareStatus importedShareStatusFromWire(std::string_view text);
/// The value's name in lower case.
const char *importedSessionVideoStatusWire(ImportedSessionVideoStatus status);
/// Any other text reads as `Pending`.
ImportedSessionVideoStatus importedSessionVideoStatusFromWire(std::string_view text);

/// One video of a session that another organisation shared into the inbox.
struct ImportedSessionVideo
{
    std::string id;
    std::chrono::system_clock::time_point startedAt;
    std::optional<std::string> cameraName;
    std::optional<std::int64_t> durationSeconds;
    std::optional<std::string> hlsUrl;
    /// Maps session time onto the video: position = (time − `startedAt`) / `timelineScale`.
    double timelineScale = 1.0;
    ImportedSessionVideoStatus status = ImportedSessionVideoStatus::Pending;
    std::optional<std::string> metadataUrl;
    /// State of the video's placement on the session clock.
    std::string timelineStatus = "confirmed";
    /// Where that placement came from.
    std::optional<std::string> timelineSource;
    std::optional<double> timelineConfidence;
    std::optional<VideoPreviewTimelineSet> previewTimeline;

    bool operator==(const ImportedSessionVideo &) const = default;
};

/// A session that another organisation shared with the user, as the inbox stores it.
struct ImportedSession
{
    std::string sessionName;
    std::chrono::system_clock::time_point sessionDate;
    std::string sport;
    std::optional<std::string> sourceCreator;
    /// In stored order.
    std::vector<ImportedSessionVideo> videos;
    std::optional<std::string> homeEntityId;
    /// For share imports the sharing team's name.
    std::optional<std::string> homeEntityName;
    std::optional<std::string> awayEntityId;
    /// For share imports the opponent's name.
    std::optional<std::string> awayEntityName;
    /// Present exactly on share imports.
    std::optional<std::string> shareToken;
    ImportedShareStatus shareStatus = ImportedShareStatus::Active;
    /// The shared session's match events (share imports only).
    std::vector<ImportedSessionEvent> events;
    /// The inbox row's key: the share session key of a share import, the cloud's session id of
    /// an import from a scene link.
    std::string sessionId;
    /// Share imports: the share session key again; imports from a scene link: the link's code.
    std::string code;
    /// The recording box, from session metadata; absent for share imports.
    std::optional<std::string> recorderId;
    /// When the row was first written; later writes keep it.
    std::chrono::system_clock::time_point importedAt;
    /// When the content was last written; the Unix epoch for a row that only points to a
    /// session.
    std::chrono::system_clock::time_point lastMetadataRefreshAt;
    /// The source's own update time; the Unix epoch for a pointer-only row.
    std::chrono::system_clock::time_point metadataUpdatedAt;
    /// The snapshot revision last written, as decimal text.
    std::optional<std::string> lastRevision;
    std::optional<std::chrono::system_clock::time_point> lastSuccessAt;
    /// When the share's status was last polled.
    std::optional<std::chrono::system_clock::time_point> lastCheckedAt;
    /// The final session state that ended polling; once set it stays.
    std::optional<std::string> terminalReason;

    /// A row that only points to a session: its content has never been written.
    bool isPointerOnly() const
    {
        return lastMetadataRefreshAt == std::chrono::system_clock::time_point{};
    }

    bool operator==(const ImportedSession &) const = default;
};

/// One scene the user saved from a scene link.
struct InboxScene
{
    /// The scene link's code, the row's key.
    std::string code;
    std::string longUrl;
    std::string sessionId;
    std::string videoId;
    double startSeconds = 0;
    double durationSeconds = 0;
    /// The first save; later saves keep it.
    std::chrono::system_clock::time_point savedAt;
    /// The last save.
    std::chrono::system_clock::time_point lastOpenedAt;
    std::optional<std::string> title;
    std::optional<std::string> creator;
    std::optional<std::string> thumbnailUrl;

    bool operator==(const InboxScene &) const = default;
};

/// The inbox row of a session share: "share_" and the first 24 lowercase hex digits of the
/// SHA-1 of the token's UTF-8 bytes, the same on every device and run.
std::string shareSessionKey(std::string_view token);

} // namespace zavro
