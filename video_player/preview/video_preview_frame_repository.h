#pragma once

#include "domain/models/session/video_preview_timeline.h"
#include "video_player/async/completer.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zavro {

/// One answer of the preview frames' HTTP client: the status, the headers with lower-case
/// names, and the body.
struct PreviewFrameResponse
{
    int status = 0;
    std::map<std::string, std::string> headers;
    QByteArray body;
};

/// A request of the preview frames' HTTP client that failed, was cancelled, or answered a
/// status outside 200 to 399. Every such error makes a frame load answer none.
class PreviewHttpError : public std::runtime_error
{
public:
    explicit PreviewHttpError(const std::string &what, std::optional<int> status = std::nullopt)
        : std::runtime_error(what), m_status(status)
    {}
    std::optional<int> status() const { return m_status; }

private:
    std::optional<int> m_status;
};

/// Cancels one running request; the client aborts it and fails it with a `PreviewHttpError`.
class PreviewRequestHandle
{
public:
    void cancel(const std::string &reason);
    bool isCancelled() const { return m_reason.has_value(); }
    const std::optional<std::string> &reason() const { return m_reason; }
    /// Called once on cancellation; the client installs it while the request runs.
    void setOnCancel(std::function<void()> onCancel);

private:
    std::optional<std::string> m_reason;
    std::function<void()> m_onCancel;
};

/// GET `url` with `headers`, redirects not followed, the body read whole. Statuses 200 to 399
/// answer; anything else, a network error or a cancellation through `handle` throws
/// `PreviewHttpError`.
using PreviewFrameHttpClient = std::function<QCoro::Task<PreviewFrameResponse>(
    std::string url, std::map<std::string, std::string> headers,
    std::shared_ptr<PreviewRequestHandle> handle)>;

/// Over Qt's network stack, each request with a transfer timeout of 30 s.
PreviewFrameHttpClient qtPreviewFrameHttpClient();

/// The signed-in account's access token, none when signed out.
using AccessTokenProvider = std::function<QCoro::Task<std::optional<std::string>>()>;

/// Loads the still preview frames of videos: at most two requests in flight across all videos,
/// only the frame last asked for per video, the two most recent frames per video cached. Frames
/// at protected cloud addresses are asked for with the account's bearer token and fetched from
/// the address the cloud redirects to, without it. Main thread.
class VideoPreviewFrameRepository
{
public:
    struct Options
    {
        /// Without one, protected cloud frames are asked for without a token.
        AccessTokenProvider tokenProvider;
        /// The cloud API's base URL; the token goes only to its origin (scheme, host, port), over
        /// https, or over http to a loopback host (the tests' fake cloud).
        std::string cloudApiBaseUrl;
        PreviewFrameHttpClient http = qtPreviewFrameHttpClient();
    };
    static constexpr int maxRequestsInFlight = 2;
    static constexpr std::size_t framesPerVideo = 2;

    explicit VideoPreviewFrameRepository(Options options);
    ~VideoPreviewFrameRepository();

    /// The frame of `timeline` at `position` for the video `videoKey`; none when paused,
    /// superseded by a later load of the same video, invalidated, empty or failed.
    QCoro::Task<std::optional<QByteArray>>
    load(std::string videoKey, std::chrono::microseconds position, VideoPreviewTimeline timeline);
    /// Cancels every running request and forgets what was wanted, and the cached frames too when
    /// `clearCache`.
    void invalidate(bool clearCache = true);
    /// While paused nothing loads; pausing cancels the running requests and keeps the cache.
    void setPaused(bool paused);
    bool isPaused() const;

    /// Whether the bearer token may go to `url`: a path under "/api/v1/videos/" or
    /// "/api/v1/session-shares/" at the configured cloud origin, over https or to a loopback host.
    static bool isProtectedCloudUrl(const std::string &url, const std::string &cloudApiBaseUrl);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zavro
