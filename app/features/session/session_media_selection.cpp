/*
 * Builds and selects the `Media` values a session page plays. Recordings reported by a box become
 * media through `selectBoxLiveMedia`, and `mergeBoxMediaIntoSession` joins them with the session's
 * own list by uuid. From a list, `selectInitialMedia` or `selectLiveEdgeMedia` picks one video,
 * and `deriveVideoInfo` turns it into what a player needs. The remaining helpers answer questions
 * about a video's identity, its archive and its playable tracks. Nothing here keeps state between
 * calls, and ties are broken by uuid so that the same videos give the same choice in whatever
 * order they arrive.
 */
#include "app/features/session/session_media_selection.h"

#include "core/format/non_empty.h"
#include "core/format/trim.h"
#include "domain/features/box/box_recording_format.h"
#include "domain/features/media/media_server.h"
#include "domain/features/sessions/playback/session_playback_resolver.h"
#include "domain/models/playback/video_track.h"
#include "playback/video_track_assembly.h"

#include <QUrl>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

namespace zavro {

namespace {

std::vector<Media> sortedByUuid(std::vector<Media> media)
{
    std::sort(media.begin(), media.end(),
              [](const Media &a, const Media &b) { return a.uuid < b.uuid; });
    return media;
}

template <typename T>
std::optional<T> orElse(const std::optional<T> &first, const std::optional<T> &second)
{
    return first ? first : second;
}

// Joins two records of one video: the box's is the base and keeps its playback address and live
// flags, while the session's replaces names, times and timeline data. Optional fields fall back to
// the box where the session has none.
Media mergeBoxPlaybackSnapshot(const Media &box, const Media &session)
{
    Media merged = box;
    if (box.format) {
        // The union of both formats' remotes by source, the session's sources first, the box's
        // entry winning for a source both have.
        std::vector<RemoteUrl> remotes;
        const auto upsert = [&remotes](const RemoteUrl &remote) {
            const auto same = std::find_if(remotes.begin(), remotes.end(), [&](const RemoteUrl &r) {
                return r.source == remote.source;
            });
            // Session remotes Server A and Recorder B with box remote Recorder C give Server A,
            // Recorder C. The order matters, because `SessionMediaChooser` takes the first remote
            // as the primary source.
            if (same == remotes.end())
                remotes.push_back(remote);
            else
                *same = remote;
        };
        if (session.format) {
            for (const auto &remote : session.format->remoteUrls)
                upsert(remote);
        }
        for (const auto &remote : box.format->remoteUrls)
            upsert(remote);
        merged.format->remoteUrls = std::move(remotes);
    } else {
        merged.format = session.format;
    }
    // A camera id of blanks counts as missing, so it does not hide the box's id.
    const auto camera = session.cameraId ? trimmed(*session.cameraId) : std::string{};
    merged.cameraId = camera.empty() ? box.cameraId : std::optional(camera);
    merged.name = session.name;
    merged.startTime = session.startTime;
    merged.size = session.size;
    merged.rotation = session.rotation;
    merged.timelineScale = session.timelineScale;
    merged.timelineStatus = session.timelineStatus;
    merged.timelineSource = session.timelineSource;
    merged.timelineConfidence = session.timelineConfidence;
    merged.duration = orElse(session.duration, box.duration);
    merged.trackingUuid = orElse(session.trackingUuid, box.trackingUuid);
    merged.key = orElse(session.key, box.key);
    merged.thumbnailUrl = orElse(session.thumbnailUrl, box.thumbnailUrl);
    merged.continuationOf = orElse(session.continuationOf, box.continuationOf);
    merged.gap = orElse(session.gap, box.gap);
    merged.gapReason = orElse(session.gapReason, box.gapReason);
    merged.previewTimeline = orElse(session.previewTimeline, box.previewTimeline);
    // The base is a copy of the box's record, so a reason it carried has to be cleared here; the
    // session's is not taken over either.
    merged.unavailableReason.reset();
    return merged;
}

} // namespace

std::optional<Media> selectLiveEdgeMedia(const std::vector<Media> &media,
                                         const std::optional<Media> &current)
{
    // Keeps the viewer where they are as far as possible: first the same video if it is still
    // live, then a live video of the same camera, and after that any live one.
    if (current) {
        for (const auto &m : media) {
            if (m.isLive && m.uuid == current->uuid)
                return m;
        }
        const auto camera = current->cameraId ? trimmed(*current->cameraId) : "";
        // Without this test, a current video lacking a camera id would match live videos whose id
        // is blank.
        if (!camera.empty()) {
            std::vector<Media> sameCamera;
            for (const auto &m : media) {
                if (m.isLive && m.cameraId && trimmed(*m.cameraId) == camera)
                    sameCamera.push_back(m);
            }
            if (!sameCamera.empty())
                return sortedByUuid(std::move(sameCamera)).front();
        }
    }
    std::vector<Media> live;
    std::copy_if(media.begin(), media.end(), std::back_inserter(live),
                 [](const Media &m) { return m.isLive; });
    if (live.empty())
        return std::nullopt;
    return sortedByUuid(std::move(live)).front();
}

Media recordedCameraMedia(RecordedCameraVideo video)
{
    Media media;
    // The id serves as both uuid and recording id. It must be copied here before the next line
    // moves it away.
    media.uuid = video.id;
    media.recordingId = std::move(video.id);
    media.name = std::move(video.cameraName);
    media.startTime = video.startTime;
    media.duration = video.duration;
    media.latency = video.latency;
    media.rotation = video.rotation;
    media.size = video.size;
    media.format = std::move(video.format);
    media.isLive = video.live;
    media.isRecording = video.recording;
    media.isStatic = video.isStatic;
    media.isTrackingReleased = true;
    media.cameraId = std::move(video.cameraId);
    return media;
}

std::vector<Media> selectBoxLiveMedia(const std::vector<BoxRecording> &recordings,
                                      const MediaServer &mediaServer,
                                      const OnlineState &onlineState, const std::string &sessionId,
                                      std::chrono::system_clock::time_point now)
{
    std::vector<Media> result;
    for (const auto &recording : recordings) {
        if (recording.sessionId != sessionId)
            continue;
        const std::string type = hlsFormatTypeOfBoxCodec(recording.videoFormat);
        const bool snapshot = mediaServer.hasLocalSnapshot(recording.uuid, type);
        const auto &connected = onlineState.connectedRecorder;
        // The recording's address is moved to the connected recorder's base only when that
        // recorder is the node that made it; another recorder would not be the right host for it.
        const bool ownRecorder =
            recording.recorderNodeId && connected && connected->nodeId == *recording.recorderNodeId;
        const bool live = recording.type == BoxRecordingType::Live;
        const auto rebase = [&](std::optional<std::string> url) {
            if (url && ownRecorder)
                url = rebaseRecorderUrl(*url, connected->baseUrl);
            return url;
        };
        // The archive address goes first, then the live one. For a recording that is no longer
        // live and has no archive address, its plain `url` serves as the last choice.
        auto vodUrl = rebase(nonEmpty(recording.urlVod));
        const auto liveUrl = live ? rebase(nonEmpty(recording.url)) : std::nullopt;
        const auto sourceUrl = vodUrl    ? vodUrl
                               : liveUrl ? liveUrl
                                         : rebase(nonEmpty(recording.url));

        SessionPlaybackInputs inputs;
        inputs.sessionId = sessionId;
        inputs.mediaId = recording.uuid;
        inputs.isRecording = live;
        inputs.recorderReachable = ownRecorder;
        inputs.hasLocalSnapshot = snapshot;
        inputs.recorderHlsUrl = sourceUrl;
        inputs.offline = onlineState.isOffline();
        // Tells the resolver apart two cases that both leave `recorderReachable` false: no
        // recorder connected, and a different one connected.
        inputs.otherRecorderConnected = connected && !ownRecorder;
        inputs.recordingAge =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - recording.startTime);
        inputs.decidedAtMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        const auto resolution = resolveSessionPlayback(inputs);
        // A recording with no playable address is left out of the result, as is one the media
        // server gives no format for.
        if (!resolution.selectedUrl)
            continue;

        // The resolver's mode, not the recording's type, decides how the video plays. A recording
        // still running may be played as an archive: then `live` is false while `recording` stays
        // true.
        const bool liveMode = resolution.mode == SessionPlaybackMode::Live;
        std::optional<std::string> liveSource;
        // Live mode keeps an existing `vodUrl`, so the request can carry both a live and an
        // archive source. In the other modes the resolved address replaces the archive one.
        if (liveMode)
            liveSource = liveUrl ? liveUrl : resolution.selectedUrl;
        else
            vodUrl = resolution.selectedUrl;
        ProxyHlsRequest request;
        request.mediaId = recording.uuid;
        request.type = type;
        request.vodSource = vodUrl;
        request.liveSource = liveSource;
        if (vodUrl)
            request.vodPlaylistName = "vod.m3u8";
        const auto format = mediaServer.proxyHlsMediaFormat(request);
        if (!format)
            continue;

        RecordedCameraVideo video;
        video.id = recording.uuid;
        video.cameraName = recording.cameraName;
        video.startTime = recording.startTime;
        video.duration = recording.duration;
        video.latency = recording.latency;
        video.rotation = recording.rotation;
        video.size = {recording.width, recording.height};
        video.format = *format;
        video.live = liveMode;
        video.recording = live;
        video.isStatic = !liveMode;
        // The box numbers its cameras, while `Media` holds text; camera matching in
        // `selectLiveEdgeMedia` compares that text.
        video.cameraId = std::to_string(recording.cameraId);
        result.push_back(recordedCameraMedia(std::move(video)));
    }
    return result;
}

std::vector<Media> mergeBoxMediaIntoSession(const std::vector<Media> &sessionMedia,
                                            const std::vector<Media> &boxMedia)
{
    // Index of the box videos not yet matched. It points into `boxMedia`, which outlives it, and
    // each match is erased so that what remains can be appended at the end.
    std::map<std::string, const Media *> box;
    for (const auto &m : boxMedia)
        box.emplace(m.uuid, &m);
    std::vector<Media> merged;
    merged.reserve(sessionMedia.size() + boxMedia.size());
    for (const auto &media : sessionMedia) {
        const auto found = box.find(media.uuid);
        if (found == box.end()) {
            merged.push_back(media);
            continue;
        }
        const Media &fromBox = *found->second;
        box.erase(found);
        // A video without a format, or one still live or recording, takes the box's playback data.
        // A finished video with a format keeps its own and gains just a longer duration or a
        // missing recording id.
        if (!media.format || media.isLive || media.isRecording) {
            merged.push_back(mergeBoxPlaybackSnapshot(fromBox, media));
            continue;
        }
        Media kept = media;
        // The longer duration wins: 600 s in the session and 612 s from the box give 612 s, while
        // 590 s from the box leaves 600 s.
        if (!kept.duration || (fromBox.duration && *fromBox.duration > *kept.duration))
            kept.duration = fromBox.duration ? fromBox.duration : kept.duration;
        if (!kept.recordingId)
            kept.recordingId = fromBox.recordingId;
        merged.push_back(std::move(kept));
    }
    // Walking `boxMedia` rather than the map keeps the box's order for the videos the session does
    // not know.
    for (const auto &m : boxMedia) {
        if (box.contains(m.uuid))
            merged.push_back(m);
    }
    return merged;
}

std::optional<Media> selectInitialMedia(const Session &session, bool sessionLive)
{
    if (session.media.empty())
        return std::nullopt;
    if (sessionLive) {
        // A session can be live with no live video in its list, so an empty answer falls through
        // to the recorded choice.
        if (auto live = selectLiveEdgeMedia(session.media, std::nullopt))
            return live;
    }
    std::vector<Media> covering;
    for (const auto &m : session.media) {
        // Videos that reach the session's start are preferred, so playback can begin there; one of
        // unknown duration is not considered at this step.
        if (m.duration && m.coversSessionTime(session.startTime))
            covering.push_back(m);
    }
    if (!covering.empty())
        return sortedByUuid(std::move(covering)).front();
    auto all = session.media;
    std::sort(all.begin(), all.end(), [](const Media &a, const Media &b) {
        // The longest video wins and an unknown duration counts as zero: of 10 min, 20 min and
        // unknown, the 20 min one is taken. Equal lengths go by uuid.
        const auto da = a.duration.value_or(std::chrono::milliseconds{0});
        const auto db = b.duration.value_or(std::chrono::milliseconds{0});
        return da != db ? da > db : a.uuid < b.uuid;
    });
    return all.front();
}

Result<VideoInfo> deriveVideoInfo(const Media &media)
{
    // Without a format there is no address to play, so the caller gets a `NotAvailable` failure
    // carrying the uuid.
    if (!media.format) {
        nlohmann::ordered_json details{{"media", media.uuid}};
        return Failure::make(FailureKind::NotAvailable, std::nullopt, NotAvailableDetails{"Video"},
                             details);
    }
    VideoInfo info;
    info.id = media.uuid;
    info.size = {media.size.width, media.size.height};
    info.vodUrl = media.format->url;
    info.liveUrl = media.format->liveUrl;
    if (media.format->httpHeaders)
        info.requestHeaders = *media.format->httpHeaders;
    info.startTime = media.startTime;
    info.timelineScale = media.timelineScale;
    info.latency = media.latency;
    // Either a running recording or a cloud archive still being filled means the video's end can
    // move.
    info.growing = media.isRecording || media.cloudArchiveGrowing;
    return info;
}

std::string archiveSourceOf(const std::string &uri)
{
    QUrl url(QString::fromStdString(uri));
    const QString path = url.path();
    const auto slash = path.lastIndexOf('/');
    // Only a last path segment of exactly `live.m3u8` is rewritten; anything else comes back
    // unchanged, character for character. The path `/cam/live.m3u8` becomes `/cam/stream.m3u8`,
    // and a query stays in place because just the path is set.
    if (!url.isValid() || slash < 0 || path.mid(slash + 1) != QLatin1String("live.m3u8"))
        return uri;
    url.setPath(path.left(slash + 1) + QLatin1String("stream.m3u8"));
    return url.toString().toStdString();
}

std::optional<Media> sessionMediaById(const std::vector<Media> &media, const std::string &uuid)
{
    const auto found =
        std::find_if(media.begin(), media.end(), [&](const Media &m) { return m.uuid == uuid; });
    return found == media.end() ? std::nullopt : std::optional(*found);
}

bool isSamePlaybackVariant(const Media &a, const std::optional<Media> &b)
{
    if (!b || a.uuid != b->uuid || a.isLive != b->isLive)
        return false;
    const auto urlOf = [](const Media &m) {
        return m.format ? std::optional(m.format->url) : std::nullopt;
    };
    // Two videos without a format compare equal here. The live address is not compared, so a
    // change to that alone does not make another variant.
    return urlOf(a) == urlOf(*b);
}

bool archiveReachesSessionTime(const Media &media, std::chrono::system_clock::time_point time)
{
    // Applies to a live video whose live address differs from its main one. A moment before the
    // video's start gives a negative position and is refused; there is no upper bound.
    return media.format && media.isLive && media.format->liveUrl &&
           *media.format->liveUrl != media.format->url &&
           media.positionForSessionTime(time) >= std::chrono::microseconds{0};
}

std::vector<VideoTrack> playableTracksOf(const std::vector<Media> &media)
{
    const DomainVideoTrackAdapter adapter;
    std::vector<VideoTrack> tracks;
    for (const auto &m : media) {
        // A video without a format cannot play, so it is kept out of the tracks that recording
        // chains are built from.
        if (m.format)
            tracks.push_back(adapter.fromDomain(m));
    }
    return tracks;
}

} // namespace zavro
