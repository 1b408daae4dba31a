#include "domain/features/downloads/session_download_engine.h"

#include "core/async/timer_source.h"
#include "domain/features/downloads/download_status_rule.h"
#include "domain/features/downloads/download_status_service.h"
#include "domain/features/entities/watch_entity_scene_containers_use_case.h"

namespace zavro {

namespace {

SessionDownloadDependencies withTimers(SessionDownloadDependencies dependencies)
{
    if (!dependencies.timers)
        dependencies.timers = qtTimerSource();
    return dependencies;
}

} // namespace

SessionDownloadEngine::SessionDownloadEngine(Dependencies dependencies)
    : m_deps(withTimers(std::move(dependencies))), m_sources(m_deps.cloudOrigins),
      m_progress(m_deps, m_sources, m_tasks, m_alive),
      m_outages(m_deps, m_sources, m_workers, m_progress, m_tasks, m_alive),
      m_fallback(m_deps, m_sources, m_outages, m_tasks, m_alive),
      m_liveRefresh(m_deps, m_playlists, m_progress, m_workers, m_tasks, m_alive),
      m_playlists(m_deps, m_sources, m_fallback, m_liveRefresh, m_tasks, m_alive),
      m_workers(m_deps, m_downloads, m_sources, m_outages, m_fallback, m_playlists, m_progress,
                m_tasks, m_alive),
      m_mediaSync(m_deps, m_downloads, m_playlists, m_starts, m_progress, m_workers,
                  m_firstValueWaits, m_tasks, m_alive),
      m_starts(m_deps, m_downloads, m_mediaSync, m_playlists, m_progress, m_workers, m_tasks,
               m_alive),
      m_reconciliation(m_deps, m_downloads, m_sources, m_progress, m_playlists, m_mediaSync,
                       m_tasks, m_alive),
      m_connectivity(m_deps, m_downloads, m_sources, m_outages, m_workers, m_progress, m_starts,
                     m_tasks, m_alive),
      m_deletion(m_deps, m_starts, m_progress, m_alive),
      m_diagnostics(m_deps, m_sources, m_progress, m_playlists, m_alive)
{
    m_connectivity.start();
}

SessionDownloadEngine::~SessionDownloadEngine()
{
    dispose();
    *m_alive = false;
    m_firstValueWaits.stop();
    m_tasks.close();
}

void SessionDownloadEngine::dispose()
{
    m_connectivity.stop();
    m_entitySubscriptions.clear();
    m_starts.clear();
    m_mediaSync.clear();
    m_reconciliation.clear();
    m_progress.forgetStateWrites();
    m_starts.clearRetries();
    m_outages.stopTimers();
    m_downloads.retireAll("download engine disposed");
    m_progress.closeAll();
}

Stream<SessionDownloadEngine::ProgressResult>
SessionDownloadEngine::watchProgress(const std::string &sessionId)
{
    return m_progress.progressSubject(sessionId).stream();
}

QCoro::Task<Result<void>> SessionDownloadEngine::startSessionDownload(std::string sessionId,
                                                                      std::vector<Media> media,
                                                                      DownloadOrigin origin)
{
    if (origin == DownloadOrigin::Manual)
        m_playlists.forgetPlaylistRefusals();
    auto starting = m_starts.startDownload(std::move(sessionId), std::move(media), origin);
    co_return co_await std::move(starting);
}

QCoro::Task<Result<void>> SessionDownloadEngine::cancelSessionDownload(std::string sessionId)
{
    auto cancelling = m_starts.cancel(std::move(sessionId));
    co_return co_await std::move(cancelling);
}

QCoro::Task<Result<void>> SessionDownloadEngine::markForDownload(std::string sessionId,
                                                                 DownloadOrigin origin)
{
    auto alive = m_alive;
    if (origin == DownloadOrigin::Manual)
        m_playlists.forgetPlaylistRefusals();
    auto marking = m_deps.statusService->markSessionForDownload(sessionId, origin);
    auto marked = co_await std::move(marking);
    if (!*alive || !marked)
        co_return marked;
    if (const auto entityId = m_starts.entityOf(sessionId))
        m_tasks.start(m_starts.tryAutoStartDownload(*entityId, sessionId, "mark", origin));
    co_return marked;
}

QCoro::Task<Result<void>> SessionDownloadEngine::unmarkForDownload(std::string sessionId)
{
    auto unmarking = m_deps.statusService->unmarkSessionForDownload(std::move(sessionId));
    auto result = co_await std::move(unmarking);
    co_return result;
}

QCoro::Task<Result<bool>> SessionDownloadEngine::isSessionMarkedForDownload(std::string sessionId)
{
    auto asking = m_deps.statusService->isSessionMarkedForDownload(std::move(sessionId));
    auto result = co_await std::move(asking);
    co_return result;
}

QCoro::Task<Result<std::optional<bool>>>
SessionDownloadEngine::getSessionDownloadDecision(std::string sessionId)
{
    auto asking = m_deps.statusService->getSessionDownloadDecision(std::move(sessionId));
    auto result = co_await std::move(asking);
    co_return result;
}

QCoro::Task<void> SessionDownloadEngine::observeSession(std::string entityId, std::string sessionId)
{
    auto alive = m_alive;
    m_starts.observe(sessionId, entityId);
    activateEntity(entityId);
    m_starts.clearAutoStartRetry(sessionId);
    auto reconciling =
        m_reconciliation.reconcileSessionFromDisk(entityId, sessionId, "session-open");
    co_await std::move(reconciling);
    if (!*alive)
        co_return;
    auto asking = isSessionMarkedForDownload(sessionId);
    const auto marked = co_await std::move(asking);
    if (!*alive)
        co_return;
    if (marked && *marked)
        m_tasks.start(m_starts.tryAutoStartDownload(entityId, sessionId, "session-open"));
}

void SessionDownloadEngine::activateEntity(const std::string &entityId)
{
    if (m_entitySubscriptions.count(entityId) || !m_deps.watchEntitySceneContainers)
        return;
    m_entitySubscriptions[entityId] = m_deps.watchEntitySceneContainers->call(entityId).listen(
        [this, entityId](const Result<std::vector<EntitySceneContainer>> &containers) {
            if (containers)
                m_tasks.start(onSessionsChanged(entityId, *containers));
        });
    m_log.info("Activated entity " + entityId);
}

QCoro::Task<void>
SessionDownloadEngine::onSessionsChanged(std::string entityId,
                                         std::vector<EntitySceneContainer> containers)
{
    auto alive = m_alive;
    for (const auto &container : containers) {
        const auto sessionId = container.uuid;
        m_starts.observe(sessionId, entityId);
        auto asking = m_deps.statusService->isSessionMarkedForDownload(sessionId);
        const auto marked = co_await std::move(asking);
        if (!*alive)
            co_return;
        if (!marked || !*marked) {
            auto reconciling = m_reconciliation.reconcileSessionFromDisk(entityId, sessionId,
                                                                         "entity-session-stream");
            co_await std::move(reconciling);
            if (!*alive)
                co_return;
            continue;
        }
        if (const auto running = m_downloads.find(sessionId);
            running &&
            !m_mediaSync.sessionMediaMayHaveChanged(sessionId, container.videoIntervals, *running))
            continue;
        auto starting = m_starts.tryAutoStartDownload(entityId, sessionId, "sessions-changed");
        co_await std::move(starting);
        if (!*alive)
            co_return;
    }
}

void SessionDownloadEngine::reprioritize(const std::string &mediaId,
                                         std::chrono::microseconds position)
{
    for (const auto &id : m_downloads.order()) {
        auto &state = m_downloads.at(id);
        const auto segments = state.segmentsByMedia.find(mediaId);
        if (segments == state.segmentsByMedia.end())
            continue;
        std::int64_t index = 0;
        std::chrono::microseconds end{0};
        for (const auto &segment : segments->second) {
            end += segment.duration;
            if (end > position)
                break;
            ++index;
        }
        state.focusMediaUuid = mediaId;
        state.focusIndex = index;
        return;
    }
}

QCoro::Task<Result<void>> SessionDownloadEngine::deleteSessionDownloads(std::vector<Media> media,
                                                                        std::string sessionId)
{
    auto deleting = m_deletion.deleteSessionDownloads(std::move(media), std::move(sessionId));
    co_return co_await std::move(deleting);
}

QCoro::Task<Result<void>>
SessionDownloadEngine::deleteSessionDownloadsOf(std::vector<std::string> mediaIds,
                                                std::string sessionId)
{
    auto deleting = m_deletion.deleteSessionDownloadsOf(std::move(mediaIds), std::move(sessionId));
    co_return co_await std::move(deleting);
}

QCoro::Task<void> SessionDownloadEngine::stopAllDownloads()
{
    auto stopping = m_starts.stopAll();
    co_await std::move(stopping);
}

QCoro::Task<Result<void>> SessionDownloadEngine::deleteAllDownloads()
{
    auto deleting = m_deletion.deleteAllDownloads();
    co_return co_await std::move(deleting);
}

Result<void> SessionDownloadEngine::deleteCachedFiles()
{
    return m_deletion.deleteCachedFiles();
}

QCoro::Task<void> SessionDownloadEngine::clearMetadata()
{
    dispose();
    auto clearing = m_deps.statusService->clearAllSessionSettings();
    co_await std::move(clearing);
}

QCoro::Task<Result<std::string>>
SessionDownloadEngine::exportSessionDiagnostics(std::vector<Media> media, std::string sessionId)
{
    auto exporting = m_diagnostics.exportSessionDiagnostics(std::move(media), std::move(sessionId));
    co_return co_await std::move(exporting);
}

std::optional<SegmentPick>
SessionDownloadEngine::nextPendingPick(const ActiveDownloadState &state,
                                       const SessionDownloadTiming &timing)
{
    return SegmentWorkerPool::nextPendingPick(state, timing);
}

std::chrono::milliseconds SessionDownloadEngine::liveRefreshDelay(std::size_t segments,
                                                                  int unchangedRefreshes)
{
    return LivePlaylistRefresh::liveRefreshDelay(segments, unchangedRefreshes);
}

std::string SessionDownloadEngine::remotePlaylistFilenameFor(const RemoteUrl &source)
{
    return PlaylistResolver::remotePlaylistFilenameFor(source);
}

bool SessionDownloadEngine::looksLikeBoundedLegacyManifest(const PlaylistParseResult &playlist)
{
    return PlaylistResolver::looksLikeBoundedLegacyManifest(playlist);
}

bool SessionDownloadEngine::isHlsMedia(const Media &media)
{
    return isHlsDownloadMedia(media);
}

std::vector<DownloadedMediaRange>
SessionDownloadEngine::computeDownloadedRanges(const std::vector<SegmentInfo> &segments,
                                               const std::set<std::string> &delivered)
{
    return downloadedRangesOf(segments, delivered);
}

MediaDownloadProgress SessionDownloadEngine::notDownloadedProgress(const Media &media)
{
    return notDownloadedProgressOf(media);
}

} // namespace zavro
