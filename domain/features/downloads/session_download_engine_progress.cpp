#include "domain/features/downloads/session_download_engine.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "domain/features/downloads/download_state_repository.h"
#include "domain/features/downloads/download_status_service.h"

#include <algorithm>

namespace zavro {

namespace {

/// The order in which a session's status may rise at once; the rest rank 0.
int statusRank(DownloadStatus status)
{
    switch (status) {
    case DownloadStatus::Idle: return 1;
    case DownloadStatus::Paused: return 2;
    case DownloadStatus::Downloading: return 3;
    case DownloadStatus::Completed: return 4;
    default: return 0;
    }
}

} // namespace

std::vector<DownloadedMediaRange>
SessionDownloadEngine::computeDownloadedRanges(const std::vector<SegmentInfo> &segments,
                                               const std::set<std::string> &delivered)
{
    std::vector<DownloadedMediaRange> ranges;
    std::chrono::microseconds at{0};
    std::optional<DownloadedMediaRange> run;
    for (const auto &segment : segments) {
        if (delivered.count(segment.filename)) {
            if (!run)
                run = DownloadedMediaRange{at, at};
            run->end = at + segment.duration;
        } else if (run) {
            ranges.push_back(*run);
            run.reset();
        }
        at += segment.duration;
    }
    if (run)
        ranges.push_back(*run);
    return ranges;
}

MediaDownloadProgress SessionDownloadEngine::notDownloadedProgress(const Media &media)
{
    MediaDownloadProgress progress;
    progress.mediaId = media.uuid;
    progress.formatType = media.format ? media.format->type : std::string{};
    progress.totalDuration = recordDurationOf(media.duration);
    progress.status = DownloadStatus::Idle;
    return progress;
}

namespace {

bool anyWith(const std::vector<MediaDownloadProgress> &media, DownloadStatus status)
{
    return std::any_of(media.begin(), media.end(),
                       [status](const MediaDownloadProgress &m) { return m.status == status; });
}

bool allWith(const std::vector<MediaDownloadProgress> &media, DownloadStatus status)
{
    return !media.empty() &&
           std::all_of(media.begin(), media.end(),
                       [status](const MediaDownloadProgress &m) { return m.status == status; });
}

/// The media's progress record with its played and downloaded durations; `allDelivered` says
/// whether every one of its (at least one) segments is on disk.
MediaDownloadProgress durationsOf(const std::string &mediaId, const std::string &formatType,
                                  const std::vector<SegmentInfo> &segments,
                                  const std::set<std::string> &delivered, bool &allDelivered)
{
    MediaDownloadProgress progress;
    progress.mediaId = mediaId;
    progress.formatType = formatType;
    allDelivered = !segments.empty();
    for (const auto &segment : segments) {
        progress.totalDuration += segment.duration;
        if (delivered.count(segment.filename))
            progress.downloadedDuration += segment.duration;
        else
            allDelivered = false;
    }
    return progress;
}

} // namespace

BehaviorSubject<SessionDownloadEngine::ProgressResult> &
SessionDownloadEngine::progressSubject(const std::string &sessionId)
{
    auto &slot = m_progressSubjects[sessionId];
    if (!slot) {
        SessionDownloadProgress seed;
        seed.sessionId = sessionId;
        seed.status = DownloadStatus::Reconciling;
        slot = std::make_unique<BehaviorSubject<ProgressResult>>(ProgressResult(seed));
    }
    return *slot;
}

void SessionDownloadEngine::scheduleEmitProgress(ActiveDownloadState &state)
{
    if (state.retired)
        return;
    if (state.emitTimer) {
        state.emitPending = true;
        return;
    }
    emitProgress(state);
    // The timer belongs to the state, so its callback never outlives it.
    state.emitTimer = m_deps.timers->createTimer([this, &state] {
        state.emitTimer.reset();
        if (state.emitPending && !state.retired) {
            state.emitPending = false;
            scheduleEmitProgress(state);
        }
    });
    state.emitTimer->start(m_deps.timing.emitInterval);
}

std::set<std::string> SessionDownloadEngine::unavailableTail(const ActiveDownloadState &state,
                                                             const std::string &mediaId) const
{
    const auto final = state.manifestFinalByMedia.find(mediaId);
    const auto segments = state.segmentsByMedia.find(mediaId);
    if (final == state.manifestFinalByMedia.end() || !final->second ||
        segments == state.segmentsByMedia.end())
        return {};
    const auto failed = state.failedByMedia.find(mediaId);
    const auto failures = state.failuresByMedia.find(mediaId);
    if (failed == state.failedByMedia.end() || failures == state.failuresByMedia.end())
        return {};
    std::set<std::string> tail;
    const auto &list = segments->second;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const auto failure = failures->second.find(it->filename);
        if (!failed->second.count(it->filename) || failure == failures->second.end() ||
            (failure->second.kind() != FailureKind::Decoding &&
             failure->second.kind() != FailureKind::NotFound))
            break;
        tail.insert(it->filename);
    }
    // A recording the source has nothing of is a failure, not a short recording.
    if (tail.size() == list.size())
        return {};
    return tail;
}

void SessionDownloadEngine::reportSettledFailures(ActiveDownloadState &state,
                                                  const std::string &mediaId,
                                                  const std::set<std::string> &tail)
{
    const auto failures = state.failuresByMedia.find(mediaId);
    const auto failed = state.failedByMedia.find(mediaId);
    if (failures == state.failuresByMedia.end() || failed == state.failedByMedia.end() ||
        failed->second.empty())
        return;
    auto &reported = state.reportedFailuresByMedia[mediaId];
    std::vector<std::string> fresh;
    for (const auto &[filename, segment] : failed->second)
        if (failures->second.count(filename) && !reported.count(filename))
            fresh.push_back(filename);
    if (fresh.empty())
        return;
    reported.insert(fresh.begin(), fresh.end());
    const auto &first = failures->second.at(fresh.front());
    const auto text =
        std::string(first.kindName()) + ": " + first.message().value_or(first.kindName());
    const auto count = std::to_string(fresh.size());
    if (std::all_of(fresh.begin(), fresh.end(),
                    [&](const std::string &name) { return tail.count(name) > 0; })) {
        std::chrono::microseconds missing{0};
        for (const auto &name : tail)
            missing += failed->second.at(name).duration;
        m_log.warning("Download of " + mediaId + " finished without " + count +
                      " segment(s) at the end of the recording (" +
                      std::to_string(wholeMillisecondsOf(missing)) +
                      " ms) that the source cannot deliver (" + text +
                      "); the playable part is complete.");
        return;
    }
    const bool expected = std::all_of(fresh.begin(), fresh.end(), [&](const std::string &name) {
        return failures->second.at(name).isExpected();
    });
    m_log.failure("Download of " + mediaId + ": " + count +
                      " segment(s) could not be downloaded (" + text + ")",
                  expected);
}

std::vector<MediaDownloadProgress>
SessionDownloadEngine::unresolvedMediaProgress(const ActiveDownloadState &state)
{
    std::vector<MediaDownloadProgress> media;
    for (const auto &[id, m] : state.unresolvedMedia)
        if (!state.segmentsByMedia.count(id))
            media.push_back(notDownloadedProgress(m));
    return media;
}

SessionDownloadProgress SessionDownloadEngine::computeProgress(ActiveDownloadState &state)
{
    const bool active = state.activeWorkers > 0 || !state.queue.isEmpty() ||
                        !state.heldItems.empty() || state.pendingRetries > 0;
    static const std::set<std::string> none;
    std::vector<MediaDownloadProgress> media;
    bool anyOpen = false;
    for (const auto &[uuid, playlist] : state.segmentsByMedia) {
        const auto format = state.formatByMedia.find(uuid);
        if (format == state.formatByMedia.end())
            continue;
        const auto deliveredIt = state.deliveredByMedia.find(uuid);
        const auto &delivered =
            deliveredIt == state.deliveredByMedia.end() ? none : deliveredIt->second;
        const auto tail = unavailableTail(state, uuid);
        std::vector<SegmentInfo> segments;
        for (const auto &segment : playlist)
            if (!tail.count(segment.filename))
                segments.push_back(segment);

        bool allDelivered = false;
        auto progress = durationsOf(uuid, format->second, segments, delivered, allDelivered);
        if (const auto bytes = state.bytesByMedia.find(uuid); bytes != state.bytesByMedia.end())
            progress.bytesDownloaded = bytes->second;
        if (const auto invalid = state.invalidByMedia.find(uuid);
            invalid != state.invalidByMedia.end())
            for (const auto &name : invalid->second)
                if (!tail.count(name))
                    ++progress.invalidSegmentCount;
        bool failed = progress.invalidSegmentCount > 0;
        if (const auto given = state.failedByMedia.find(uuid); given != state.failedByMedia.end())
            for (const auto &[name, segment] : given->second)
                if (!tail.count(name))
                    failed = true;
        if (!active)
            reportSettledFailures(state, uuid, tail);
        const auto sources = state.remoteUrlsByMedia.find(uuid);
        const bool reachable =
            sources != state.remoteUrlsByMedia.end() && isAnySourceAvailable(sources->second);
        progress.manifestIsFinal =
            state.manifestFinalByMedia.count(uuid) && state.manifestFinalByMedia.at(uuid);
        progress.isLegacyManifest =
            state.legacyManifestByMedia.count(uuid) && state.legacyManifestByMedia.at(uuid);
        anyOpen = anyOpen || !progress.manifestIsFinal;
        if (active && reachable)
            progress.status = DownloadStatus::Downloading;
        else if (failed)
            progress.status = DownloadStatus::Failed;
        else if (allDelivered && !progress.isLegacyManifest &&
                 (progress.manifestIsFinal || reachable))
            progress.status = DownloadStatus::Completed;
        else if (progress.bytesDownloaded >= 1 &&
                 progress.downloadedDuration > std::chrono::milliseconds{0})
            progress.status = DownloadStatus::Paused;
        else
            progress.status = DownloadStatus::Idle;
        progress.downloadedRanges = computeDownloadedRanges(segments, delivered);
        media.push_back(std::move(progress));
    }
    auto unresolved = unresolvedMediaProgress(state);
    for (const auto &m : unresolved)
        anyOpen = anyOpen || !m.manifestIsFinal;
    const bool anyBytes = std::any_of(media.begin(), media.end(),
                                      [](const auto &m) { return m.bytesDownloaded > 0; });
    media.insert(media.end(), unresolved.begin(), unresolved.end());

    DownloadStatus status = DownloadStatus::Idle;
    if (allWith(media, DownloadStatus::Completed))
        status = DownloadStatus::Completed;
    else if (anyWith(media, DownloadStatus::Downloading))
        status = DownloadStatus::Downloading;
    else if (anyWith(media, DownloadStatus::Failed))
        status = DownloadStatus::Failed;
    else if (anyWith(media, DownloadStatus::Paused) || (!unresolved.empty() && anyBytes))
        status = DownloadStatus::Paused;

    bool sourceUnavailable = false;
    for (const auto &[uuid, sources] : state.remoteUrlsByMedia)
        if (!sources.empty() && !isAnySourceAvailable(sources))
            sourceUnavailable = true;
    if (anyOpen && !m_recorderConnected && !m_serverSourceReachable)
        sourceUnavailable = true;

    SessionDownloadProgress progress;
    progress.sessionId = state.sessionId;
    progress.media = std::move(media);
    progress.status = status;
    progress.sourceUnavailable = sourceUnavailable;
    return progress;
}

void SessionDownloadEngine::emitProgress(ActiveDownloadState &state)
{
    auto progress = computeProgress(state);
    progress.status = resolveEmittedStatus(state, progress.status);
    m_log.debug(
        "emitProgress session=" + state.sessionId + " status=" + toString(progress.status) +
        " downloaded=" + std::to_string(wholeMillisecondsOf(progress.downloadedDuration())) +
        "ms/" + std::to_string(wholeMillisecondsOf(progress.totalDuration())) +
        "ms bytes=" + std::to_string(progress.bytesDownloaded()) + " queue=" +
        std::to_string(state.queue.size()) + " active=" + std::to_string(state.activeWorkers));
    publishProgress(progress);
}

DownloadStatus SessionDownloadEngine::resolveEmittedStatus(ActiveDownloadState &state,
                                                           DownloadStatus status)
{
    if (status == state.emittedStatus) {
        state.statusHoldTimer.reset();
        state.statusHoldExpired = false;
        return status;
    }
    if (statusRank(status) > statusRank(state.emittedStatus)) {
        state.statusHoldTimer.reset();
        state.statusHoldExpired = false;
        state.emittedStatus = status;
        return status;
    }
    if (state.statusHoldExpired) {
        state.statusHoldExpired = false;
        state.emittedStatus = status;
        return status;
    }
    if (!state.statusHoldTimer) {
        // The timer belongs to the state, so its callback never outlives it.
        state.statusHoldTimer = m_deps.timers->createTimer([this, &state] {
            state.statusHoldTimer.reset();
            if (state.retired)
                return;
            state.statusHoldExpired = true;
            scheduleEmitProgress(state);
        });
        state.statusHoldTimer->start(m_deps.timing.statusHold);
    }
    return state.emittedStatus;
}

void SessionDownloadEngine::publishProgress(const SessionDownloadProgress &progress)
{
    const auto &sessionId = progress.sessionId;
    progressSubject(sessionId).add(ProgressResult(progress));
    if (!m_deps.stateRepository || progress.media.empty())
        return;
    std::vector<std::string> entries;
    for (const auto &m : progress.media)
        entries.push_back(m.mediaId + ":" + std::string(downloadStatusName(m.status)));
    std::sort(entries.begin(), entries.end());
    std::string signature(downloadStatusName(progress.status));
    for (const auto &entry : entries)
        signature += "|" + entry;
    const auto now = m_deps.clock();
    const auto lastSignature = m_lastPersistedSignature.find(sessionId);
    const auto lastAt = m_lastPersistedAt.find(sessionId);
    if (lastSignature != m_lastPersistedSignature.end() && lastSignature->second == signature &&
        lastAt != m_lastPersistedAt.end() && now - lastAt->second < m_deps.timing.persistInterval)
        return;
    m_lastPersistedAt[sessionId] = now;
    m_lastPersistedSignature[sessionId] = signature;
    auto previous = m_stateWrites[sessionId];
    auto mine = std::make_shared<Job>();
    m_stateWrites[sessionId] = mine;
    m_tasks.start(runStateWrite(m_alive, previous, mine, progress, signature, now));
}

QCoro::Task<void>
SessionDownloadEngine::runStateWrite(std::shared_ptr<bool> alive, std::shared_ptr<Job> previous,
                                     std::shared_ptr<Job> mine, SessionDownloadProgress progress,
                                     std::string signature,
                                     std::chrono::steady_clock::time_point queuedAt)
{
    const auto sessionId = progress.sessionId;
    if (previous) {
        auto waiting = Job::wait(previous);
        co_await std::move(waiting);
    }
    std::optional<Result<void>> written;
    if (*alive) {
        auto persisting = m_deps.stateRepository->persist(std::move(progress));
        written = co_await std::move(persisting);
    }
    mine->complete(true);
    if (!*alive || !written)
        co_return;
    if (!*written) {
        // Forgetting the write lets the next emission persist again.
        if (m_lastPersistedSignature[sessionId] == signature &&
            m_lastPersistedAt[sessionId] == queuedAt) {
            m_lastPersistedSignature.erase(sessionId);
            m_lastPersistedAt.erase(sessionId);
        }
        m_log.warning("Download-state persistence failed for " + sessionId,
                      ErrorInfo("failure", written->failure().kindName()));
    }
    if (const auto it = m_stateWrites.find(sessionId);
        it != m_stateWrites.end() && it->second == mine)
        m_stateWrites.erase(it);
}

QCoro::Task<void> SessionDownloadEngine::flushStateWrites(std::string sessionId)
{
    const auto it = m_stateWrites.find(sessionId);
    if (it == m_stateWrites.end())
        co_return;
    auto waiting = Job::wait(it->second);
    co_await std::move(waiting);
}

QCoro::Task<void> SessionDownloadEngine::emitIdleFromState(StatePtr state)
{
    auto alive = m_alive;
    static const std::set<std::string> none;
    std::vector<MediaDownloadProgress> media;
    for (const auto &[uuid, segments] : state->segmentsByMedia) {
        const auto format = state->formatByMedia.find(uuid);
        if (format == state->formatByMedia.end())
            continue;
        const auto deliveredIt = state->deliveredByMedia.find(uuid);
        const auto &delivered =
            deliveredIt == state->deliveredByMedia.end() ? none : deliveredIt->second;
        bool allDelivered = false;
        auto progress = durationsOf(uuid, format->second, segments, delivered, allDelivered);
        auto reading = m_deps.statusService->getDownloadedBytes(format->second, uuid);
        const auto bytes = co_await std::move(reading);
        if (!*alive)
            co_return;
        progress.bytesDownloaded = bytes ? *bytes : 0;
        if (const auto invalid = state->invalidByMedia.find(uuid);
            invalid != state->invalidByMedia.end())
            progress.invalidSegmentCount = std::int64_t(invalid->second.size());
        progress.manifestIsFinal =
            state->manifestFinalByMedia.count(uuid) && state->manifestFinalByMedia.at(uuid);
        progress.isLegacyManifest =
            state->legacyManifestByMedia.count(uuid) && state->legacyManifestByMedia.at(uuid);
        if (progress.invalidSegmentCount >= 1)
            progress.status = DownloadStatus::Failed;
        else if (allDelivered && progress.manifestIsFinal && !progress.isLegacyManifest)
            progress.status = DownloadStatus::Completed;
        else if (progress.bytesDownloaded >= 1 &&
                 progress.downloadedDuration > std::chrono::milliseconds{0})
            progress.status = DownloadStatus::Paused;
        else
            progress.status = DownloadStatus::Idle;
        progress.downloadedRanges = computeDownloadedRanges(segments, delivered);
        media.push_back(std::move(progress));
    }
    const auto unresolved = unresolvedMediaProgress(*state);
    media.insert(media.end(), unresolved.begin(), unresolved.end());
    SessionDownloadProgress progress;
    progress.sessionId = state->sessionId;
    progress.status = DownloadStatus::Idle;
    if (allWith(media, DownloadStatus::Completed))
        progress.status = DownloadStatus::Completed;
    else if (anyWith(media, DownloadStatus::Failed))
        progress.status = DownloadStatus::Failed;
    else if (std::any_of(media.begin(), media.end(),
                         [](const auto &m) { return m.bytesDownloaded > 0; }))
        progress.status = DownloadStatus::Paused;
    progress.media = std::move(media);
    progressSubject(progress.sessionId).add(ProgressResult(progress));
}

} // namespace zavro
