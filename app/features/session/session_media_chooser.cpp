/*
 * Picks the video that plays a given session time and, where a download covers that time, turns it
 * into an archive variant served through the media server. The choice combines three inputs: the
 * newest download progress, the reach of each video's sources, and the track key kept by
 * `rememberTrack`. `playableLocalRanges` is the common ground: both the variant lookup and the
 * check for a missed offline copy test a position against its ranges. Most callers pass the online
 * state in, so an answer holds for that state and the progress stored at the time.
 */
#include "app/features/session/session_media_chooser.h"

#include "app/features/session/session_media_selection.h"

#include "domain/features/media/media_server.h"
#include "playback/video_track_assembly.h"

#include <algorithm>

namespace zavro {

using std::chrono::microseconds;
using TimePoint = std::chrono::system_clock::time_point;

void SessionMediaChooser::rememberTrack(const Media &media)
{
    m_trackSelectionKey = DomainVideoTrackAdapter{}.fromDomain(media).selectionKey();
}

std::optional<SessionDownloadProgress>
SessionMediaChooser::updateProgress(SessionDownloadProgress progress)
{
    // The old progress is handed back in the same step, so a caller can compare the two without
    // keeping its own copy.
    return std::exchange(m_progress, std::move(progress));
}

bool SessionMediaChooser::onlyLocalCopyServes(const Media &media, const OnlineState &online)
{
    std::vector<MediaSource> sources;
    // A video without a format or without remotes counts as having the server as its one source,
    // so the list is never empty and `all_of` cannot be true by default.
    if (media.format && !media.format->remoteUrls.empty()) {
        for (const auto &remote : media.format->remoteUrls)
            sources.push_back(remote.source);
    } else {
        sources.push_back(MediaSource::Server);
    }
    return std::all_of(sources.begin(), sources.end(), [&](MediaSource source) {
        // A recorder source is lost as soon as the recorder is unreachable. Any other source needs
        // both signs, an offline network and an unreachable server: with the network up and the
        // server silent, the answer is still false.
        return source == MediaSource::Recorder
                   ? !online.recorderReachable
                   : online.network == ConnectivityStatus::Offline && !online.serverReachable;
    });
}

const MediaDownloadProgress *SessionMediaChooser::localProgressFor(const Media &media) const
{
    if (!m_progress)
        return nullptr;
    for (const auto &p : m_progress->media) {
        // Progress may be filed under the uuid or the recording id, so both are tried. The pointer
        // leads into `m_progress` and must not be kept across `updateProgress`.
        if (p.mediaId == media.uuid || (media.recordingId && p.mediaId == *media.recordingId))
            return &p;
    }
    return nullptr;
}

std::optional<microseconds> SessionMediaChooser::offlineViewEnd(const Media &media) const
{
    if (!m_server)
        return std::nullopt;
    const auto *progress = localProgressFor(media);
    // The downloaded format type goes first, since it describes the local files; the video's own
    // format may be of another type. The literal serves when neither is known.
    std::string type = progress && !progress->formatType.empty() ? progress->formatType
                       : media.format                            ? media.format->type
                                                                 : "HlsHevc";
    std::vector<std::string> ids;
    // Ids are tried in the order progress, recording id, uuid. Empty and repeated ones are left
    // out so that the server is not asked twice; the first id with a known duration wins.
    const auto push = [&ids](const std::string &id) {
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    if (progress)
        push(progress->mediaId);
    if (media.recordingId)
        push(*media.recordingId);
    push(media.uuid);
    for (const auto &id : ids) {
        if (auto end = m_server->offlineViewDuration(id, type))
            return end;
    }
    return std::nullopt;
}

std::vector<DownloadedMediaRange>
SessionMediaChooser::playableLocalRanges(const Media &media, const OnlineState &online) const
{
    const auto *progress = localProgressFor(media);
    // While a remote source can still serve, the downloaded ranges are given as they are, gaps
    // included. Otherwise the offline view's length replaces them with one range from zero.
    if (!onlyLocalCopyServes(media, online))
        return progress ? progress->downloadedRanges : std::vector<DownloadedMediaRange>{};
    const auto end = offlineViewEnd(media);
    if (!end) {
        // Without a known view length only a stretch that begins at zero counts. Ranges 0–40 s and
        // 60–90 s give 0–40 s; ranges starting at 10 s give nothing.
        if (progress && !progress->downloadedRanges.empty() &&
            progress->downloadedRanges.front().start == microseconds{0})
            return {progress->downloadedRanges.front()};
        return {};
    }
    if (*end <= microseconds{0})
        return {};
    return {DownloadedMediaRange{microseconds{0}, *end}};
}

bool SessionMediaChooser::offlineCopyMisses(const Media &media, TimePoint time,
                                            const OnlineState &online) const
{
    if (!onlyLocalCopyServes(media, online))
        return false;
    const auto ranges = playableLocalRanges(media, online);
    // No known local range is not a miss: the answer is false, and `mediaForSessionTime` may still
    // pick the video by its coverage alone.
    if (ranges.empty())
        return false;
    const auto position = media.positionForSessionTime(time);
    return std::none_of(ranges.begin(), ranges.end(),
                        [&](const DownloadedMediaRange &r) { return r.contains(position); });
}

std::optional<Media>
SessionMediaChooser::localArchiveVariantForTime(const Media &media, TimePoint time,
                                                const OnlineState &online) const
{
    if (!m_server)
        return std::nullopt;
    const auto ranges = playableLocalRanges(media, online);
    const auto position = media.positionForSessionTime(time);
    // An empty range list also ends here, since `none_of` holds for it; the later `ranges.back()`
    // relies on that.
    if (std::none_of(ranges.begin(), ranges.end(),
                     [&](const DownloadedMediaRange &r) { return r.contains(position); }))
        return std::nullopt;
    const auto *progress = localProgressFor(media);
    const std::string id = progress ? progress->mediaId : media.recordingId.value_or(media.uuid);
    const std::string type = progress && !progress->formatType.empty() ? progress->formatType
                             : media.format                            ? media.format->type
                                                                       : "HlsHevc";
    std::optional<MediaFormat> format;
    // Without remotes the format is built from the local copy alone. With them, the proxy request
    // names the archive playlists too, the first remote being the primary source.
    if (!media.format || media.format->remoteUrls.empty()) {
        format = m_server->localHlsMediaFormat(id, type);
    } else {
        const auto &remotes = media.format->remoteUrls;
        ProxyHlsRequest request;
        request.mediaId = id;
        request.type = type;
        request.vodSource = archiveSourceOf(remotes.front().url);
        request.vodPlaylistName = "vod.m3u8";
        request.primarySource = remotes.front().source;
        for (std::size_t i = 1; i < remotes.size(); ++i) {
            // An entry equal to the first is already the primary source, so it is not added again.
            if (!(remotes[i] == remotes.front()))
                request.additionalRemotes.emplace(remotes[i].source,
                                                  archiveSourceOf(remotes[i].url));
        }
        format = m_server->proxyHlsMediaFormat(request);
        if (!format)
            return std::nullopt;
    }
    // The recording's total length is preferred, then the end of the last local range, and a
    // longer duration of the video itself wins over both. A total of 600 s with a video duration
    // of 620 s gives 620 s.
    microseconds duration = progress && progress->totalDuration > microseconds{0}
                                ? progress->totalDuration
                                : ranges.back().end;
    if (media.duration && recordDurationOf(media.duration) >= duration)
        duration = recordDurationOf(media.duration);
    Media variant = media;
    // The video's own duration is whole milliseconds, as its document keeps it.
    variant.duration = std::chrono::duration_cast<std::chrono::milliseconds>(duration);
    // The variant plays as a finished archive even when the video it came from is live. It keeps
    // the uuid, so callers still recognise the video.
    variant.isLive = false;
    variant.isStatic = true;
    variant.format = std::move(format);
    // Storing the id used for the local copy lets `localProgressFor` find the same progress from
    // the variant.
    variant.recordingId = id;
    return variant;
}

std::optional<microseconds>
SessionMediaChooser::withinOfflineView(const Media &media, std::optional<microseconds> position,
                                       const OnlineState &online) const
{
    if (!position || media.isLive || !onlyLocalCopyServes(media, online))
        return position;
    const auto end = offlineViewEnd(media);
    if (!end)
        return position;
    // The last seconds of an offline view may lack their segment; start a little before them.
    const auto limit = *end - std::chrono::seconds{2};
    if (*position < limit)
        return position;
    // For a 60 s view the limit is 58 s: a start at 59 s becomes 58 s, one at 57 s stays. A 1 s
    // view would give a limit of -1 s, so zero is the floor.
    return std::max(limit, microseconds{0});
}

std::optional<Media> SessionMediaChooser::mediaForSessionTime(const std::vector<Media> &media,
                                                              TimePoint time,
                                                              const std::optional<Media> &current,
                                                              const OnlineState &online) const
{
    // With a chosen camera its chain alone decides. If it has nothing available at this time the
    // answer is empty, rather than a switch to another camera.
    if (m_trackSelectionKey) {
        const auto resolution =
            RecordingChainResolver::build(playableTracksOf(media))
                .resolve(*m_trackSelectionKey, std::chrono::time_point_cast<microseconds>(time));
        if (resolution.status != ChainResolutionStatus::Available || !resolution.trackId)
            return std::nullopt;
        const auto found = sessionMediaById(media, *resolution.trackId);
        if (!found)
            return std::nullopt;
        // A downloaded copy holding the moment is preferred even while the remote sources can be
        // reached.
        if (auto variant = localArchiveVariantForTime(*found, time, online))
            return variant;
        return found;
    }
    std::vector<Media> sorted = media;
    std::sort(sorted.begin(), sorted.end(),
              [](const Media &a, const Media &b) { return a.uuid < b.uuid; });
    // On the registry path no local variant is built. The current video wins if it covers the
    // time, else the lowest uuid that does; sorting makes that independent of the list's order.
    if (m_mode == PlaybackArchitectureMode::RegistryV2) {
        std::optional<Media> first;
        for (const auto &m : sorted) {
            if (!m.format || !m.coversSessionTime(time))
                continue;
            if (current && m.uuid == current->uuid)
                return m;
            if (!first)
                first = m;
        }
        return first;
    }
    // Where only a local copy can serve, its downloaded stretch decides.
    if (current) {
        if (auto variant = localArchiveVariantForTime(*current, time, online))
            return variant;
    }
    for (const auto &m : media) {
        // The current video was tried just above.
        if (current && m.uuid == current->uuid)
            continue;
        if (auto variant = localArchiveVariantForTime(m, time, online))
            return variant;
    }
    // Recorded videos that cover the time come next, the current one first. A video that must play
    // offline is passed over when its local ranges lack the moment.
    if (current && !current->isLive && current->coversSessionTime(time) &&
        !offlineCopyMisses(*current, time, online))
        return current;
    for (const auto &m : sorted) {
        if (!m.isLive && m.coversSessionTime(time) && !offlineCopyMisses(m, time, online))
            return m;
    }
    // Last resort: the current live video, whose separate archive playlist can go back to the
    // moment.
    if (current && archiveReachesSessionTime(*current, time) &&
        !offlineCopyMisses(*current, time, online))
        return current;
    return std::nullopt;
}

ChainContinuation SessionMediaChooser::continuationAfter(const std::optional<Media> &selected,
                                                         const std::vector<Media> &media,
                                                         const std::string &trackId) const
{
    const ChainContinuation end{ChainContinuationStatus::End, std::nullopt, microseconds{0},
                                std::nullopt};
    // A stale end-of-track report for a video no longer selected must not move playback on.
    if (!selected || selected->uuid != trackId)
        return end;
    const auto tracks = playableTracksOf(media);
    const auto track = std::find_if(tracks.begin(), tracks.end(),
                                    [&](const VideoTrack &t) { return t.trackId == trackId; });
    if (track == tracks.end())
        return end;
    // Without a remembered camera the track's own key is used, so the chain of the playing video
    // is followed.
    const auto key = m_trackSelectionKey.value_or(track->selectionKey());
    // The user chose another camera than this track's: its chain is not the one to follow.
    if (!(key == track->selectionKey()))
        return end;
    return RecordingChainResolver::build(tracks).continuationAfter(key, trackId);
}

} // namespace zavro
