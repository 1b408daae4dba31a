/*
 * Turns a session video or a guest stream into the addresses the player opens. In registry mode
 * both kinds take the same course: gather tracks by id, get a playback handle from
 * ensureRegistration, then open an archive manifest and, for a live stream, a live one under that
 * handle. The handles are kept in m_registrations, which both kinds share, so a guest's track can
 * sit in one registration with the session's own. The steps are coroutines, and after a wait the
 * opener's members are used only once a QPointer has shown that it still exists.
 */
#include "app/features/session/session_playback_opener.h"

#include "app/features/session/session_media_selection.h"
#include "app/features/session/session_page_host.h"
#include "app/features/session/session_page_services.h"

#include "domain/features/media/media_server.h"
#include "playback/video_track_assembly.h"

#include <nlohmann/json.hpp>

#include <QPointer>

#include <map>

namespace zavro {

using std::chrono::microseconds;

SessionPlaybackOpener::SessionPlaybackOpener(SessionPageHost &host,
                                             const SessionPageServices &services,
                                             const std::int64_t &intentSeq, ZavroLogger log)
    : m_host(host), m_services(services), m_intentSeq(intentSeq), m_log(std::move(log))
{}

QCoro::Task<Result<VideoInfo>> SessionPlaybackOpener::videoInfoFor(Media media,
                                                                   std::vector<Media> all)
{
    // Legacy mode needs neither gateway nor registration. It answers before the format check
    // below, so here even a video without a format reaches deriveVideoInfo.
    if (m_services.architecture.mode == PlaybackArchitectureMode::Legacy)
        co_return deriveVideoInfo(media);
    auto *gateway = m_services.playbackGateway;
    if (!gateway)
        co_return Failure::notAvailable("Playback gateway", media.uuid);
    if (!media.format)
        co_return Failure::notAvailable("Video");
    // The opener can be deleted while this coroutine is suspended. The QPointer then reads null,
    // so it has to be tested after each co_await and before any member is used.
    QPointer self(this);
    const DomainVideoTrackAdapter adapter;
    // Keyed by uuid, so a video listed twice gives one track, the later entry winning, and the
    // tracks come out in uuid order whatever the order of `all`. Videos without a format are left
    // out.
    std::map<std::string, VideoTrack> byId;
    for (const auto &m : all) {
        if (m.format)
            byId[m.uuid] = adapter.fromDomain(m);
    }
    const VideoTrack track = adapter.fromDomain(media);
    // Written after the loop so that the opened video is in the list even when `all` lacks it, and
    // replaces an older entry: with `all` holding a and b, and a newer b as `media`, the list is a
    // and the newer b.
    byId[media.uuid] = track;
    std::vector<VideoTrack> tracks;
    for (auto &[id, t] : byId)
        tracks.push_back(t);
    // The cause goes to the log only; the caller gets the same general failure whichever step went
    // wrong. It uses m_log, so it may be called only after `self` has been tested.
    const auto unavailable = [&](const Failure &cause) {
        m_log.warning("Could not open playback-v2 handle for " + media.uuid, cause);
        return Failure::notAvailable("Video", "Playback endpoint unavailable");
    };
    const auto registration = co_await ensureRegistration(media.uuid, tracks);
    if (!self)
        co_return Failure::cancelled("Playback command superseded.");
    if (!registration.hasValue())
        co_return unavailable(registration.failure());
    // m_intentSeq refers to a counter kept elsewhere. Copying it once gives both manifests the
    // same number, even if the counter moves on while the first is being opened.
    const auto generation = m_intentSeq;
    const std::string handleId = registration.value().handleId;
    const auto archive =
        co_await gateway->open(generation, handleId, PlaybackManifestPurpose::Archive, track);
    if (!self)
        co_return Failure::cancelled("Playback command superseded.");
    if (!archive.hasValue())
        co_return unavailable(archive.failure());
    std::optional<std::string> liveUrl;
    // A live video needs both manifests: when the live one fails the whole call fails, although
    // the archive has opened. For a recorded video liveUrl stays empty.
    if (media.isLive) {
        const auto live =
            co_await gateway->open(generation, handleId, PlaybackManifestPurpose::Live, track);
        if (!self)
            co_return Failure::cancelled("Playback command superseded.");
        if (!live.hasValue())
            co_return unavailable(live.failure());
        liveUrl = live.value().uri;
    }
    VideoInfo info;
    info.id = media.uuid;
    info.size = {media.size.width, media.size.height};
    info.vodUrl = archive.value().uri;
    info.liveUrl = liveUrl;
    info.startTime = media.startTime;
    info.timelineScale = media.timelineScale;
    info.latency = media.latency;
    info.growing = false;
    co_return info;
}

// Finds or makes the handle that holds `trackId`, in three steps: reuse a handle that has the
// track, register when there is none at all, otherwise add to the newest. The gateway is not
// tested here; videoInfoFor and playGuest do that before they get this far.
QCoro::Task<Result<PlaybackHandleRef>>
SessionPlaybackOpener::ensureRegistration(std::string trackId, std::vector<VideoTrack> tracks)
{
    auto *gateway = m_services.playbackGateway;
    // Handles that are no longer active go first, so that neither the search nor the update below
    // can pick one.
    std::erase_if(m_registrations, [gateway](const PlaybackHandleRef &r) {
        return !gateway->isPrimaryRegistrationActive(r);
    });
    // Searched from the back, so the latest handle wins if several hold the track. A hit returns a
    // copy at once and leaves `tracks` unsent.
    for (auto it = m_registrations.rbegin(); it != m_registrations.rend(); ++it) {
        if (it->containsTrack(trackId))
            co_return PlaybackHandleRef(*it);
    }
    QPointer self(this);
    if (m_registrations.empty()) {
        auto registered = co_await gateway->registerTracks(std::move(tracks));
        // m_registrations is gone with the opener, so the handle is stored only while `self` is
        // set. The result lives in the coroutine and is returned either way.
        if (self && registered.hasValue())
            m_registrations.push_back(registered.value());
        co_return registered;
    }
    // A copy, not a reference: during the wait another call may add to the vector or
    // takeRegistrations may empty it, which would leave a reference dangling.
    const auto newest = m_registrations.back();
    auto updated = co_await gateway->upsertTracks(newest, std::move(tracks));
    if (self && updated.hasValue()) {
        // Looked up again by handle id because positions may have shifted during the wait. If the
        // handle was taken meanwhile, nothing is replaced.
        for (auto &r : m_registrations) {
            if (r.handleId == newest.handleId)
                r = updated.value();
        }
    }
    co_return updated;
}

QCoro::Task<std::optional<GuestPlayback>> SessionPlaybackOpener::playGuest(GuestLiveRef ref)
{
    // Tested once for the whole guest path: openGuestManifests and ensureRegistration use the
    // gateway and guestSource without asking again.
    if (m_services.architecture.mode != PlaybackArchitectureMode::RegistryV2 || !m_host.loaded() ||
        !m_services.playbackGateway || !m_services.guestResolver || !m_services.guestSource) {
        m_host.notifyFailure(Failure::notAvailable(
            "Guest playback", "Guest playback requires the registry playback path"));
        co_return std::nullopt;
    }
    QPointer self(this);
    auto resolving = m_services.guestResolver->resolve(ref.boxHost, ref.boxSessionId, ref.guestKey);
    const auto stream = co_await std::move(resolving);
    // The order matters: m_host is a member and can be asked only once `self` is known to be set.
    // Both cases end silently.
    if (!self || m_host.pageClosed())
        co_return std::nullopt;
    if (!stream.hasValue()) {
        // The resolver's failure is shown as it came, while a failure to open is logged below and
        // shown in general words.
        m_host.notifyFailure(stream.failure());
        co_return std::nullopt;
    }
    auto opening = openGuest(ref, stream.value());
    auto opened = co_await std::move(opening);
    if (!self || m_host.pageClosed())
        co_return std::nullopt;
    if (opened.hasValue())
        co_return std::move(opened.value());
    m_log.warning("Could not open guest playback", opened.failure());
    const nlohmann::ordered_json details{{"sessionId", ref.ownSessionId}};
    m_host.notifyFailure(
        Failure::notAvailable("Guest playback", "Guest stream is temporarily unavailable")
            .withSupportData(details));
    co_return std::nullopt;
}

QCoro::Task<Result<GuestPlayback>> SessionPlaybackOpener::openGuest(GuestLiveRef ref,
                                                                    GuestLiveStream stream)
{
    QPointer self(this);
    if (!m_host.loaded())
        co_return Failure::notAvailable("Session");
    // The media list is passed by value, so the coroutine keeps its own copy even if the page
    // loads something else while it waits.
    auto opening = openGuestManifests(ref, stream, m_host.loaded()->session().media);
    const auto manifests = co_await std::move(opening);
    if (!self)
        co_return Failure::cancelled("The page closed");
    if (!manifests.hasValue())
        co_return manifests.failure();
    // The page may have changed during the wait, so loaded() is asked again; guestPlaybackOf
    // dereferences mediaServer without a test of its own.
    if (!m_services.mediaServer || !m_host.loaded())
        co_return Failure::notAvailable("MediaServer");
    co_return guestPlaybackOf(stream, manifests.value());
}

QCoro::Task<Result<GuestManifests>>
SessionPlaybackOpener::openGuestManifests(GuestLiveRef ref, GuestLiveStream stream,
                                          std::vector<Media> sessionMedia)
{
    QPointer self(this);
    PlaybackSourceDescriptor guest;
    // Building the source may throw. The exception becomes a failure here, so that callers deal
    // with results alone.
    try {
        guest = m_services.guestSource(ref, stream);
    } catch (const std::exception &error) {
        co_return Failure::unknown(error.what());
    }
    const DomainVideoTrackAdapter adapter;
    std::map<std::string, VideoTrack> byId;
    for (const auto &m : sessionMedia) {
        if (m.format)
            byId[m.uuid] = adapter.fromDomain(m);
    }
    VideoTrack track;
    track.trackId = stream.recordingId;
    track.label = stream.name;
    track.startTime = std::chrono::time_point_cast<microseconds>(stream.startTime);
    if (stream.duration)
        track.duration = *stream.duration;
    track.dimensions = {stream.width, stream.height};
    track.lifecycle = stream.isLive ? TrackLifecycle::Growing : TrackLifecycle::Finalized;
    // A session video with the same id lends its sources, and the guest's goes behind them: own
    // sources s1 and s2 give s1, s2, guest. The new track then replaces that entry in the map, so
    // the id stays unique.
    if (const auto own = byId.find(track.trackId); own != byId.end())
        track.sources = own->second.sources;
    track.sources.push_back(guest);
    byId[track.trackId] = track;
    std::vector<VideoTrack> tracks;
    for (auto &[id, t] : byId)
        tracks.push_back(t);

    auto registering = ensureRegistration(track.trackId, tracks);
    const auto registration = co_await std::move(registering);
    if (!self)
        co_return Failure::cancelled("The page closed");
    if (!registration.hasValue())
        co_return registration.failure();
    auto *gateway = m_services.playbackGateway;
    const auto generation = m_intentSeq;
    const std::string handleId = registration.value().handleId;
    auto archiveOpen = gateway->open(generation, handleId, PlaybackManifestPurpose::Archive, track);
    const auto archive = co_await std::move(archiveOpen);
    if (!self)
        co_return Failure::cancelled("The page closed");
    if (!archive.hasValue())
        co_return archive.failure();
    GuestManifests manifests{track, archive.value().uri, std::nullopt};
    if (stream.isLive) {
        auto liveOpen = gateway->open(generation, handleId, PlaybackManifestPurpose::Live, track);
        const auto live = co_await std::move(liveOpen);
        if (!self)
            co_return Failure::cancelled("The page closed");
        if (!live.hasValue())
            co_return live.failure();
        manifests.liveUrl = live.value().uri;
    }
    co_return manifests;
}

Result<GuestPlayback> SessionPlaybackOpener::guestPlaybackOf(const GuestLiveStream &stream,
                                                             const GuestManifests &manifests) const
{
    // Uses mediaServer directly, so it must be called only after the check in openGuest. A stream
    // without a live address passes an empty liveUrl.
    auto format =
        m_services.mediaServer->registeredHlsMediaFormat(manifests.archiveUri, manifests.liveUrl);
    if (!format.hasValue())
        return format.failure();
    RecordedCameraVideo video;
    video.id = manifests.track.trackId;
    video.cameraName = manifests.track.label;
    video.startTime = stream.startTime;
    video.duration = stream.duration;
    video.latency = stream.latency;
    video.size = {stream.width, stream.height};
    video.format = format.value();
    video.live = stream.isLive;
    video.recording = stream.isLive;
    GuestPlayback playback{recordedCameraMedia(std::move(video)), VideoInfo{}, stream.isLive};
    playback.info.id = manifests.track.trackId;
    playback.info.size = {stream.width, stream.height};
    playback.info.vodUrl = manifests.archiveUri;
    playback.info.liveUrl = manifests.liveUrl;
    playback.info.startTime = stream.startTime;
    playback.info.latency = stream.latency;
    return playback;
}

} // namespace zavro
