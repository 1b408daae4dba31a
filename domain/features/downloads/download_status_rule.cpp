/*
 * Derives download statuses, durations and time ranges from segment lists and per-video records,
 * as pure functions that keep no state. `mediaDurationsOf` yields a video's record and the
 * `allDelivered` flag that `mediaDownloadStatus` takes along with the transfer state. The
 * resulting statuses have to be stored in the records before `sessionDownloadStatus` folds them
 * into one. In both status functions the first matching check wins, so their order is the
 * precedence.
 */
#include "domain/features/downloads/download_status_rule.h"

#include <algorithm>

namespace zavro {

namespace {

bool anyWith(const std::vector<MediaDownloadProgress> &media, DownloadStatus status)
{
    return std::any_of(media.begin(), media.end(),
                       [status](const MediaDownloadProgress &m) { return m.status == status; });
}

bool allWith(const std::vector<MediaDownloadProgress> &media, DownloadStatus status)
{
    // `std::all_of` is true for an empty list; without this check a session with no videos would
    // show as completed.
    return !media.empty() &&
           std::all_of(media.begin(), media.end(),
                       [status](const MediaDownloadProgress &m) { return m.status == status; });
}

} // namespace

DownloadStatus mediaDownloadStatus(const MediaDownloadProgress &media, bool allDelivered,
                                   const MediaTransferState &transfer)
{
    // A running transfer whose source is unreachable falls through and is judged by its record, so
    // a partly downloaded video shows as paused.
    if (transfer.running && transfer.sourceReachable)
        return DownloadStatus::Downloading;
    if (media.invalidSegmentCount > 0 || transfer.segmentsGivenUp)
        return DownloadStatus::Failed;
    // A fully delivered video with an open playlist and no reachable source fails this check and
    // ends up paused through the next one.
    if (allDelivered && !media.isLegacyManifest &&
        (media.manifestIsFinal || transfer.sourceReachable))
        return DownloadStatus::Completed;
    if (media.bytesDownloaded >= 1 && media.downloadedDuration > std::chrono::milliseconds{0})
        return DownloadStatus::Paused;
    return DownloadStatus::Idle;
}

DownloadStatus sessionDownloadStatus(const std::vector<MediaDownloadProgress> &media,
                                     bool bytesShowPaused)
{
    if (allWith(media, DownloadStatus::Completed))
        return DownloadStatus::Completed;
    if (anyWith(media, DownloadStatus::Downloading))
        return DownloadStatus::Downloading;
    if (anyWith(media, DownloadStatus::Failed))
        return DownloadStatus::Failed;
    const bool anyBytes = std::any_of(media.begin(), media.end(),
                                      [](const auto &m) { return m.bytesDownloaded > 0; });
    // One completed and one idle video give paused with `bytesShowPaused` if either holds bytes,
    // and idle without it.
    if (anyWith(media, DownloadStatus::Paused) || (bytesShowPaused && anyBytes))
        return DownloadStatus::Paused;
    return DownloadStatus::Idle;
}

MediaDownloadProgress mediaDurationsOf(const std::string &mediaId, const std::string &formatType,
                                       const std::vector<SegmentInfo> &segments,
                                       const std::set<std::string> &delivered, bool &allDelivered)
{
    MediaDownloadProgress progress;
    progress.mediaId = mediaId;
    progress.formatType = formatType;
    // Starts false for an empty list, so a video without known segments never counts as delivered.
    // Status and byte counts are left for the caller to fill in.
    allDelivered = !segments.empty();
    for (const auto &segment : segments) {
        progress.totalDuration += segment.duration;
        if (delivered.count(segment.filename))
            progress.downloadedDuration += segment.duration;
        else
            allDelivered = false;
    }
    return progress;
}

std::vector<DownloadedMediaRange> downloadedRangesOf(const std::vector<SegmentInfo> &segments,
                                                     const std::set<std::string> &delivered)
{
    std::vector<DownloadedMediaRange> ranges;
    std::chrono::microseconds at{0};
    std::optional<DownloadedMediaRange> run;
    // `at` is the start of the current segment and advances over missing ones too, so ranges stay
    // on the video's timeline. With four segments of 4 s and only the third missing, the result is
    // 0–8 s and 12–16 s.
    for (const auto &segment : segments) {
        if (delivered.count(segment.filename)) {
            if (!run)
                run = DownloadedMediaRange{at, at};
            run->end = at + segment.duration;
        } else if (run) {
            ranges.push_back(*run);
            run.reset();
        }
        at += segment.duration;
    }
    // A run that reaches the last segment has no gap after it to close it, so it is added here.
    if (run)
        ranges.push_back(*run);
    return ranges;
}

MediaDownloadProgress notDownloadedProgressOf(const Media &media)
{
    MediaDownloadProgress progress;
    progress.mediaId = media.uuid;
    progress.formatType = media.format ? media.format->type : std::string{};
    progress.totalDuration = recordDurationOf(media.duration);
    progress.status = DownloadStatus::Idle;
    return progress;
}

} // namespace zavro
