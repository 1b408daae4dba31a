#pragma once

#include "core/result/result.h"
#include "domain/features/downloads/session_download_progress.h"
#include "domain/features/downloads/storage_full_policy.h"
#include "domain/features/downloads/upload_progress.h"

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// Who started a session's download: the user, or the automatic download.
enum class DownloadOrigin { Manual, Auto };

/// Where a video's download lies: the per-video download folder, or the media server's cache tree.
enum class DownloadCacheSchema { Legacy, V2 };

/// The throttling control's answer to one throttled request.
enum class BackpressureChange { EpisodeStarted, Escalated, Absorbed };

/// The throttling control's answer to one delivered segment.
enum class BackpressureRecovery { None, Grew, EpisodeEnded };

/// A source's outage back-off's answer to one outage.
enum class SourceOutageChange { Started, Escalated, Absorbed };

/// A session's authorisation to fetch its media.
enum class BatchAuthorization { Granted, Recovering, Denied };

/// A format type as format folders are matched: ASCII letters lower-cased and every "_" removed,
/// so "HlsHevc" and "hls_hevc" name one folder. Other bytes stay as they are.
std::string normalizeDownloadFormatType(std::string_view formatType);

/// One segment of a video's playlist as the download engine reads it.
struct SegmentInfo
{
    /// The stable local file name.
    std::string filename;
    /// 0-based position among the playlist's segments.
    std::int64_t index = 0;
    /// The playlist duration; the reader rounds it to whole milliseconds.
    std::chrono::microseconds duration{0};
    /// The absolute URL when the playlist gives one (a URI with a scheme).
    std::optional<std::string> remoteUrl;

    bool operator==(const SegmentInfo &) const = default;
};

/// What the download engine needs of a media playlist.
struct PlaylistParseResult
{
    /// In playlist order.
    std::vector<SegmentInfo> segments;
    /// The playlist is closed: the recording has ended.
    bool hasEndTag = false;
    /// The parsed text, unchanged.
    std::string content;
    /// The playlist's "#EXT-X-TARGETDURATION": the most a segment of it may last, whatever its own
    /// line claims; 0 when the playlist gives none.
    std::chrono::seconds targetDuration{0};

    bool operator==(const PlaylistParseResult &) const = default;
};

/// One format folder of one video: the key of every per-format table and lock of the downloads.
/// The format is kept normalised, so every spelling of one folder ("HlsH264", "hls_h264") is one
/// key.
struct MediaFormatKey
{
    std::string mediaId;
    std::string formatType;

    static MediaFormatKey of(std::string mediaId, const std::string &formatType)
    {
        return {std::move(mediaId), normalizeDownloadFormatType(formatType)};
    }
    bool operator==(const MediaFormatKey &) const = default;
    auto operator<=>(const MediaFormatKey &) const = default;
};

/// Bytes the application's data takes, in four classes.
struct StorageUsage
{
    std::int64_t downloadsBytes = 0;
    std::int64_t databaseBytes = 0;
    std::int64_t cacheBytes = 0;
    std::int64_t logsBytes = 0;

    bool operator==(const StorageUsage &) const = default;
};

/// One reading of the storage budget.
struct StorageBudget
{
    /// None means no cap.
    std::optional<std::int64_t> capBytes;
    std::int64_t floorBytes = 0;
    std::optional<std::int64_t> freeDiskBytes;
    StorageUsage usage;
    StorageFullPolicy policy = StorageFullPolicy::AskUser;

    bool operator==(const StorageBudget &) const = default;

    /// Downloads and the database: what counts against the budget (cache and logs do not).
    std::int64_t usedBytes() const;
    /// The smaller of the cap and what the disk allows (used + free − floor, clamped to
    /// 0..2^62); either alone when the other is unknown; none when both are.
    std::optional<std::int64_t> effectiveBudgetBytes() const;
    /// The effective budget minus the used bytes, never below 0; none without an effective
    /// budget.
    std::optional<std::int64_t> headroomBytes() const;
    /// More is used than the effective budget allows (equal is not over).
    bool isOverCap() const;
};

/// Stored names: exactly the value's name, case-sensitive both ways.
std::string_view downloadStatusName(DownloadStatus status);
Result<DownloadStatus> downloadStatusFromName(std::string_view name);
std::string_view uploadPhaseName(UploadPhase phase);
Result<UploadPhase> uploadPhaseFromName(std::string_view name);
Result<StorageFullPolicy> storageFullPolicyFromName(std::string_view name);
/// "manual" or "auto", as the download origin table stores it.
std::string_view downloadOriginName(DownloadOrigin origin);
Result<DownloadOrigin> downloadOriginFromName(std::string_view name);

/// Text forms for logs: "DownloadStatus.completed", "BackpressureChange.escalated".
std::string toString(DownloadStatus value);
std::string toString(UploadPhase value);
std::string toString(StorageFullPolicy value);
std::string toString(DownloadOrigin value);
std::string toString(DownloadCacheSchema value);
std::string toString(BackpressureChange value);
std::string toString(BackpressureRecovery value);
std::string toString(SourceOutageChange value);
std::string toString(BatchAuthorization value);

/// "TypeName(field: value, ...)" in declaration order.
std::string toString(const DownloadedMediaRange &range);
std::string toString(const MediaDownloadProgress &progress);
std::string toString(const SessionDownloadProgress &progress);
std::string toString(const SegmentInfo &segment);
std::string toString(const UploadProgress &progress);
std::string toString(const StorageUsage &usage);
std::string toString(const StorageBudget &budget);

/// Combines every field in declaration order, so equal records hash equal.
std::size_t hashValue(const MediaDownloadProgress &progress);
std::size_t hashValue(const SessionDownloadProgress &progress);

} // namespace zavro
