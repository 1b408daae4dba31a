#include "domain/features/downloads/session_download_engine.h"

#include "domain/features/box/zavro_box_state.h"
#include "domain/features/downloads/download_status_service.h"
#include "domain/features/online/online_state.h"

#include <algorithm>

namespace zavro {

void SessionDownloadEngine::applyOnlineState(const OnlineState &online, bool initial)
{
    // With a network the cloud counts as reachable even while its own probe says otherwise: the
    // requests themselves find out, and an outage pauses them.
    const bool serverSource =
        online.network != ConnectivityStatus::Offline || online.serverReachable;
    bool flagChanged = false;
    if (serverSource != m_serverSourceReachable) {
        m_serverSourceReachable = serverSource;
        flagChanged = true;
        m_log.info(std::string("Internet reachable (server source): ") +
                   (serverSource ? "true" : "false"));
    }
    bool recorderCameBack = false;
    if (online.recorderReachable != m_recorderConnected) {
        m_recorderConnected = online.recorderReachable;
        flagChanged = true;
        recorderCameBack = m_recorderConnected;
        m_log.info(std::string("Recorder connection: ") + (m_recorderConnected ? "true" : "false"));
    }
    m_recorderOrigin.reset();
    if (online.connectedRecorder)
        m_recorderOrigin = originOf(online.connectedRecorder->baseUrl);
    const bool serverCameBack = online.serverReachable && !m_lastServerReachable;
    m_lastServerReachable = online.serverReachable;
    if (initial)
        return;
    // The online state's own probe reached the source: its outage is over, whatever requests
    // of the pause still say.
    if (serverCameBack)
        endSourceOutage(MediaSource::Server, "Dizuvorare reachable again", std::nullopt);
    if (recorderCameBack)
        endSourceOutage(MediaSource::Recorder, "recorder reachable again", std::nullopt);
    if (m_serverSourceReachable)
        resumeWorkersForSource(MediaSource::Server);
    if (m_recorderConnected)
        resumeWorkersForSource(MediaSource::Recorder);
    if (m_serverSourceReachable || m_recorderConnected)
        m_tasks.start(
            rescanMarkedSessions(flagChanged ? "source-reconnect" : "online-state-refresh"));
    reemitActiveProgress();
}

void SessionDownloadEngine::resumeWorkersForSource(MediaSource source)
{
    const auto order = m_order;
    for (const auto &id : order) {
        const auto it = m_states.find(id);
        if (it == m_states.end() || it->second->retired)
            continue;
        auto &state = *it->second;
        requeueFailedSegments(state, source);
        const bool wanted = std::any_of(
            state.queue.items().begin(), state.queue.items().end(),
            [&](const DownloadQueueItem &item) {
                const auto sources = state.remoteUrlsByMedia.find(item.mediaId);
                return sources != state.remoteUrlsByMedia.end() &&
                       std::any_of(sources->second.begin(), sources->second.end(),
                                   [&](const RemoteUrl &url) { return url.source == source; });
            });
        if (wanted)
            pumpGlobalWorkers();
    }
}

void SessionDownloadEngine::requeueFailedSegments(ActiveDownloadState &state, MediaSource source)
{
    if (state.authorization == BatchAuthorization::Denied) {
        state.authorization = BatchAuthorization::Granted;
        state.authorizationRefreshTried = false;
    }
    const auto failedByMedia = state.failedByMedia;
    for (const auto &[mediaId, failed] : failedByMedia) {
        const auto sources = state.remoteUrlsByMedia.find(mediaId);
        if (sources == state.remoteUrlsByMedia.end() ||
            std::none_of(sources->second.begin(), sources->second.end(),
                         [&](const RemoteUrl &url) { return url.source == source; }))
            continue;
        // The end of a finished recording that the source does not have stays given up.
        const auto tail = unavailableTail(state, mediaId);
        int requeued = 0;
        for (const auto &[filename, segment] : failed) {
            if (tail.count(filename))
                continue;
            state.failedByMedia[mediaId].erase(filename);
            state.attempts.erase(mediaId + "/" + filename);
            enqueue(state, {mediaId, segment});
            ++requeued;
        }
        if (requeued > 0)
            m_log.info("Re-queued " + std::to_string(requeued) + " failed segment(s) for " +
                       mediaId + " after " + mediaSourceName(source) + " became reachable");
    }
}

QCoro::Task<void> SessionDownloadEngine::rescanMarkedSessions(std::string reason)
{
    auto alive = m_alive;
    const auto observed = m_observedSessions;
    for (const auto &[sessionId, entityId] : observed) {
        if (const auto running = m_states.find(sessionId); running != m_states.end() &&
                                                           reason != "box-recordings-changed" &&
                                                           running->second->unresolvedMedia.empty())
            continue;
        auto asking = m_deps.statusService->isSessionMarkedForDownload(sessionId);
        const auto marked = co_await std::move(asking);
        if (!*alive)
            co_return;
        if (!marked || !*marked)
            continue;
        auto starting = tryAutoStartDownload(entityId, sessionId, reason);
        co_await std::move(starting);
        if (!*alive)
            co_return;
    }
}

void SessionDownloadEngine::reemitActiveProgress()
{
    for (const auto &id : m_order)
        if (auto &state = *m_states.at(id); !state.retired)
            emitProgress(state);
}

void SessionDownloadEngine::onBoxRecordings(const Result<std::vector<BoxRecording>> &recordings)
{
    std::set<std::string> ids;
    if (recordings)
        for (const auto &recording : *recordings)
            ids.insert(recording.uuid);
    const bool first = !m_boxRecordingIds.has_value();
    if (!first && *m_boxRecordingIds == ids)
        return;
    m_boxRecordingIds = std::move(ids);
    // The first set is what the box had before the engine looked: nothing changed yet.
    if (first)
        return;
    m_tasks.start(rescanMarkedSessions("box-recordings-changed"));
}

} // namespace zavro
