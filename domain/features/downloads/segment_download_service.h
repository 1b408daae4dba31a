#pragma once

#include "core/result/result.h"
#include "domain/models/download/download_records.h"
#include "domain/models/session/session_enums.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

/// The stop of one request of the download engine: one shot, keeping the reason of the first
/// `cancel`. The transfer aborts when it fires. Main thread only; shared by the engine's watch
/// and the transfer.
class SegmentRequestCancellation
{
public:
    SegmentRequestCancellation() = default;
    SegmentRequestCancellation(const SegmentRequestCancellation &) = delete;
    SegmentRequestCancellation &operator=(const SegmentRequestCancellation &) = delete;

    /// Stores the reason and runs every callback once; later calls do nothing.
    void cancel(std::string reason);
    bool isCancelled() const { return m_reason.has_value(); }
    const std::optional<std::string> &reason() const { return m_reason; }
    /// Runs `callback` at once when already cancelled, else on the first `cancel`; the id
    /// removes it again, so a finished transfer leaves nothing behind.
    int onCancel(std::function<void()> callback);
    void removeCallback(int id);

private:
    std::optional<std::string> m_reason;
    int m_nextId = 0;
    std::map<int, std::function<void()>> m_callbacks;
};

/// Headers a source asks for (a box's session cookie); sent only to that source's origin.
using SegmentRequestHeaders = std::map<std::string, std::string>;

/// The Decoding failure of a playlist refused for its size: more bytes or more segments than the
/// downloads take. Such a playlist only grows, so asking for it again soon brings the same answer.
Failure playlistRefusedForSize(std::string message);
/// Whether `failure` is one `playlistRefusedForSize` made.
bool isPlaylistRefusedForSize(const Failure &failure);

/// Every network transfer and local playlist file of the session download engine. A transfer
/// fails with one typed failure the engine acts on: RateLimited is throttling, SourceUnavailable an
/// outage of the source, Unauthorized and PermissionDenied an authorisation problem, Cancelled a
/// stop, a playlist refused for its size `playlistRefusedForSize`, and any other kind a failed
/// attempt. Main thread only; one per process.
class SegmentDownloadService
{
public:
    virtual ~SegmentDownloadService() = default;

    /// Fetches one segment of the media's format into the cache and answers its stored size.
    /// `segment` is the playlist's reference (a name, a relative path or an absolute URL);
    /// `targetDuration` its playlist's target duration (0 when the playlist gives none), which
    /// bounds its size whatever the segment's own line claims; `onProgress` runs for every
    /// received chunk.
    virtual QCoro::Task<Result<std::int64_t>>
    downloadSegment(std::shared_ptr<SegmentRequestCancellation> cancellation,
                    std::string formatType, std::optional<SegmentRequestHeaders> headers,
                    std::string mediaId, std::function<void()> onProgress, std::string baseUrl,
                    std::string segment, std::chrono::microseconds targetDuration) = 0;
    /// Hands the segment of a media registered for playback to the media server, which keeps it
    /// in its own cache; none when it cannot, and the caller then uses `downloadSegment`.
    virtual QCoro::Task<std::optional<Result<std::int64_t>>>
    downloadRegisteredSegment(std::shared_ptr<SegmentRequestCancellation> cancellation,
                              std::string mediaId, std::function<void()> onProgress,
                              std::string baseUrl, std::string segment, MediaSource source) = 0;
    /// Fetches `remoteFilename` under `baseUrl` (the cloud's signed playlist for a cloud URL),
    /// stores its local copy, and with `saveAsFilename` the canonical copy too unless that would
    /// shorten a still open playlist. Answers the text as fetched.
    virtual QCoro::Task<Result<std::string>>
    downloadPlaylist(std::string formatType, std::optional<SegmentRequestHeaders> headers,
                     std::string mediaId, std::string remoteFilename, std::string baseUrl,
                     std::optional<std::string> saveAsFilename) = 0;
    virtual Result<PlaylistParseResult> parsePlaylistContent(const std::string &text) const = 0;
    /// The same, worked out off the main thread, so that a long playlist never holds up the
    /// event loop (the player's requests among them).
    virtual QCoro::Task<Result<PlaylistParseResult>>
    parsePlaylistInBackground(std::string text) = 0;

    /// The text of the media's named playlist file; none when there is none.
    virtual std::optional<std::string> readLocalPlaylist(const std::string &formatType,
                                                         const std::string &mediaId,
                                                         const std::string &fileName) = 0;
    /// Replaces the media's canonical playlist by a complete file.
    virtual Result<void> writeLocalPlaylist(const std::string &content, const std::string &fileName,
                                            const std::string &formatType,
                                            const std::string &mediaId) = 0;
    virtual Result<void> deleteLocalPlaylist(const std::string &formatType,
                                             const std::string &mediaId,
                                             const std::string &fileName) = 0;

    /// After a rejected request: true when a fresh download capability was obtained; always
    /// false for the recorder box.
    virtual QCoro::Task<bool> recoverAuthorization(std::string mediaId, MediaSource source) = 0;
    /// The media's signed cloud playlist URL; none when the cloud gives none.
    virtual QCoro::Task<std::optional<std::string>>
    resolveCloudPlaylistUrl(std::string mediaId) = 0;

    /// Forgets every capability and deletes the whole download folder.
    virtual Result<void> deleteAllMedia() = 0;
    /// Deletes one media's folder with every format in it.
    virtual Result<void> deleteMediaDirectory(const std::string &mediaId) = 0;
    /// Deletes what the media server's cache keeps of the track, under every owner and number.
    virtual Result<void> deleteV2TrackData(const std::string &trackId) = 0;
};

} // namespace zavro
