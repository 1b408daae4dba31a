#pragma once

#include "domain/features/downloads/segment_download_service.h"
#include "domain/features/downloads/session_download_progress.h"
#include "domain/models/session/media.h"

#include <set>
#include <string>
#include <vector>

namespace zavro {

/// What a video's transfer adds to its record: a settled video (a stopped download, or what the
/// disk holds) has nothing running, no reachable source and no given-up segment.
struct MediaTransferState
{
    /// The session has workers, queued, held or retrying segments.
    bool running = false;
    /// A source of the video is reachable.
    bool sourceReachable = false;
    /// A segment outside the end the source cannot deliver was given up.
    bool segmentsGivenUp = false;
};

/// The one rule of what a video's download shows, for a running download, a stopped one and a
/// reconciliation from disk alike: downloading while it runs and a source is reachable, else
/// failed with an invalid or given-up segment, else completed with every segment on disk (an
/// open playlist counts only while its source is reachable, an older version's window never),
/// else paused with bytes and time on disk, else idle. `allDelivered` says whether every one of
/// its (at least one) segments is on disk.
DownloadStatus mediaDownloadStatus(const MediaDownloadProgress &media, bool allDelivered,
                                   const MediaTransferState &transfer = {});

/// The one rule of what a session's download shows over its videos: completed when every one is,
/// else downloading when one is, else failed when one is, else paused when one is or, with
/// `bytesShowPaused`, when one holds bytes, else idle. A settled session passes
/// `bytesShowPaused`; a running one only while some of its videos wait for their playlist.
DownloadStatus sessionDownloadStatus(const std::vector<MediaDownloadProgress> &media,
                                     bool bytesShowPaused);

/// The video's record with its played and downloaded durations over `segments`; `allDelivered`
/// says whether every one of its (at least one) segments is on disk.
MediaDownloadProgress mediaDurationsOf(const std::string &mediaId, const std::string &formatType,
                                       const std::vector<SegmentInfo> &segments,
                                       const std::set<std::string> &delivered, bool &allDelivered);

/// Every maximal run of `delivered` segments as one stretch of media time.
std::vector<DownloadedMediaRange> downloadedRangesOf(const std::vector<SegmentInfo> &segments,
                                                     const std::set<std::string> &delivered);

/// A video of which nothing is known on disk: its own duration as total, idle.
MediaDownloadProgress notDownloadedProgressOf(const Media &media);

} // namespace zavro
