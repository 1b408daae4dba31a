/*
 * Turns requests to open a video into one running load whose result goes to every caller waiting
 * for it. A request joins the load in progress, is answered at once, or aborts the old load and
 * starts runLoad(), which passes through loadMedia() to one of the two players and ends in
 * completeWaiters(). Each abort raises m_generation, so a run holding an older number can no
 * longer settle the waiters of a newer one. A non-empty m_waiters is what counts as loading. Steps
 * that suspend keep a copy of m_alive and test it before they touch the loader again.
 */
#include "video_player/loader/media_loader.h"

#include "video_player/async/error_type.h"
#include "video_player/native/mpv_log_lines.h"
#include "video_player/native/stateful_player.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace zavro {

using std::chrono::milliseconds;

namespace {

constexpr auto vodRetryWait = milliseconds{250};

/// Carries a Failure through the loader's own steps.
struct MediaLoaderFailure
{
    // Thrown by the load steps to leave with a finished Failure; loadMedia() answers it unchanged
    // instead of wrapping it as a playback open failure.
    Failure failure;
};

Failure supersededFailure()
{
    return Failure::cancelled("Media load superseded by a newer request.");
}

// A plain file path has no such scheme and gives false, which rules out both the live probe and
// the VOD retry.
bool isHttpUrl(const std::string &url)
{
    const auto scheme = QUrl(QString::fromStdString(url)).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The pointer must not be null, since rethrowing a null exception_ptr is undefined.
std::string errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

// Both players have the same type, so swapping the first and fifth arguments would compile and
// open videos in the wrong player.
MediaLoader::MediaLoader(std::shared_ptr<StatefulPlayer> livePlayer,
                         std::function<void(const ProbeProgress &)> onProbe,
                         std::function<void(const VideoInfo &)> onLoadStart, PlaybackGate gate,
                         std::shared_ptr<StatefulPlayer> vodPlayer, const std::string &controllerId,
                         PlayerClock clock, ProbeHttpClient probeClient)
    : m_log("MediaLoader(" + controllerId + ")"), m_vod(std::move(vodPlayer)),
      m_live(std::move(livePlayer)), m_onLoadStart(std::move(onLoadStart)), m_gate(std::move(gate)),
      m_onProbe(std::move(onProbe)), m_clock(clock), m_probe(clock, std::move(probeClient))
{}

MediaLoader::~MediaLoader()
{
    *m_alive = false;
    // The flag is cleared first, so that a step resumed by completing a waiter already sees the
    // loader as gone.
    abortCurrent(Failure::cancelled("Media loader disposed."));
}

// Going from growing to finished gives true, from finished to growing false. For the live renderer
// no URL is compared.
bool MediaLoader::archiveNeedsReopen(bool liveRenderer, const VideoInfo &loaded,
                                     const VideoInfo &requested)
{
    if (liveRenderer)
        return false;
    return loaded.vodUrl != requested.vodUrl || (loaded.growing && !requested.growing);
}

QCoro::Task<Result<void>> MediaLoader::load(VideoInfo video, bool probeLiveManifest,
                                            std::optional<bool> useLiveRenderer)
{
    const bool live = useLiveRenderer.value_or(video.isLive());
    // These fields are set when a load starts, not when it succeeds, so a match means either
    // loading or loaded; the waiter list tells which.
    if (m_loadedVideo && m_loadedVideo->id == video.id && m_loadedRenderer == live &&
        !archiveNeedsReopen(live, *m_loadedVideo, video)) {
        if (isLoading()) {
            m_log.debug("Video is already loading.");
            Completer<Result<void>> waiter;
            m_waiters.push_back(waiter);
            co_return co_await waiter;
        }
        m_log.debug("Video is already loaded.");
        co_return Result<void>{};
    }
    m_log.debug("Loading video '" + video.id + "' (live=" + (video.isLive() ? "true" : "false") +
                ", renderer=" + (live ? "live" : "vod") + ")");
    // The abort must come before the new video is stored, because it clears both fields, and
    // before the generation is read, because it raises the counter.
    abortCurrent(Failure::cancelled("New request for loading a video received."));
    m_loadedVideo = video;
    m_loadedRenderer = live;
    const int generation = m_generation;
    if (m_onLoadStart)
        m_onLoadStart(video);
    Completer<Result<void>> waiter;
    // The waiter is listed before the run starts: a QCoro task begins at once, and if it finished
    // without suspending, completeWaiters() would otherwise find nobody to answer.
    m_waiters.push_back(waiter);
    runLoad(generation, std::move(video), live, probeLiveManifest);
    co_return co_await waiter;
}

// Nobody awaits this task, so an exception leaving it would be lost and the waiters would hang;
// whatever escapes loadMedia() becomes a failed result here.
QCoro::Task<> MediaLoader::runLoad(int generation, VideoInfo video, bool liveRenderer, bool probe)
{
    auto alive = m_alive;
    Result<void> result{};
    try {
        result = co_await loadMedia(generation, std::move(video), liveRenderer, probe);
    } catch (...) {
        const auto error = std::current_exception();
        if (!*alive)
            co_return;
        m_log.debug("Reporting error to previous loaders");
        if (const auto failure = thrownFailure(error))
            result = *failure;
        else
            result = Failure::playbackOpen("Media load operation failed.")
                         .withSupportData({{"details", errorTypeName(error)}});
    }
    if (*alive)
        completeWaiters(generation, result);
}

void MediaLoader::completeWaiters(int generation, const Result<void> &result)
{
    // If run 3 ends while the counter stands at 4, the abort that raised it has already answered
    // run 3's waiters, and those listed now belong to a later request.
    if (generation != m_generation) {
        m_log.debug("Ignoring stale media load completion for generation " +
                    std::to_string(generation) + " (current=" + std::to_string(m_generation) +
                    ").");
        return;
    }
    // After a failure the video is forgotten; otherwise the next request for it would be answered
    // as already loaded.
    if (!result.ok()) {
        m_loadedVideo.reset();
        m_loadedRenderer.reset();
    }
    // The list is emptied before the first waiter is answered, so isLoading() is already false and
    // a load started in response adds to a fresh list, not the one being walked.
    for (auto &waiter : std::exchange(m_waiters, {}))
        waiter.complete(result);
}

// Makes no call to the players; supersede() does that in addition. With nothing loading it still
// raises the generation.
void MediaLoader::abortCurrent(const Failure &failure)
{
    ++m_generation;
    if (m_probeToken) {
        m_probeToken->cancel();
        m_probeToken.reset();
    }
    m_loadedVideo.reset();
    m_loadedRenderer.reset();
    for (auto &waiter : std::exchange(m_waiters, {}))
        waiter.complete(failure);
}

QCoro::Task<Result<void>> MediaLoader::loadMedia(int generation, VideoInfo video, bool liveRenderer,
                                                 bool probe)
{
    auto alive = m_alive;
    try {
        // A refusal ends the load before either player is touched.
        if (m_gate) {
            const auto refused = co_await m_gate(video);
            if (!*alive)
                co_return Failure::cancelled("Media loader disposed.");
            if (refused)
                co_return *refused;
        }
        if (liveRenderer) {
            m_log.info("Start loading live stream for video '" + video.id + "'.");
            // The VOD player gets the same video's archive, or nothing if there is none, so that
            // it does not keep the media of an earlier video.
            m_vod->setCurrentMedia(video.vodUrl ? std::optional(PlayerMedia{video.id, *video.vodUrl,
                                                                            video.requestHeaders})
                                                : std::nullopt);
            // Reached when the caller forces the live renderer for a video without a live URL. The
            // general handler below turns the exception into a playback open failure.
            if (!video.liveUrl)
                throw std::invalid_argument("the video has no live stream URL");
            co_await loadLivestream(video.id, *video.liveUrl, video.requestHeaders, generation,
                                    probe);
        } else {
            m_log.info("Start loading VOD for video '" + video.id + "'.");
            if (!video.vodUrl)
                throw std::invalid_argument("the video has no archive URL");
            co_await loadVod(video.id, *video.vodUrl, video.requestHeaders, generation);
        }
        if (!*alive)
            co_return Failure::cancelled("Media loader disposed.");
        m_log.info("Successfully loaded media.");
        co_return Result<void>{};
    } catch (const MediaLoaderFailure &carried) {
        if (*alive)
            m_log.warning("Media load failed for video '" + video.id +
                          "': " + carried.failure.kindName());
        co_return carried.failure;
    } catch (...) {
        const auto error = std::current_exception();
        const auto type = errorTypeName(error);
        if (*alive)
            m_log.warning("Media load failed for video '" + video.id + "': " + type);
        // A Failure thrown by a player keeps its kind; other exceptions become a playback open
        // failure, their text passing through redactMpvLogText() while the log gets just the type
        // name.
        if (const auto failure = thrownFailure(error))
            co_return *failure;
        const auto details =
            type + ": " +
            redactMpvLogText(errorText(error), video.vodUrl ? video.vodUrl : video.liveUrl);
        co_return Failure::playbackOpen("Media load failed.")
            .withSupportData({{"details", details}});
    }
}

// `id` refers to the video held by loadMedia(), which stays alive because it awaits this task.
QCoro::Task<> MediaLoader::loadVod(const std::string &id, std::string url,
                                   std::map<std::string, std::string> headers, int generation)
{
    auto alive = m_alive;
    // The copied pointer keeps the player alive across the waits even if the loader is destroyed.
    auto vod = m_vod;
    const PlayerMedia media{id, url, headers};
    std::exception_ptr first;
    try {
        co_await vod->load(false, media);
        co_return;
    } catch (...) {
        // The error is kept for later because co_await is not allowed inside a handler, so waiting
        // and retrying must happen after it.
        first = std::current_exception();
    }
    if (!*alive || generation != m_generation)
        throw MediaLoaderFailure{supersededFailure()};
    const auto failure = thrownFailure(first);
    // Just a network failure on an http or https URL earns the retry; a local file or another kind
    // of failure passes on the first error as it is.
    if (!isHttpUrl(url) || !failure || failure->kind() != FailureKind::Network)
        std::rethrow_exception(first);
    m_log.info("Initial VOD open for '" + id + "' failed transiently; retrying once.");
    co_await sleepFor(m_clock, vodRetryWait);
    // A newer request may have arrived during the 250 ms wait, and retrying then would reopen the
    // abandoned video in the shared player.
    if (!*alive || generation != m_generation)
        throw MediaLoaderFailure{supersededFailure()};
    co_await vod->load(false, media);
}

QCoro::Task<> MediaLoader::loadLivestream(const std::string &id, std::string url,
                                          std::map<std::string, std::string> headers,
                                          int generation, bool probe)
{
    auto alive = m_alive;
    auto live = m_live;
    const PlayerMedia media{id, url, headers};
    if (!probe) {
        if (generation != m_generation)
            throw MediaLoaderFailure{supersededFailure()};
        co_await live->load(false, media, true);
        co_return;
    }
    auto token = std::make_shared<ProbeCancelToken>();
    // While this member is set, abortCurrent() can cancel the probe and setFailure() ignores
    // reports.
    m_probeToken = token;
    // Comparing the pointers keeps an abandoned load from clearing the token of its successor; a
    // repeated call does nothing.
    const auto dropToken = [this, alive, token] {
        if (*alive && m_probeToken == token)
            m_probeToken.reset();
    };
    try {
        if (!isHttpUrl(url)) {
            m_log.debug("Skipping HLS probe for non-HTTP video '" + id + "'.");
            dropToken();
            co_await live->load(false, media);
            co_return;
        }
        auto onProbe = m_onProbe;
        // Guards the callback by flag and token instead of the loader itself, so progress arriving
        // after a cancel or destruction is dropped.
        std::function<void(const ProbeProgress &)> report = [alive, token,
                                                             onProbe](const ProbeProgress &p) {
            if (*alive && !token->cancelled && onProbe)
                onProbe(p);
        };
        const auto outcome = co_await m_probe.probe(url, token, headers, std::move(report));
        if (!*alive || generation != m_generation)
            throw MediaLoaderFailure{supersededFailure()};
        if (!outcome)
            throw MediaLoaderFailure{Failure::cancelled("Probe cancelled before terminal event")};
        if (const auto *failed = std::get_if<ProbeFailed>(&*outcome)) {
            m_log.info("Probe gave up for live video '" + id +
                       "': reason=LiveStreamUnavailableReason." +
                       liveStreamUnavailableReasonName(failed->reason) + ", lastStatus=" +
                       (failed->lastStatus ? std::to_string(*failed->lastStatus) : "null"));
            throw MediaLoaderFailure{
                Failure::liveStreamUnavailable(failed->reason, failed->lastStatus)};
        }
        if (!std::holds_alternative<ProbeReady>(*outcome))
            throw std::logic_error("probe returned non-terminal event");
        m_log.debug("Probe ready for live video '" + id + "'.");
        // Dropped before the open, so that setFailure() can stop the load if the player reports an
        // error from here on.
        dropToken();
        co_await live->load(false, media);
        if (*alive)
            m_log.debug("Loaded live video '" + id + "'.");
    } catch (...) {
        dropToken();
        throw;
    }
    dropToken();
}

void MediaLoader::setFailure(const std::string &videoId, const Failure &failure)
{
    // During the probe this load has not yet asked the live player to open anything.
    if (m_probeToken) {
        m_log.debug(std::string("Ignoring ") + failure.kindName() + " during livestream probe.");
        return;
    }
    if (isLoading() && m_loadedVideo && m_loadedVideo->id == videoId) {
        m_log.info("Stopping load for video '" + videoId + "' after " + failure.kindName() + ".");
        abortCurrent(failure);
    }
}

void MediaLoader::invalidateLoadedVideo(const std::string &videoId)
{
    // A running load is left alone: forgetting its video would make a repeated request abort it
    // instead of joining it.
    if (m_loadedVideo && m_loadedVideo->id == videoId && !isLoading()) {
        m_log.debug("Invalidating loaded video '" + videoId + "'.");
        m_loadedVideo.reset();
        m_loadedRenderer.reset();
    }
}

void MediaLoader::invalidateRenderer(bool liveRenderer)
{
    // An empty m_loadedRenderer equals neither true nor false, so nothing matches then.
    if (m_loadedVideo && m_loadedRenderer == liveRenderer && !isLoading()) {
        m_log.debug(std::string("Invalidating released ") + (liveRenderer ? "live" : "vod") +
                    " renderer for '" + m_loadedVideo->id + "'.");
        m_loadedVideo.reset();
        m_loadedRenderer.reset();
    }
}

void MediaLoader::supersede()
{
    // The waiters hear of the supersession before the players' own cancellations resume the
    // load steps, which then find their generation stale.
    abortCurrent(Failure::cancelled("Playback command superseded."));
    m_vod->supersedeLoad();
    m_live->supersedeLoad();
}

void MediaLoader::dispose()
{
    m_log.debug(std::string("Disposing media loader; loading=") + (isLoading() ? "true" : "false"));
    // m_alive stays true here; steps that resume later are held off by the raised generation.
    abortCurrent(Failure::cancelled("Media loader disposed."));
}

} // namespace zavro
