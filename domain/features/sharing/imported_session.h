#pragma once

#include "domain/features/sharing/session_share_models.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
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
    /// The shared session's id, the inbox row's key.
    std::string sessionId;

    bool operator==(const ImportedSession &) const = default;
};

} // namespace zavro
