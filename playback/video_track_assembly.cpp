/*
 * Converts a session video into a playable track in two steps: its fields and manifest URLs are
 * first flattened into plain data, and a track is then assembled from that data. URL choices and
 * time rounding belong to the first step, camera id trimming and the order of sources to the
 * second. Neither step keeps state, so the same video gives the same track each time.
 */
#include "playback/video_track_assembly.h"

#include "core/format/trim.h"
#include "core/format/url_path.h"
#include "domain/models/session/media.h"

#include <QString>
#include <QUrl>

namespace zavro {

namespace {

using namespace std::chrono;

/// The URL with its last path segment replaced; none for a URL without path segments.
std::optional<std::string> withLastSegment(const std::string &uri, const std::string &name)
{
    QUrl url(QString::fromStdString(uri));
    // The path is cut and put back in its encoded form, so an escaped character such as %2F is not
    // mistaken for a real slash.
    auto path = url.path(QUrl::FullyEncoded);
    const auto slash = path.lastIndexOf('/');
    // A path ending in a slash has an empty last segment and also yields none.
    if (slash < 0 || path.mid(slash + 1).isEmpty())
        return std::nullopt;
    // Only the path changes, and a query stays in place: /rec/live.m3u8?x=1 with the name vod.m3u8
    // becomes /rec/vod.m3u8?x=1.
    url.setPath(path.left(slash + 1) + QString::fromStdString(name), QUrl::TolerantMode);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

TrackTimelineStatus trackStatusOf(VideoTimelineStatus status)
{
    switch (status) {
    case VideoTimelineStatus::NotRequired: return TrackTimelineStatus::NotRequired;
    case VideoTimelineStatus::Analyzing: return TrackTimelineStatus::Analyzing;
    case VideoTimelineStatus::NeedsConfirmation: return TrackTimelineStatus::NeedsConfirmation;
    case VideoTimelineStatus::Suggested: return TrackTimelineStatus::Suggested;
    case VideoTimelineStatus::Confirmed: return TrackTimelineStatus::Confirmed;
    case VideoTimelineStatus::Failed: return TrackTimelineStatus::Failed;
    }
    // Reached only for a value outside the cases above. The switch has no default, which lets
    // compilers warn when a new status is not mapped.
    return TrackTimelineStatus::Confirmed;
}

std::optional<std::string> urlOf(const Media &media, MediaSource source)
{
    if (!media.format)
        return std::nullopt;
    // The first URL of the wanted source wins; later ones of the same source are ignored.
    for (const auto &remote : media.format->remoteUrls) {
        if (remote.source == source)
            return remote.url;
    }
    return std::nullopt;
}

} // namespace

VideoTrack CanonicalVideoTrackAssembler::assemble(const CrdtVideoTrackData &data) const
{
    VideoTrack track;
    track.trackId = data.trackId;
    track.label = data.label;
    track.startTime = data.startTime;
    track.duration = data.duration;
    track.dimensions = data.dimensions;
    track.lifecycle = data.lifecycle;
    track.timelineScale = data.timelineScale;
    track.timelineStatus = data.timelineStatus;
    if (data.cameraId) {
        auto camera = trimmed(*data.cameraId);
        // An id of nothing but blanks leaves the track without a camera, while " cam1 " becomes
        // "cam1".
        if (!camera.empty())
            track.cameraId = std::move(camera);
    }
    track.continuationOf = data.continuationOf;
    track.gap = data.gap;
    track.gapReason = data.gapReason;
    if (data.recorderManifest)
        track.sources.push_back({SourceKind::Recorder, *data.recorderManifest,
                                 data.recorderLiveManifest, std::nullopt, true});
    if (data.cloudManifest)
        track.sources.push_back(
            {SourceKind::Cloud, *data.cloudManifest, data.cloudLiveManifest, std::nullopt, true});
    return track;
}

CrdtVideoTrackData DomainVideoTrackAdapter::dataOf(const Media &media)
{
    CrdtVideoTrackData data;
    data.trackId = media.uuid;
    data.label = media.name;
    // Rounds to the earlier microsecond even before the epoch, where a cast would round towards
    // zero. The durations below are cast, so 1999 ns becomes 1 µs.
    data.startTime = floor<microseconds>(media.startTime);
    if (media.duration)
        data.duration = duration_cast<microseconds>(*media.duration);
    data.dimensions = {media.size.width, media.size.height};
    // Either flag is enough to treat the track as still growing, but only the live flag brings in
    // live manifests further down.
    data.lifecycle =
        media.isRecording || media.isLive ? TrackLifecycle::Growing : TrackLifecycle::Finalized;
    data.timelineScale = media.timelineScale;
    data.timelineStatus = trackStatusOf(media.timelineStatus);
    data.cameraId = media.cameraId;
    data.continuationOf = media.continuationOf;
    if (media.gap)
        data.gap = duration_cast<microseconds>(*media.gap);
    data.gapReason = media.gapReason;

    const auto recorder = urlOf(media, MediaSource::Recorder);
    const auto cloud = urlOf(media, MediaSource::Server);
    if (recorder) {
        // A recorder URL ending in live.m3u8 is swapped for vod.m3u8 in the same folder; any other
        // name is taken as it is. This does not depend on the live flag, so a finished video
        // stored with its live URL still gets an archive manifest.
        data.recorderManifest = lastUrlPathSegment(*recorder) == "live.m3u8"
                                    ? withLastSegment(*recorder, "vod.m3u8")
                                    : recorder;
    }
    // Live manifests are derived from the folder of each source's URL, so a source without a URL
    // gets none.
    if (media.isLive) {
        if (recorder)
            data.recorderLiveManifest = withLastSegment(*recorder, "live.m3u8");
        if (cloud)
            data.cloudLiveManifest = withLastSegment(*cloud, "live.m3u8");
    }
    data.cloudManifest = cloud;
    return data;
}

} // namespace zavro
