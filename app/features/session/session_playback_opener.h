#pragma once

#include "domain/features/box/guest_box_resolver.h"
#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/models/playback/video_track.h"
#include "domain/models/session/media.h"
#include "video_player/models/video_info.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class SessionPageHost;
struct SessionPageServices;

/// The addresses a guest stream opened at under the page's playback handle.
struct GuestManifests
{
    VideoTrack track;
    std::string archiveUri;
    std::optional<std::string> liveUrl;
};

/// A guest stream as the page plays it.
struct GuestPlayback
{
    Media media;
    VideoInfo info;
    /// Played at its live edge.
    bool live = false;
};

/// Opens what the player plays. The legacy path derives it from the video's own addresses; the
/// registry path registers the session's tracks under one playback handle of the page (reused
/// while it holds the track, updated with the newest tracks otherwise) and opens loopback
/// manifests there, stamped with the page's current intent sequence.
/// - A call still on its way when the opener goes answers a cancelled failure.
/// - A guest stream plays only on the registry path, with the box lookup and its source; each
///   failure on the way is shown once (none after the page closed).
/// - Every handle the opener registered is handed back once by `takeRegistrations`, to be closed.
/// Main thread only.
class SessionPlaybackOpener : public QObject
{
public:
    SessionPlaybackOpener(SessionPageHost &host, const SessionPageServices &services,
                          const std::int64_t &intentSeq, ZavroLogger log);

    /// What the player opens for `media`; a not-available failure when no manifest could be
    /// opened.
    QCoro::Task<Result<VideoInfo>> videoInfoFor(Media media, std::vector<Media> all);
    /// Looks the guest stream up on its box and opens it; none when that failed (and was shown)
    /// or the page closed meanwhile.
    QCoro::Task<std::optional<GuestPlayback>> playGuest(GuestLiveRef ref);

    std::vector<PlaybackHandleRef> takeRegistrations()
    {
        return std::exchange(m_registrations, {});
    }

private:
    QCoro::Task<Result<GuestPlayback>> openGuest(GuestLiveRef ref, GuestLiveStream stream);
    /// Registers a borrowed stream beside the session's own tracks and opens its manifests.
    QCoro::Task<Result<GuestManifests>> openGuestManifests(GuestLiveRef ref, GuestLiveStream stream,
                                                           std::vector<Media> sessionMedia);
    /// The video and the player's input for opened guest manifests.
    Result<GuestPlayback> guestPlaybackOf(const GuestLiveStream &stream,
                                          const GuestManifests &manifests) const;
    QCoro::Task<Result<PlaybackHandleRef>> ensureRegistration(std::string trackId,
                                                              std::vector<VideoTrack> tracks);

    SessionPageHost &m_host;
    const SessionPageServices &m_services;
    const std::int64_t &m_intentSeq;
    ZavroLogger m_log;
    std::vector<PlaybackHandleRef> m_registrations;
};

} // namespace zavro
