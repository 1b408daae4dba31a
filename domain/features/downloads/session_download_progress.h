#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// Where a session's download stands.
enum class DownloadStatus {
    Reconciling,
    Pending,
    Idle,
    Downloading,
    Paused,
    Completed,
    Failed,
    Cancelled
};

/// A record's duration in whole milliseconds (toward zero), as logs and support documents write
/// it; `.count()` alone would give microseconds.
inline std::int64_t wholeMillisecondsOf(std::chrono::microseconds duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

/// The longest a record's duration can be: what the playlist reader accepts for one segment.
inline constexpr std::chrono::microseconds longestRecordDuration =
    std::chrono::seconds{1'000'000'000};

/// A video's own duration, in whole milliseconds as its document or box gives it, as the records
/// keep it: none and a negative one count as zero, and one beyond `longestRecordDuration` as that,
/// so a peer's huge value overflows neither the conversion nor a session's sum.
inline std::chrono::microseconds recordDurationOf(std::optional<std::chrono::milliseconds> duration)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    if (!duration || duration->count() <= 0)
        return std::chrono::microseconds{0};
    if (*duration >= duration_cast<milliseconds>(longestRecordDuration))
        return longestRecordDuration;
    return *duration;
}

/// `downloaded` over `total`, each cut to whole milliseconds first (toward zero), so the stored
/// progress column and every view agree; 0 while the total is under 1 ms. Not clamped.
inline double downloadedFraction(std::chrono::microseconds downloaded,
                                 std::chrono::microseconds total)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto all = duration_cast<milliseconds>(total).count();
    const auto done = duration_cast<milliseconds>(downloaded).count();
    return all < 1 ? 0.0 : double(done) / double(all);
}

/// A stretch of a video held on this device, in media time; `start` is inside, `end` is not.
struct DownloadedMediaRange
{
    std::chrono::microseconds start{0};
    std::chrono::microseconds end{0};

    bool contains(std::chrono::microseconds position) const
    {
        return start <= position && position < end;
    }
    bool operator==(const DownloadedMediaRange &) const = default;
};

/// One video of a downloading session.
struct MediaDownloadProgress
{
    std::string mediaId;
    std::chrono::microseconds totalDuration{0};
    std::chrono::microseconds downloadedDuration{0};
    std::int64_t bytesDownloaded = 0;
    /// "HlsHevc" or "HlsH264"; empty when the engine does not know it yet.
    std::string formatType;
    DownloadStatus status = DownloadStatus::Idle;
    std::vector<DownloadedMediaRange> downloadedRanges;
    bool manifestIsFinal = false;
    /// Written by an older version whose manifests may miss segments.
    bool isLegacyManifest = false;
    std::int64_t invalidSegmentCount = 0;

    bool operator==(const MediaDownloadProgress &) const = default;
};

/// The download of one session over all its videos, as the download engine reports it.
struct SessionDownloadProgress
{
    std::string sessionId;
    /// First the videos whose playlist is resolved, then those still waiting for it.
    std::vector<MediaDownloadProgress> media;
    DownloadStatus status = DownloadStatus::Idle;
    /// No source the session's videos come from is reachable.
    bool sourceUnavailable = false;

    /// Every video's recording has ended, so the total will not grow any more; false while no
    /// video is known. Derived, so it can never disagree with the videos.
    bool manifestIsFinal() const
    {
        if (media.empty())
            return false;
        for (const auto &m : media)
            if (!m.manifestIsFinal)
                return false;
        return true;
    }

    std::chrono::microseconds totalDuration() const
    {
        std::chrono::microseconds sum{0};
        for (const auto &m : media)
            sum += m.totalDuration;
        return sum;
    }
    std::chrono::microseconds downloadedDuration() const
    {
        std::chrono::microseconds sum{0};
        for (const auto &m : media)
            sum += m.downloadedDuration;
        return sum;
    }
    std::int64_t bytesDownloaded() const
    {
        std::int64_t sum = 0;
        for (const auto &m : media)
            sum += m.bytesDownloaded;
        return sum;
    }
    /// See `downloadedFraction`.
    double progress() const { return downloadedFraction(downloadedDuration(), totalDuration()); }

    bool operator==(const SessionDownloadProgress &) const = default;
};

} // namespace zavro
