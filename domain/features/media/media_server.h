#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/models/session/media.h"
#include "domain/models/session/session_enums.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zavro {

/// What the proxy format of one video is built from: its on-demand and live sources and the
/// further remotes the media server may fall back to.
struct ProxyHlsRequest
{
    std::string mediaId;
    /// "HlsHevc" or "HlsH264".
    std::string type;
    std::optional<std::string> vodSource;
    std::optional<std::string> liveSource;
    MediaSource primarySource = MediaSource::Recorder;
    /// Else the last path segment of the on-demand source.
    std::optional<std::string> vodPlaylistName;
    std::map<MediaSource, std::string> additionalRemotes;

    bool operator==(const ProxyHlsRequest &) const = default;
};

/// An upstream failure the server met while serving a video, for the session page.
struct MediaPlaybackFailure
{
    Failure failure;
    std::string mediaId;
};

/// The loopback HTTP server that serves a video's playlists and segments to the player, from the
/// box, the cloud or the local cache. Main thread only; the session watch asks it whether a local
/// copy exists and builds each video's format through it.
/// The one address the media server listens on and names in every player URL. A URL saying
/// "localhost" could resolve to ::1 first, where any other process may listen on the same port.
inline constexpr const char *mediaServerHost = "127.0.0.1";
/// "http://127.0.0.1:<port>": the base of every player URL of the media server.
inline std::string mediaServerBaseUrl(std::uint16_t port)
{
    return std::string("http://") + mediaServerHost + ":" + std::to_string(port);
}

class MediaServer
{
public:
    virtual ~MediaServer() = default;

    /// Binds the loopback listener; a failure when no port of its range is free. The lifecycle
    /// steps run one after the other.
    virtual QCoro::Task<Result<void>> start() = 0;
    /// Closes the listener while the App is hidden.
    virtual QCoro::Task<Result<void>> pause() = 0;
    /// Rebinds when the listener no longer accepts connections, or binds when it is not bound.
    virtual QCoro::Task<Result<void>> resume() = 0;

    /// The port of the current or last binding; the player's URLs start "http://127.0.0.1:<port>".
    virtual std::uint16_t port() const = 0;
    /// Upstream failures met while serving a video, as they happen.
    virtual Stream<MediaPlaybackFailure> failures() const = 0;
    /// The length of the playable part of the local copy, or none without one.
    virtual std::optional<std::chrono::microseconds>
    offlineViewDuration(const std::string &mediaId, const std::string &type) const = 0;
    /// The format for loopback URLs of the registry-backed playback of this server; a
    /// validation failure for any other URL.
    virtual Result<MediaFormat>
    registeredHlsMediaFormat(const std::string &url,
                             const std::optional<std::string> &liveUrl) const = 0;

    /// A local copy of the media id that the server can serve in that format. Never fails.
    virtual bool hasLocalSnapshot(const std::string &mediaId,
                                  const std::string &type = "HlsHevc") const = 0;
    /// The format that plays the local copy: the loopback URL "/<media id>/<type>/vod.m3u8", the
    /// header "x-media-id" and no remote URLs.
    virtual MediaFormat localHlsMediaFormat(const std::string &mediaId,
                                            const std::string &type) const = 0;
    /// The format that proxies the given remotes; none when it has neither an on-demand nor a
    /// live source.
    virtual std::optional<MediaFormat>
    proxyHlsMediaFormat(const ProxyHlsRequest &request) const = 0;
};

} // namespace zavro
