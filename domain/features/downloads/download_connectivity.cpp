/*
 * Gets downloads going again when a source returns or the box's recordings change. Each online
 * state updates the shared reachability flags; after that, outages are ended, given-up segments
 * requeued, workers woken, marked sessions rescanned and progress emitted, in that order. A
 * changed set of recordings leads only to the rescan. The rescan is a coroutine that may outlive
 * this object, so it tests a shared flag after each wait.
 */
#include "domain/features/downloads/download_connectivity.h"

#include "domain/features/box/watch_box_recordings_use_case.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/downloads/download_progress_publisher.h"
#include "domain/features/downloads/download_source_reachability.h"
#include "domain/features/downloads/download_status_service.h"
#include "domain/features/downloads/segment_worker_pool.h"
#include "domain/features/downloads/session_download_starts.h"
#include "domain/features/downloads/source_outages.h"
#include "domain/features/online/online_state.h"
#include "domain/features/online/online_state_repository.h"

#include <algorithm>

namespace zavro {

DownloadConnectivity::DownloadConnectivity(const SessionDownloadDependencies &deps,
                                           const ActiveDownloads &downloads,
                                           DownloadSourceReachability &sources,
                                           SourceOutages &outages, SegmentWorkerPool &workers,
                                           DownloadProgressPublisher &progress,
                                           SessionDownloadStarts &starts, TaskSet &tasks,
                                           std::shared_ptr<bool> alive)
    : m_deps(deps), m_downloads(downloads), m_sources(sources), m_outages(outages),
      m_workers(workers), m_progress(progress), m_starts(starts), m_tasks(tasks),
      m_alive(std::move(alive))
{}

void DownloadConnectivity::start()
{
    if (m_deps.onlineState) {
        // The stream hands its current state to a new listener at once: that first value only
        // sets the flags, and is then applied in full like every later one.
        bool first = true;
        m_onlineSubscription =
            m_deps.onlineState->watch().listen([this, first](const OnlineState &state) mutable {
                if (first) {
                    first = false;
                    applyOnlineState(state, true);
                }
                applyOnlineState(state, false);
            });
    }
    if (m_deps.watchBoxRecordings)
        m_boxRecordingsSubscription = m_deps.watchBoxRecordings->call().listen(
            [this](const Result<std::vector<BoxRecording>> &recordings) {
                onBoxRecordings(recordings);
            });
}

void DownloadConnectivity::stop()
{
    // Ends the listening only; a rescan already under way is not cancelled here.
    m_onlineSubscription.cancel();
    m_boxRecordingsSubscription.cancel();
}

void DownloadConnectivity::applyOnlineState(const OnlineState &online, bool initial)
{
    // Runs for the initial value too, because the reachability checks further down read what this
    // call stored.
    const auto change = m_sources.update(online);
    if (initial)
        return;
    // The online state's own probe reached the source: its outage is over, whatever requests
    // of the pause still say.
    if (change.serverCameBack)
        m_outages.endSourceOutage(MediaSource::Server, "Dizuvorare reachable again", std::nullopt);
    if (change.recorderCameBack)
        m_outages.endSourceOutage(MediaSource::Recorder, "recorder reachable again", std::nullopt);
    // Asks whether the source is reachable now, not whether it just came back, so every later
    // online state gives failed segments another chance. It follows the ending of the outages, so
    // the workers are woken only after that.
    if (m_sources.serverSourceReachable())
        resumeWorkersForSource(MediaSource::Server);
    if (m_sources.recorderConnected())
        resumeWorkersForSource(MediaSource::Recorder);
    // A changed flag decides only the reason given, not whether the rescan runs.
    if (m_sources.serverSourceReachable() || m_sources.recorderConnected())
        m_tasks.start(
            rescanMarkedSessions(change.flagChanged ? "source-reconnect" : "online-state-refresh"));
    reemitActiveProgress();
}

void DownloadConnectivity::resumeWorkersForSource(MediaSource source)
{
    // A copy keeps the loop valid if the registry changes during the calls below; a session that
    // has gone by then is skipped by the null check.
    const auto order = m_downloads.order();
    for (const auto &id : order) {
        const auto found = m_downloads.find(id);
        if (!found || found->retired)
            continue;
        auto &state = *found;
        requeueFailedSegments(state, source);
        // Looks at the queue after the requeueing, so segments just put back count too. One URL
        // from this source among the media's URLs is enough, even when other sources are listed.
        const bool wanted = std::any_of(
            state.queue.items().begin(), state.queue.items().end(),
            [&](const DownloadQueueItem &item) {
                const auto sources = state.remoteUrlsByMedia.find(item.mediaId);
                return sources != state.remoteUrlsByMedia.end() &&
                       std::any_of(sources->second.begin(), sources->second.end(),
                                   [&](const RemoteUrl &url) { return url.source == source; });
            });
        if (wanted)
            m_workers.pumpGlobalWorkers();
    }
}

void DownloadConnectivity::requeueFailedSegments(ActiveDownloadState &state, MediaSource source)
{
    // A returning source gives a denied authorisation a new chance. This has to come before the
    // enqueue below, which under Denied would put each segment straight back into failedByMedia.
    if (state.authorization == BatchAuthorization::Denied) {
        state.authorization = BatchAuthorization::Granted;
        state.authorizationRefreshTried = false;
    }
    // Copied because the loop erases entries from state.failedByMedia while walking over them.
    const auto failedByMedia = state.failedByMedia;
    for (const auto &[mediaId, failed] : failedByMedia) {
        // Media without a URL from this source keep their failures: when the recorder returns, a
        // media with server URLs only is left as it is.
        const auto sources = state.remoteUrlsByMedia.find(mediaId);
        if (sources == state.remoteUrlsByMedia.end() ||
            std::none_of(sources->second.begin(), sources->second.end(),
                         [&](const RemoteUrl &url) { return url.source == source; }))
            continue;
        // The end of a finished recording that the source does not have stays given up.
        const auto tail = m_progress.unavailableTail(state, mediaId);
        int requeued = 0;
        for (const auto &[filename, segment] : failed) {
            if (tail.count(filename))
                continue;
            state.failedByMedia[mediaId].erase(filename);
            // Forgets the earlier attempts so that the segment starts from zero. The text must
            // match DownloadQueueItem::key, for example "m1/7.ts" for file 7.ts of media m1.
            state.attempts.erase(mediaId + "/" + filename);
            state.enqueue({mediaId, segment});
            ++requeued;
        }
        if (requeued > 0)
            m_log.info("Re-queued " + std::to_string(requeued) + " failed segment(s) for " +
                       mediaId + " after " + mediaSourceName(source) + " became reachable");
    }
}

QCoro::Task<void> DownloadConnectivity::rescanMarkedSessions(std::string reason)
{
    // The coroutine keeps its own pointer to the flag, since after a co_await this object may be
    // destroyed and m_alive must not be read through it.
    auto alive = m_alive;
    // Taken by value, so changes to the observed sessions during the waits do not disturb the
    // loop.
    const auto observed = m_starts.observed();
    for (const auto &[sessionId, entityId] : observed) {
        // A running session is passed over unless a rescan could add something: changed box
        // recordings concern every session, any other reason only those with media still
        // unresolved.
        if (const auto running = m_downloads.find(sessionId);
            running && reason != "box-recordings-changed" && running->unresolvedMedia.empty())
            continue;
        auto asking = m_deps.statusService->isSessionMarkedForDownload(sessionId);
        const auto marked = co_await std::move(asking);
        if (!*alive)
            co_return;
        // A failed query is treated like an unmarked session, which is left for a later rescan.
        if (!marked || !*marked)
            continue;
        auto starting = m_starts.tryAutoStartDownload(entityId, sessionId, reason);
        co_await std::move(starting);
        if (!*alive)
            co_return;
    }
}

void DownloadConnectivity::reemitActiveProgress()
{
    // Relies on the registry keeping its order and its map in step, because at() throws for an id
    // the map lacks.
    for (const auto &id : m_downloads.order())
        if (auto &state = m_downloads.at(id); !state.retired)
            m_progress.emitProgress(state);
}

void DownloadConnectivity::onBoxRecordings(const Result<std::vector<BoxRecording>> &recordings)
{
    // Being a set, it ignores order and repeats: with a and b known, a list of b, a changes
    // nothing, while a, b, c starts a rescan.
    std::set<std::string> ids;
    if (recordings)
        for (const auto &recording : *recordings)
            ids.insert(recording.uuid);
    // The optional tells "nothing received yet" from "received an empty set", so after an empty
    // first list the first recording to appear does count as a change.
    const bool first = !m_boxRecordingIds.has_value();
    if (!first && *m_boxRecordingIds == ids)
        return;
    // Stored before the early return below, so that the first set becomes the one later sets are
    // compared with.
    m_boxRecordingIds = std::move(ids);
    // The first set is what the box had before the engine looked: nothing changed yet.
    if (first)
        return;
    m_tasks.start(rescanMarkedSessions("box-recordings-changed"));
}

} // namespace zavro
