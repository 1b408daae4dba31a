/*
 * Polls the open playlist of each media with a timer that is armed for one wait at a time. A tick
 * takes the playlist's fetch lock, fetches and parses the text, and on a change rewrites the
 * session state's per-media maps, queues the new segments and wakes the workers. The tick arms the
 * timer again as long as its entry is still in `liveRefreshTimers`, so erasing that entry is what
 * ends the polling. The session state and the engine can both end during an await, so `alive` and
 * `retired` are looked at again before the work goes on.
 */
#include "domain/features/downloads/live_playlist_refresh.h"

#include "core/async/timer_source.h"
#include "domain/features/downloads/download_progress_publisher.h"
#include "domain/features/downloads/playlist_fetch_lock.h"
#include "domain/features/downloads/playlist_resolver.h"
#include "domain/features/downloads/segment_worker_pool.h"

#include <algorithm>

namespace zavro {

namespace {

constexpr auto liveRefreshFloor = std::chrono::seconds{1};
constexpr auto quietLiveRefreshFloor = std::chrono::seconds{15};
constexpr int unchangedRefreshesBeforeQuiet = 5;
constexpr std::size_t segmentsPerRefreshSecond = 240;

} // namespace

LivePlaylistRefresh::LivePlaylistRefresh(const SessionDownloadDependencies &deps,
                                         PlaylistResolver &playlists,
                                         DownloadProgressPublisher &progress,
                                         SegmentWorkerPool &workers, TaskSet &tasks,
                                         std::shared_ptr<bool> alive)
    : m_deps(deps), m_playlists(playlists), m_progress(progress), m_workers(workers),
      m_tasks(tasks), m_alive(std::move(alive))
{}

std::chrono::milliseconds LivePlaylistRefresh::liveRefreshDelay(std::size_t segments,
                                                                int unchangedRefreshes)
{
    // The integer division drops the remainder: 100 segments give 0 s, which the floor lifts to 1
    // s or 15 s, while 4,800 segments give 20 s and outgrow both floors.
    const std::chrono::milliseconds base =
        std::chrono::seconds{std::int64_t(segments / segmentsPerRefreshSecond)};
    const std::chrono::milliseconds floor = unchangedRefreshes < unchangedRefreshesBeforeQuiet
                                                ? liveRefreshFloor
                                                : quietLiveRefreshFloor;
    return std::max(base, floor);
}

void LivePlaylistRefresh::startLiveRefresh(const ActiveDownloadStatePtr &state,
                                           const std::string &mediaId)
{
    // Starting from zero puts the media on the short floor, whatever an earlier refresh had
    // counted.
    state->unchangedRefreshes[mediaId] = 0;
    scheduleLiveRefresh(state, mediaId);
    m_log.info("Started live refresh for " + mediaId);
}

void LivePlaylistRefresh::scheduleLiveRefresh(const ActiveDownloadStatePtr &state,
                                              const std::string &mediaId)
{
    const auto segments = state->segmentsByMedia.count(mediaId)
                              ? state->segmentsByMedia.at(mediaId).size()
                              : std::size_t{0};
    const auto delay = liveRefreshDelay(segments, state->unchangedRefreshes[mediaId]);
    auto &timer = state->liveRefreshTimers[mediaId];
    // The timer is created once per media and started again for each wait. It lives inside the
    // state, so its callback holds the state weakly; a strong pointer would be a cycle that keeps
    // the state from being freed.
    if (!timer)
        timer = m_deps.timers->createTimer(
            [this, alive = m_alive, weak = std::weak_ptr(state), mediaId] {
                const auto live = weak.lock();
                // `alive` is tested before `m_tasks` is used, because that member is gone once
                // this object is.
                if (!*alive || !live)
                    return;
                m_tasks.start(liveRefreshTick(alive, live, mediaId));
            });
    timer->start(delay);
}

QCoro::Task<void> LivePlaylistRefresh::liveRefreshTick(std::shared_ptr<bool> alive,
                                                       ActiveDownloadStatePtr state,
                                                       std::string mediaId)
{
    if (state->retired) {
        stopLiveRefresh(*state, mediaId);
        co_return;
    }
    const auto format =
        state->formatByMedia.count(mediaId) ? state->formatByMedia.at(mediaId) : std::string{};
    // A resolution, refresh or cloud fetch of this playlist is under way: skip this tick.
    if (!isPlaylistLocked(mediaId, format)) {
        // An exception ends here with a warning, so that one bad tick still reaches the scheduling
        // below and polling goes on.
        try {
            std::function<QCoro::Task<bool>()> action = [this, state, mediaId]() {
                return refreshLivePlaylistLocked(state, mediaId);
            };
            auto refreshing = withPlaylistFetchLock<bool>(mediaId, format, std::move(action));
            co_await std::move(refreshing);
        } catch (const std::exception &error) {
            if (*alive)
                m_log.warning("Live refresh tick failed for " + mediaId,
                              ErrorInfo("exception", error.what()));
        }
    }
    if (!*alive || state->retired)
        co_return;
    // The refresh above erases the timer entry when it meets the end tag. Without this check,
    // scheduling would create the timer again for a finished recording.
    if (state->liveRefreshTimers.count(mediaId))
        scheduleLiveRefresh(state, mediaId);
}

QCoro::Task<bool> LivePlaylistRefresh::refreshLivePlaylistLocked(ActiveDownloadStatePtr state,
                                                                 std::string mediaId)
{
    // The token is copied into the coroutine's frame because `m_alive` itself cannot be read after
    // an await that outlived this object.
    auto alive = m_alive;
    // `at` throws for an unknown media; the resolver stores the format before it starts the
    // refresh.
    const auto format = state->formatByMedia.at(mediaId);
    std::optional<SegmentRequestHeaders> headers;
    if (const auto found = state->headersByMedia.find(mediaId);
        found != state->headersByMedia.end())
        headers = found->second;
    auto fetching =
        m_playlists.fetchPlaylist(format, headers, mediaId, state->remoteUrlsByMedia[mediaId],
                                  std::string{PlaylistResolver::canonicalPlaylist});
    const auto text = co_await std::move(fetching);
    if (!*alive || state->retired)
        co_return false;
    // A failed fetch leaves the unchanged count as it was, so an outage does not push the media
    // towards the slower polling.
    if (!text) {
        const auto &failure = text.failure();
        if (failure.kind() == FailureKind::SourceUnavailable)
            m_log.info("Live refresh fetch failed for " + mediaId + ": " + failure.messageOrKind());
        else if (!isPlaylistRefusedForSize(failure)) // told once, with its back-off
            m_log.warning("Live refresh fetch failed for " + mediaId);
        co_return false;
    }
    // Comparing the raw text first spares parsing a playlist that did not change.
    if (*text == state->lastPlaylistTextByMedia[mediaId]) {
        countUnchangedRefresh(*state, mediaId);
        co_return false;
    }
    auto parsing = m_deps.downloader.parsePlaylistInBackground(*text);
    const auto parsed = co_await std::move(parsing);
    if (!*alive || state->retired)
        co_return false;
    if (!parsed) {
        m_log.warning("Live refresh parse failed for " + mediaId);
        co_return false;
    }
    auto &current = state->segmentsByMedia[mediaId];
    // With 120 known segments, an open playlist of 118 is dropped, but one of 118 with an end tag
    // is taken as the final word.
    if (!parsed->hasEndTag && parsed->segments.size() < current.size()) {
        m_log.info("Ignoring a shorter open playlist for " + mediaId + " (" +
                   std::to_string(parsed->segments.size()) + " < " +
                   std::to_string(current.size()) + " segments)");
        countUnchangedRefresh(*state, mediaId);
        co_return false;
    }
    // The text is remembered once the playlist is accepted, so a rejected one does not become the
    // text later fetches are compared with.
    state->unchangedRefreshes[mediaId] = 0;
    state->lastPlaylistTextByMedia[mediaId] = *text;
    state->targetDurationByMedia[mediaId] = parsed->targetDuration;
    state->manifestFinalByMedia[mediaId] = parsed->hasEndTag;
    state->legacyManifestByMedia[mediaId] =
        PlaylistResolver::looksLikeBoundedLegacyManifest(*parsed);
    // Names already listed were queued earlier or were on disk, so queuing them again would
    // download them twice. With a, b and c known, a playlist of a to d queues d alone.
    std::set<std::string> known;
    for (const auto &segment : current)
        known.insert(segment.filename);
    const auto &delivered = state->deliveredByMedia[mediaId];
    std::size_t queued = 0;
    for (const auto &segment : parsed->segments)
        if (!known.count(segment.filename) && !delivered.count(segment.filename)) {
            state->enqueue({mediaId, segment});
            ++queued;
        }
    // The old list is replaced after the comparison, which needed its names.
    current = parsed->segments;
    if (queued > 0) {
        m_log.info("Live refresh: " + std::to_string(queued) + " new segments for " + mediaId);
        // A recording that grew is downloading again, even if everything before was complete:
        // that shows at once instead of after the hold of a lower status.
        state->statusHoldExpired = true;
    }
    if (parsed->hasEndTag) {
        m_log.info("Live refresh stopped for " + mediaId + ": end tag found");
        stopLiveRefresh(*state, mediaId);
    }
    m_progress.emitProgress(*state);
    // The queue can hold older items too, so the workers are woken even if this refresh added
    // none.
    if (!state->queue.isEmpty())
        m_workers.pumpGlobalWorkers();
    co_return true;
}

void LivePlaylistRefresh::countUnchangedRefresh(ActiveDownloadState &state,
                                                const std::string &mediaId)
{
    const int count = ++state.unchangedRefreshes[mediaId];
    // Testing for equality logs the slowdown once per quiet streak, at the fifth unchanged
    // refresh, and not at the sixth or later.
    if (count == unchangedRefreshesBeforeQuiet)
        m_log.info("Live refresh for " + mediaId + " unchanged " + std::to_string(count) +
                   " times; polling every " + std::to_string(quietLiveRefreshFloor.count()) +
                   " s until the recording grows or ends");
}

void LivePlaylistRefresh::stopLiveRefresh(ActiveDownloadState &state, const std::string &mediaId)
{
    state.liveRefreshTimers.erase(mediaId);
    state.unchangedRefreshes.erase(mediaId);
}

} // namespace zavro
