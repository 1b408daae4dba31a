#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/features/downloads/active_download_state.h"
#include "domain/features/downloads/segment_download_service.h"
#include "domain/features/downloads/session_download_dependencies.h"
#include "domain/models/session/media.h"

#include <QCoro/QCoroTask>
#include <QRandomGenerator>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class DownloadSourceReachability;
class LivePlaylistRefresh;
class SourceFallback;
template <typename T> class SharedOutcome;

/// A video's playlist and how its segments are asked. A playlist comes from the disk when it is
/// final (or every source is out of reach), else from the first source that answers, and the
/// longer of an open local and an open fetched one wins; its missing segments are queued, an
/// open one refreshed live. One resolution per video and session at a time, and every fetch
/// and read of one playlist under its process-wide lock. A source's playlist refused for its
/// size is not asked again during its growing back-off, unless the user asks for a download.
/// Main thread only; owned by the engine, whose `alive` token and tasks it shares.
class PlaylistResolver
{
public:
    /// The name the local playlist is kept under.
    static constexpr const char *canonicalPlaylist = "playlist-vod.m3u8";

    PlaylistResolver(const SessionDownloadDependencies &deps,
                     const DownloadSourceReachability &sources, SourceFallback &fallback,
                     LivePlaylistRefresh &liveRefresh, TaskSet &tasks, std::shared_ptr<bool> alive);

    /// Resolves the video's playlist into the session and queues what is missing; callers of
    /// one video share the running resolution. Whether a source of the video is reachable.
    QCoro::Task<bool> addMedia(ActiveDownloadStatePtr state, Media media);
    /// The local playlist under the playlist lock: the canonical name first, then the legacy
    /// ones, which `promoteLegacy` renames to the canonical one.
    QCoro::Task<std::optional<std::string>>
    readLocalPlaylist(std::string formatType, std::string mediaId, bool promoteLegacy);
    /// From the first source that answers; a source whose refusal for size still holds is not
    /// asked, and that refusal is the answer when no other source is reachable.
    QCoro::Task<Result<std::string>> fetchPlaylist(std::string formatType,
                                                   std::optional<SegmentRequestHeaders> headers,
                                                   std::string mediaId,
                                                   std::vector<RemoteUrl> sources,
                                                   std::optional<std::string> saveAs);
    /// The user asked for a download: every refused playlist may be asked again at once.
    void forgetPlaylistRefusals();
    /// How the segment is asked from that source: its playlist's absolute URL, else its file
    /// name, else for the cloud the signed URL from the media's cloud playlist.
    QCoro::Task<Result<std::string>> segmentReference(ActiveDownloadStatePtr state,
                                                      DownloadQueueItem item, RemoteUrl source);

    /// The playlist name asked under a source's folder: its own name when that is a plain
    /// ".m3u8" one, else "stream.m3u8".
    static std::string remotePlaylistFilenameFor(const RemoteUrl &source);
    /// At most 30 segments with a media sequence above 0: a window an older version kept, never
    /// taken as a complete recording.
    static bool looksLikeBoundedLegacyManifest(const PlaylistParseResult &playlist);

private:
    using Job = SharedOutcome<bool>;
    /// A source's playlist of one video refused for its size, and when it may be asked again.
    struct PlaylistRefusal
    {
        Failure failure;
        int refusals = 0;
        std::chrono::steady_clock::time_point retryAt;
    };
    using PlaylistSourceKey = std::pair<MediaFormatKey, MediaSource>;

    QCoro::Task<void> runResolution(std::shared_ptr<bool> alive, ActiveDownloadStatePtr state,
                                    Media media, std::shared_ptr<Job> job);
    QCoro::Task<bool> resolveAndQueueMedia(ActiveDownloadStatePtr state, Media media);
    QCoro::Task<std::vector<RemoteUrl>> withCloudSource(std::string mediaId,
                                                        std::vector<RemoteUrl> sources);
    QCoro::Task<Result<PlaylistParseResult>>
    resolvePlaylistLocked(std::string formatType, std::optional<SegmentRequestHeaders> headers,
                          std::string mediaId, std::vector<RemoteUrl> sources);
    std::optional<std::string> readCanonicalPlaylistLocked(const std::string &formatType,
                                                           const std::string &mediaId,
                                                           bool promoteLegacy = true);
    /// One source's playlist, or its refusal for size while that holds; notes the answer.
    QCoro::Task<Result<std::string>> fetchPlaylistFrom(std::string formatType,
                                                       std::optional<SegmentRequestHeaders> headers,
                                                       std::string mediaId, RemoteUrl source,
                                                       std::optional<std::string> saveAs);
    /// The refusal for size of the source's playlist of the media while its back-off runs.
    std::optional<Failure> heldPlaylistRefusal(const std::string &mediaId,
                                               const std::string &formatType,
                                               MediaSource source) const;
    /// Starts or lengthens the back-off of a refusal for size; a playlist that came ends it.
    void notePlaylistAnswer(const std::string &mediaId, const std::string &formatType,
                            MediaSource source, const Result<std::string> &answer);
    QCoro::Task<Result<PlaylistParseResult>> cloudManifest(ActiveDownloadStatePtr state,
                                                           std::string mediaId, RemoteUrl source);
    QCoro::Task<void>
    runCloudManifest(std::shared_ptr<bool> alive, ActiveDownloadStatePtr state, std::string mediaId,
                     RemoteUrl source,
                     std::shared_ptr<SharedOutcome<Result<PlaylistParseResult>>> job);

    const SessionDownloadDependencies &m_deps;
    const DownloadSourceReachability &m_sources;
    SourceFallback &m_fallback;
    LivePlaylistRefresh &m_liveRefresh;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    std::map<PlaylistSourceKey, PlaylistRefusal> m_playlistRefusals;
    QRandomGenerator m_refusalRandom{QRandomGenerator::system()->generate()};
    ZavroLogger m_log{"SessionDownloadEngine"};
};

} // namespace zavro
