/*
 * Loads still frames for a video scrubber and answers nothing when a frame is no longer wanted or
 * could not be fetched. A load turns a position into a frame index, looks in the per-video cache,
 * then waits for a request slot and fetches through the HTTP client given in the options. Loads,
 * invalidation and pausing work on one shared State, which coroutines keep alive after the
 * repository is gone. A waiting load therefore has to check again after it resumes whether its
 * result still counts.
 */
#include "video_player/preview/video_preview_frame_repository.h"

#include "core/config/loopback_host.h"
#include "core/log/zavro_logger.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <utility>

namespace zavro {

// Only the first reason is kept, and later calls do nothing. The callback is moved out before it
// runs, so it runs at most once and may itself lead to setOnCancel() without destroying the
// function being executed.
void PreviewRequestHandle::cancel(const std::string &reason)
{
    if (m_reason)
        return;
    m_reason = reason;
    if (auto onCancel = std::exchange(m_onCancel, {}))
        onCancel();
}

// A callback set after cancel() is not run, so a client has to check isCancelled() before it
// registers one, as getOverQt does.
void PreviewRequestHandle::setOnCancel(std::function<void()> onCancel)
{
    m_onCancel = std::move(onCancel);
}

namespace {

constexpr const char *invalidatedReason = "preview generation invalidated";

QCoro::Task<PreviewFrameResponse> getOverQt(std::string url,
                                            std::map<std::string, std::string> headers,
                                            std::shared_ptr<PreviewRequestHandle> handle)
{
    if (handle && handle->isCancelled())
        throw PreviewHttpError("cancelled: " + *handle->reason());
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    // Redirects must come back as ordinary answers: fetchFrame reads the location header itself
    // and sends the second request without the token.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(30'000);
    for (const auto &[name, value] : headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    QPointer<QNetworkReply> reply = manager.get(request);
    if (handle) {
        // The callback holds a QPointer, which turns null once the reply is deleted, so a late
        // cancel does not touch a dead object.
        handle->setOnCancel([reply] {
            if (reply)
                reply->abort();
        });
    }
    co_await qCoro(reply.data(), &QNetworkReply::finished);
    if (handle)
        handle->setOnCancel({});
    // Deletion is deferred to the event loop, so the reply can still be read below, where nothing
    // suspends any more.
    reply->deleteLater();
    // Checked before the status, because an aborted reply would otherwise be reported as a network
    // error.
    if (handle && handle->isCancelled())
        throw PreviewHttpError("cancelled: " + *handle->reason());
    // Without an HTTP answer there is no status attribute, which separates transport failures from
    // error statuses.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw PreviewHttpError("the frame request failed: " +
                               std::string(reply->error() == QNetworkReply::TimeoutError
                                               ? "timeout"
                                               : "network error"));
    PreviewFrameResponse response;
    response.status = status.toInt();
    // 3xx passes because a redirect is a usable answer here: 302 is returned to the caller, 404
    // throws.
    if (response.status < 200 || response.status > 399)
        throw PreviewHttpError("the frame request answered an error status", response.status);
    // Names are lowercased so that fetchFrame finds "location" however the server spelled it.
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers[name.toLower().toStdString()] = value.toStdString();
    response.body = reply->readAll();
    co_return response;
}

/// FIFO slots: `acquire` answers at once while a slot is free, else when one is handed over.
class AsyncSlots
{
public:
    explicit AsyncSlots(int limit) : m_limit(limit) {}
    QCoro::Task<> acquire()
    {
        if (m_active < m_limit) {
            ++m_active;
            co_return;
        }
        Completer<> waiter;
        m_waiters.push_back(waiter);
        co_await waiter;
    }
    void release()
    {
        // The slot goes straight to the oldest waiter and m_active stays as it is. With a limit of
        // 2, both taken and one waiting, a release leaves m_active at 2; lowering it would let a
        // newcomer take the slot as well. The waiter leaves the queue before complete(), since
        // resuming it may call release() again.
        if (!m_waiters.empty()) {
            auto next = m_waiters.front();
            m_waiters.pop_front();
            next.complete();
            return;
        }
        if (m_active > 0)
            --m_active;
    }
    /// Hands every waiter its slot in turn, so that none stays suspended when the owner goes.
    void releaseWaiters()
    {
        while (!m_waiters.empty())
            release();
    }

private:
    int m_limit;
    int m_active = 0;
    std::deque<Completer<>> m_waiters;
};

} // namespace

struct VideoPreviewFrameRepository::State
{
    explicit State(Options o) : options(std::move(o)) {}
    Options options;
    AsyncSlots slots{maxRequestsInFlight};
    // The frame index last asked for per video; a newer request overwrites it and thereby outdates
    // the older load.
    std::map<std::string, std::int64_t> wanted;
    /// Per video, frame index and bytes from oldest to newest.
    std::map<std::string, std::vector<std::pair<std::int64_t, QByteArray>>> cache;
    std::set<std::shared_ptr<PreviewRequestHandle>> inFlight;
    // Raised by each invalidation; a load remembers the value it started with and drops its result
    // if the two differ.
    int generation = 0;
    bool paused = false;
    bool gone = false;
    ZavroLogger log{"VideoPreviewFrameRepository"};

    bool stillWanted(const std::string &key, std::int64_t index, int g) const
    {
        if (gone || paused || g != generation)
            return false;
        const auto it = wanted.find(key);
        return it != wanted.end() && it->second == index;
    }
    // The pointer refers into the cache and holds only until the next store() or clearing, so
    // callers copy the bytes before suspending.
    const QByteArray *cached(const std::string &key, std::int64_t index) const
    {
        const auto it = cache.find(key);
        if (it == cache.end())
            return nullptr;
        for (const auto &[frame, bytes] : it->second) {
            if (frame == index)
                return &bytes;
        }
        return nullptr;
    }
    // Storing an index again replaces its entry and makes it the newest. Reading does not reorder,
    // so the frame stored longest ago is evicted first.
    void store(const std::string &key, std::int64_t index, QByteArray bytes)
    {
        auto &frames = cache[key];
        std::erase_if(frames, [index](const auto &entry) { return entry.first == index; });
        frames.emplace_back(index, std::move(bytes));
        while (frames.size() > framesPerVideo)
            frames.erase(frames.begin());
    }
    void invalidate(bool clearCache)
    {
        // Raised before the handles are cancelled, so that a load resumed by its cancellation
        // already sees itself as outdated.
        ++generation;
        // The set is emptied first because a resumed load erases its own handle from inFlight,
        // which would disturb a loop over that set.
        for (const auto &handle : std::exchange(inFlight, {}))
            handle->cancel(invalidatedReason);
        wanted.clear();
        if (clearCache)
            cache.clear();
    }
};

namespace {

/// The frame's bytes from `url`: a protected cloud address first answers where the frame really
/// lies (asked with the token, never followed automatically), then that address is fetched
/// without any credential.
QCoro::Task<PreviewFrameResponse>
fetchFrame(std::shared_ptr<VideoPreviewFrameRepository::State> state, std::string url,
           VideoPreviewSource source, std::shared_ptr<PreviewRequestHandle> handle);

} // namespace

VideoPreviewFrameRepository::VideoPreviewFrameRepository(Options options)
    : m_state(std::make_shared<State>(std::move(options)))
{}

VideoPreviewFrameRepository::~VideoPreviewFrameRepository()
{
    // The order matters: with gone set first, waiters that receive a slot from releaseWaiters()
    // fail stillWanted(), give the slot back and end without fetching.
    m_state->gone = true;
    m_state->invalidate(true);
    m_state->slots.releaseWaiters();
}

// Decides whether the access token may be sent to this URL: the path must be one of the two API
// paths, and scheme, host and port must match the cloud base. Plain http counts only for a
// loopback host. A missing port takes the scheme's default, so an https address without a port
// equals one with :443.
bool VideoPreviewFrameRepository::isProtectedCloudUrl(const std::string &url,
                                                      const std::string &cloudApiBaseUrl)
{
    const QUrl frame(QString::fromStdString(url), QUrl::StrictMode);
    const QUrl cloud(QString::fromStdString(cloudApiBaseUrl), QUrl::StrictMode);
    if (!frame.isValid() || !cloud.isValid() || frame.host().isEmpty())
        return false;
    const auto path = frame.path(QUrl::FullyEncoded);
    if (!path.contains(QLatin1String("/api/v1/videos/")) &&
        !path.contains(QLatin1String("/api/v1/session-shares/")))
        return false;
    const auto scheme = frame.scheme().toLower();
    const bool secure = scheme == QLatin1String("https") ||
                        (scheme == QLatin1String("http") && isLoopbackHost(frame.host()));
    const auto defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return secure && scheme == cloud.scheme().toLower() &&
           frame.host().compare(cloud.host(), Qt::CaseInsensitive) == 0 &&
           frame.port(defaultPort) == cloud.port(defaultPort);
}

QCoro::Task<std::optional<QByteArray>>
VideoPreviewFrameRepository::load(std::string videoKey, std::chrono::microseconds position,
                                  VideoPreviewTimeline timeline)
{
    // The state, not `this`: a view-owned repository may go while a load waits.
    auto state = m_state;
    if (state->paused || state->gone)
        co_return std::nullopt;
    const auto index = timeline.frameIndexForPosition(position);
    // Recorded before the cache lookup, so that a cache hit also outdates an older load still
    // waiting for the same video.
    state->wanted[videoKey] = index;
    if (const auto *bytes = state->cached(videoKey, index))
        co_return *bytes;
    const int generation = state->generation;
    co_await state->slots.acquire();
    // One turn of the loop first: loads asked for in the same turn (a quick scrub) are seen, so
    // that only the last of them is fetched.
    co_await QCoro::sleepFor(std::chrono::milliseconds{0});
    if (!state->stillWanted(videoKey, index, generation)) {
        state->slots.release();
        co_return std::nullopt;
    }
    auto handle = std::make_shared<PreviewRequestHandle>();
    state->inFlight.insert(handle);
    std::optional<PreviewFrameResponse> response;
    std::exception_ptr otherError;
    try {
        response = co_await fetchFrame(state, timeline.frameUrlForPosition(position),
                                       timeline.source, handle);
    } catch (const PreviewHttpError &e) {
        state->log.debug(std::string("Preview frame not loaded: ") + e.what());
    } catch (...) {
        // Held back until the handle and the slot are released; otherwise the slot would stay
        // taken for good.
        otherError = std::current_exception();
    }
    state->inFlight.erase(handle);
    state->slots.release();
    if (otherError)
        std::rethrow_exception(otherError);
    // Checked again because the fetch suspended: if frame 12 arrives after frame 15 was requested,
    // it is neither returned nor cached.
    if (!response || !state->stillWanted(videoKey, index, generation) || response->body.isEmpty())
        co_return std::nullopt;
    QByteArray bytes = response->body;
    state->store(videoKey, index, bytes);
    co_return bytes;
}

void VideoPreviewFrameRepository::invalidate(bool clearCache)
{
    m_state->invalidate(clearCache);
}

void VideoPreviewFrameRepository::setPaused(bool paused)
{
    if (paused == m_state->paused)
        return;
    // Set before invalidating, so that resumed loads see the pause. Cached frames are kept and can
    // be served after resuming.
    m_state->paused = paused;
    if (paused)
        m_state->invalidate(false);
}

bool VideoPreviewFrameRepository::isPaused() const
{
    return m_state->paused;
}

namespace {

QCoro::Task<PreviewFrameResponse>
fetchFrame(std::shared_ptr<VideoPreviewFrameRepository::State> state, std::string url,
           VideoPreviewSource source, std::shared_ptr<PreviewRequestHandle> handle)
{
    const auto &options = state->options;
    if (source == VideoPreviewSource::Cloud &&
        VideoPreviewFrameRepository::isProtectedCloudUrl(url, options.cloudApiBaseUrl)) {
        std::map<std::string, std::string> headers;
        if (options.tokenProvider) {
            // Without a token the request is still sent, just without the Authorization header.
            const auto token = co_await options.tokenProvider();
            if (token && !token->empty())
                headers["Authorization"] = "Bearer " + *token;
        }
        const auto answer = co_await options.http(url, std::move(headers), handle);
        const auto location = answer.headers.find("location");
        // Any answer without a location is an error, even a 200; a status of 0 is reported as 502.
        if (location == answer.headers.end() || location->second.empty())
            throw PreviewHttpError("the protected frame address gave no location",
                                   answer.status ? answer.status : 502);
        // A relative location resolves against the address that gave it.
        url = QUrl(QString::fromStdString(url))
                  .resolved(QUrl(QString::fromStdString(location->second)))
                  .toString(QUrl::FullyEncoded)
                  .toStdString();
    }
    co_return co_await options.http(std::move(url), {}, std::move(handle));
}

} // namespace

PreviewFrameHttpClient qtPreviewFrameHttpClient()
{
    return &getOverQt;
}

} // namespace zavro
