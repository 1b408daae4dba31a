#pragma once

#include <chrono>
#include <cstdint>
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

/// A stretch of a video held on this device, in media time; `start` is inside, `end` is not.
struct DownloadedMediaRange
{
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds end{0};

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
    std::chrono::milliseconds totalDuration{0};
    std::chrono::milliseconds downloadedDuration{0};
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

    std::chrono::milliseconds totalDuration() const
    {
        std::chrono::milliseconds sum{0};
        for (const auto &m : media)
            sum += m.totalDuration;
        return sum;
    }
    std::chrono::milliseconds downloadedDuration() const
    {
        std::chrono::milliseconds sum{0};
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
    /// Downloaded over total duration in whole milliseconds; 0 while the total is under 1 ms.
    double progress() const
    {
        const auto total = totalDuration().count();
        return total < 1 ? 0.0 : double(downloadedDuration().count()) / double(total);
    }

    bool operator==(const SessionDownloadProgress &) const = default;
};

} // namespace zavro
