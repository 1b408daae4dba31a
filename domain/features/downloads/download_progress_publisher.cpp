/*
 * Turns the state of running downloads into the progress that watchers receive and the repository
 * stores. scheduleEmitProgress() limits the pace, emitProgress() computes the values,
 * resolveEmittedStatus() steadies the session status, and publishProgress() feeds the session's
 * subject and queues a write. There is one subject per session id, created on first use. The
 * writes of one session form a chain in which each waits for the one before; m_stateWrites holds
 * the last link. The write coroutines carry a copy of the `alive` token and test it before they
 * use the repository or the maps.
 */
#include "domain/features/downloads/download_progress_publisher.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "domain/features/downloads/download_source_reachability.h"
#include "domain/features/downloads/download_state_repository.h"
#include "domain/features/downloads/download_status_rule.h"
#include "domain/features/downloads/download_status_service.h"

#include <algorithm>

namespace zavro {

namespace {

/// The order in which a session's status may rise at once; the rest rank 0.
int statusRank(DownloadStatus status)
{
    // Because reconciling and failed fall to 0, going from downloading (3) to failed (0) counts as
    // a drop and is held back, while failed to idle (0 to 1) is shown at once.
    switch (status) {
    case DownloadStatus::Idle: return 1;
    case DownloadStatus::Paused: return 2;
    case DownloadStatus::Downloading: return 3;
    case DownloadStatus::Completed: return 4;
    default: return 0;
    }
}

} // namespace

DownloadProgressPublisher::DownloadProgressPublisher(const SessionDownloadDependencies &deps,
                                                     const DownloadSourceReachability &sources,
                                                     TaskSet &tasks, std::shared_ptr<bool> alive)
    : m_deps(deps), m_sources(sources), m_tasks(tasks), m_alive(std::move(alive))
{}

bool DownloadProgressPublisher::hasStream(const std::string &sessionId) const
{
    return m_progressSubjects.count(sessionId) > 0;
}

// Looks up with find(), so asking about an unknown session does not create a stream as
// progressSubject() would. A stream whose last value is a failure also gives none.
std::optional<SessionDownloadProgress>
DownloadProgressPublisher::latest(const std::string &sessionId) const
{
    const auto subject = m_progressSubjects.find(sessionId);
    if (subject == m_progressSubjects.end())
        return std::nullopt;
    if (const auto &value = subject->second->valueOrNull(); value && value->ok())
        return value->value();
    return std::nullopt;
}

// Reaches the watchers only; publishProgress() is the way that also persists.
void DownloadProgressPublisher::show(const SessionDownloadProgress &progress)
{
    progressSubject(progress.sessionId).add(DownloadProgressResult(progress));
}

void DownloadProgressPublisher::showEveryStream(DownloadStatus status)
{
    // Each value is replaced as a whole, so the media lists with their byte counts and ranges go
    // as well, not just the status.
    for (const auto &[id, subject] : m_progressSubjects) {
        SessionDownloadProgress progress;
        progress.sessionId = id;
        progress.status = status;
        subject->add(DownloadProgressResult(progress));
    }
}

// The three maps belong together: a time and signature left behind would suppress the next write
// of an unchanged status until persistInterval has passed. Writes already running go on, as their
// coroutines hold their own jobs.
void DownloadProgressPublisher::forgetStateWrites()
{
    m_stateWrites.clear();
    m_lastPersistedAt.clear();
    m_lastPersistedSignature.clear();
}

// An id used after this gets a new subject, seeded as reconciling; listeners of the closed one are
// not carried over.
void DownloadProgressPublisher::closeAll()
{
    for (auto &[id, subject] : m_progressSubjects)
        subject->close();
    m_progressSubjects.clear();
}

void DownloadProgressPublisher::emitIdleProgress(const std::string &sessionId,
                                                 DownloadStatus emptyStatus, bool sourceUnavailable)
{
    const auto subject = m_progressSubjects.find(sessionId);
    if (subject == m_progressSubjects.end())
        return;
    const auto &latest = subject->second->valueOrNull();
    // A session with bytes keeps its last media, durations and ranges and merely turns to paused;
    // emptyStatus applies only when there is nothing to keep.
    if (latest && latest->ok() && (*latest)->bytesDownloaded() > 0) {
        auto paused = **latest;
        paused.status = DownloadStatus::Paused;
        paused.sourceUnavailable = sourceUnavailable;
        subject->second->add(paused);
        return;
    }
    SessionDownloadProgress empty;
    empty.sessionId = sessionId;
    empty.status = emptyStatus;
    empty.sourceUnavailable = sourceUnavailable;
    subject->second->add(empty);
}

BehaviorSubject<DownloadProgressResult> &
DownloadProgressPublisher::progressSubject(const std::string &sessionId)
{
    // Indexing yields an empty pointer for a new id. The subject lives behind a pointer, so the
    // returned reference stays valid while other sessions are added, until closeAll().
    auto &slot = m_progressSubjects[sessionId];
    if (!slot) {
        SessionDownloadProgress seed;
        seed.sessionId = sessionId;
        seed.status = DownloadStatus::Reconciling;
        slot =
            std::make_unique<BehaviorSubject<DownloadProgressResult>>(DownloadProgressResult(seed));
    }
    return *slot;
}

void DownloadProgressPublisher::scheduleEmitProgress(ActiveDownloadState &state)
{
    if (state.retired)
        return;
    // Calls within one interval collapse: of three, the first emits at once, the second and third
    // only set the flag, and a single emission follows when the timer fires, computed from the
    // state as it is then.
    if (state.emitTimer) {
        state.emitPending = true;
        return;
    }
    emitProgress(state);
    // The timer belongs to the state, so its callback never outlives it.
    state.emitTimer = m_deps.timers->createTimer([this, &state] {
        // Cleared before scheduling again; otherwise scheduleEmitProgress() would still see a
        // timer and just set the flag, with nothing left to act on it.
        state.emitTimer.reset();
        if (state.emitPending && !state.retired) {
            state.emitPending = false;
            scheduleEmitProgress(state);
        }
    });
    state.emitTimer->start(m_deps.timing.emitInterval);
}

// Finds the run of segments at the end of a final manifest that failed with a decoding or
// not-found failure. With s1 to s5 and s2, s4 and s5 failed this way, the walk from the back
// collects s5 and s4 and stops at s3, so s2 remains an ordinary loss. A manifest that is not final
// has no such tail.
std::set<std::string> DownloadProgressPublisher::unavailableTail(const ActiveDownloadState &state,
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

void DownloadProgressPublisher::reportSettledFailures(ActiveDownloadState &state,
                                                      const std::string &mediaId,
                                                      const std::set<std::string> &tail)
{
    const auto failures = state.failuresByMedia.find(mediaId);
    const auto failed = state.failedByMedia.find(mediaId);
    if (failures == state.failuresByMedia.end() || failed == state.failedByMedia.end() ||
        failed->second.empty())
        return;
    // Remembers across emissions what was logged; without it each emission of a download at rest
    // would repeat the same message.
    auto &reported = state.reportedFailuresByMedia[mediaId];
    std::vector<std::string> fresh;
    // A name without a stored failure is skipped and not marked as reported, so it can still be
    // reported once its failure is known.
    for (const auto &[filename, segment] : failed->second)
        if (failures->second.count(filename) && !reported.count(filename))
            fresh.push_back(filename);
    if (fresh.empty())
        return;
    reported.insert(fresh.begin(), fresh.end());
    // The text comes from the first new failure alone, while the count covers all new ones, which
    // may have failed for other reasons.
    const auto &first = failures->second.at(fresh.front());
    const auto text = std::string(first.kindName()) + ": " + first.messageOrKind();
    const auto count = std::to_string(fresh.size());
    if (std::all_of(fresh.begin(), fresh.end(),
                    [&](const std::string &name) { return tail.count(name) > 0; })) {
        std::chrono::microseconds missing{0};
        // at() finds each name because unavailableTail() accepts only names that are in the failed
        // map.
        for (const auto &name : tail)
            missing += failed->second.at(name).duration;
        m_log.warning("Download of " + mediaId + " finished without " + count +
                      " segment(s) at the end of the recording (" +
                      std::to_string(wholeMillisecondsOf(missing)) +
                      " ms) that the source cannot deliver (" + text +
                      "); the playable part is complete.");
        return;
    }
    // One unexpected failure among the new ones is enough to log the whole group as unexpected.
    const bool expected = std::all_of(fresh.begin(), fresh.end(), [&](const std::string &name) {
        return failures->second.at(name).isExpected();
    });
    m_log.failure("Download of " + mediaId + ": " + count +
                      " segment(s) could not be downloaded (" + text + ")",
                  expected);
}

std::vector<MediaDownloadProgress>
DownloadProgressPublisher::unresolvedMediaProgress(const ActiveDownloadState &state)
{
    std::vector<MediaDownloadProgress> media;
    // A video with known segments is listed by the loops over segmentsByMedia, so leaving it out
    // here keeps it from appearing twice.
    for (const auto &[id, m] : state.unresolvedMedia)
        if (!state.segmentsByMedia.count(id))
            media.push_back(notDownloadedProgressOf(m));
    return media;
}

SessionDownloadProgress DownloadProgressPublisher::computeProgress(ActiveDownloadState &state)
{
    // Held items and pending retries count as work too: between two attempts no worker may run and
    // the queue may be empty, yet the download is not at rest.
    const bool active = state.activeWorkers > 0 || !state.queue.isEmpty() ||
                        !state.heldItems.empty() || state.pendingRetries > 0;
    // Serves as the delivered names of a video that has no entry yet, so `delivered` can be a
    // reference in both cases.
    static const std::set<std::string> none;
    std::vector<MediaDownloadProgress> media;
    bool anyOpen = false;
    for (const auto &[uuid, playlist] : state.segmentsByMedia) {
        const auto format = state.formatByMedia.find(uuid);
        // The durations need the format, so a video without one is left out of the progress.
        if (format == state.formatByMedia.end())
            continue;
        const auto deliveredIt = state.deliveredByMedia.find(uuid);
        const auto &delivered =
            deliveredIt == state.deliveredByMedia.end() ? none : deliveredIt->second;
        // The undeliverable end is taken out before the totals are formed, so a finished recording
        // can complete without it: if the last two of five segments cannot be delivered,
        // allDelivered is judged on the first three. The same names are left out of the invalid
        // count and of givenUp below, or they would still weigh on the status.
        const auto tail = unavailableTail(state, uuid);
        std::vector<SegmentInfo> segments;
        for (const auto &segment : playlist)
            if (!tail.count(segment.filename))
                segments.push_back(segment);

        bool allDelivered = false;
        auto progress = mediaDurationsOf(uuid, format->second, segments, delivered, allDelivered);
        if (const auto bytes = state.bytesByMedia.find(uuid); bytes != state.bytesByMedia.end())
            progress.bytesDownloaded = bytes->second;
        if (const auto invalid = state.invalidByMedia.find(uuid);
            invalid != state.invalidByMedia.end())
            for (const auto &name : invalid->second)
                if (!tail.count(name))
                    ++progress.invalidSegmentCount;
        bool givenUp = false;
        if (const auto given = state.failedByMedia.find(uuid); given != state.failedByMedia.end())
            for (const auto &[name, segment] : given->second)
                if (!tail.count(name))
                    givenUp = true;
        // Waits until no work is left, since a failed segment may still be retried before that. It
        // records the reported names in the state, so computing the progress is not free of side
        // effects.
        if (!active)
            reportSettledFailures(state, uuid, tail);
        const auto sources = state.remoteUrlsByMedia.find(uuid);
        // A video with no entry for its sources counts as unreachable here.
        const bool reachable = sources != state.remoteUrlsByMedia.end() &&
                               m_sources.isAnySourceAvailable(sources->second);
        // A missing flag means not final, which also keeps anyOpen set for the session.
        progress.manifestIsFinal =
            state.manifestFinalByMedia.count(uuid) && state.manifestFinalByMedia.at(uuid);
        progress.isLegacyManifest =
            state.legacyManifestByMedia.count(uuid) && state.legacyManifestByMedia.at(uuid);
        anyOpen = anyOpen || !progress.manifestIsFinal;
        progress.status = mediaDownloadStatus(
            progress, allDelivered,
            {.running = active, .sourceReachable = reachable, .segmentsGivenUp = givenUp});
        progress.downloadedRanges = downloadedRangesOf(segments, delivered);
        media.push_back(std::move(progress));
    }
    auto unresolved = unresolvedMediaProgress(state);
    for (const auto &m : unresolved)
        anyOpen = anyOpen || !m.manifestIsFinal;
    media.insert(media.end(), unresolved.begin(), unresolved.end());
    // While a video waits for its playlist, bytes of the others show the session paused.
    const auto status = sessionDownloadStatus(media, !unresolved.empty());

    // One video with known sources but none available flags the whole session. Independently, an
    // open recording flags it when neither the recorder nor the server can be reached, as more
    // segments could not arrive.
    bool sourceUnavailable = false;
    for (const auto &[uuid, sources] : state.remoteUrlsByMedia)
        if (!sources.empty() && !m_sources.isAnySourceAvailable(sources))
            sourceUnavailable = true;
    if (anyOpen && !m_sources.recorderConnected() && !m_sources.serverSourceReachable())
        sourceUnavailable = true;

    SessionDownloadProgress progress;
    progress.sessionId = state.sessionId;
    progress.media = std::move(media);
    progress.status = status;
    progress.sourceUnavailable = sourceUnavailable;
    return progress;
}

void DownloadProgressPublisher::emitProgress(ActiveDownloadState &state)
{
    auto progress = computeProgress(state);
    // Only the session status passes through the hold; the videos carry their computed status, so
    // for a short time the session can show downloading while its videos are already paused.
    progress.status = resolveEmittedStatus(state, progress.status);
    m_log.debug(
        "emitProgress session=" + state.sessionId + " status=" + toString(progress.status) +
        " downloaded=" + std::to_string(wholeMillisecondsOf(progress.downloadedDuration())) +
        "ms/" + std::to_string(wholeMillisecondsOf(progress.totalDuration())) +
        "ms bytes=" + std::to_string(progress.bytesDownloaded()) + " queue=" +
        std::to_string(state.queue.size()) + " active=" + std::to_string(state.activeWorkers));
    publishProgress(progress);
}

// Shows a rise at once but a fall only after statusHold, so short gaps do not flicker. With
// downloading emitted and paused computed, it returns downloading and starts the timer; if
// downloading is computed again in time, the timer is dropped, otherwise the next emission after
// it fires shows paused. A change between two statuses of rank 0 waits as well.
DownloadStatus DownloadProgressPublisher::resolveEmittedStatus(ActiveDownloadState &state,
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
    // Adopts the status computed now, not the one that started the hold: if paused began it and
    // idle is computed at its end, idle is shown.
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
            // The callback picks no status itself; it asks for an emission, which computes the
            // status afresh. The flag stays set if that emission has to wait for the emit timer.
            state.statusHoldExpired = true;
            scheduleEmitProgress(state);
        });
        state.statusHoldTimer->start(m_deps.timing.statusHold);
    }
    return state.emittedStatus;
}

void DownloadProgressPublisher::publishProgress(const SessionDownloadProgress &progress)
{
    const auto &sessionId = progress.sessionId;
    progressSubject(sessionId).add(DownloadProgressResult(progress));
    if (!m_deps.stateRepository || progress.media.empty())
        return;
    std::vector<std::string> entries;
    for (const auto &m : progress.media)
        entries.push_back(m.mediaId + ":" + std::string(downloadStatusName(m.status)));
    // Sorted so that the order of the videos does not matter. The signature holds statuses only,
    // no bytes or durations, so a change of status is written at once and mere growth waits for
    // persistInterval.
    std::sort(entries.begin(), entries.end());
    std::string signature(downloadStatusName(progress.status));
    for (const auto &entry : entries)
        signature += "|" + entry;
    const auto now = m_deps.clock();
    const auto lastSignature = m_lastPersistedSignature.find(sessionId);
    const auto lastAt = m_lastPersistedAt.find(sessionId);
    // If the interval were 10 s, an equal signature 4 s after the last write would be skipped and
    // one after exactly 10 s written, since the comparison is strict.
    if (lastSignature != m_lastPersistedSignature.end() && lastSignature->second == signature &&
        lastAt != m_lastPersistedAt.end() && now - lastAt->second < m_deps.timing.persistInterval)
        return;
    // Noted when the write is queued and not when it ends, so emissions arriving meanwhile do not
    // queue the same content again.
    m_lastPersistedAt[sessionId] = now;
    m_lastPersistedSignature[sessionId] = signature;
    auto previous = m_stateWrites[sessionId];
    auto mine = std::make_shared<Job>();
    // Registered before the coroutine starts, because it may finish without suspending and then
    // looks for its own entry to remove it.
    m_stateWrites[sessionId] = mine;
    m_tasks.start(runStateWrite(m_alive, previous, mine, progress, signature, now));
}

QCoro::Task<void>
DownloadProgressPublisher::runStateWrite(std::shared_ptr<bool> alive, std::shared_ptr<Job> previous,
                                         std::shared_ptr<Job> mine,
                                         SessionDownloadProgress progress, std::string signature,
                                         std::chrono::steady_clock::time_point queuedAt)
{
    // Copied first, since `progress` is moved into persist() while the id is still needed
    // afterwards.
    const auto sessionId = progress.sessionId;
    // Keeps the writes in order, so an older progress cannot land after a newer one and replace
    // it.
    if (previous) {
        auto waiting = Job::wait(previous);
        co_await std::move(waiting);
    }
    std::optional<Result<void>> written;
    if (*alive) {
        auto persisting = m_deps.stateRepository->persist(std::move(progress));
        written = co_await std::move(persisting);
    }
    // Completed also when the write failed or was skipped: the next write and flushStateWrites()
    // wait for its end, not for its success, and would otherwise never resume.
    mine->complete(true);
    if (!*alive || !written)
        co_return;
    if (!*written) {
        // Forgetting the write lets the next emission persist again.
        if (m_lastPersistedSignature[sessionId] == signature &&
            m_lastPersistedAt[sessionId] == queuedAt) {
            // Reached only while both entries are still this write's own; a newer write has stored
            // its own time, which must not be forgotten because of an older failure.
            m_lastPersistedSignature.erase(sessionId);
            m_lastPersistedAt.erase(sessionId);
        }
        m_log.warning("Download-state persistence failed for " + sessionId,
                      ErrorInfo("failure", written->failure().kindName()));
    }
    // If a newer write stands here, it has to stay, as it is the link the next write and
    // flushStateWrites() must wait for.
    if (const auto it = m_stateWrites.find(sessionId);
        it != m_stateWrites.end() && it->second == mine)
        m_stateWrites.erase(it);
}

QCoro::Task<void> DownloadProgressPublisher::flushStateWrites(std::string sessionId)
{
    const auto it = m_stateWrites.find(sessionId);
    if (it == m_stateWrites.end())
        co_return;
    // Waiting for the last link is enough, because each write waits for its predecessor. Writes
    // queued after this point are not covered, and a failed write also ends the wait.
    auto waiting = Job::wait(it->second);
    co_await std::move(waiting);
}

// The state is taken by value, so this frame holds on to it across the suspensions in the loop.
QCoro::Task<void> DownloadProgressPublisher::emitIdleFromState(ActiveDownloadStatePtr state)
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
        auto progress = mediaDurationsOf(uuid, format->second, segments, delivered, allDelivered);
        // Asks the status service for the bytes instead of using the count kept in the state; a
        // failed read counts as 0.
        auto reading = m_deps.statusService->getDownloadedBytes(format->second, uuid);
        const auto bytes = co_await std::move(reading);
        // Leaving here publishes nothing, so watchers never receive a list with only some of the
        // videos.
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
        progress.status = mediaDownloadStatus(progress, allDelivered);
        progress.downloadedRanges = downloadedRangesOf(segments, delivered);
        media.push_back(std::move(progress));
    }
    const auto unresolved = unresolvedMediaProgress(*state);
    media.insert(media.end(), unresolved.begin(), unresolved.end());
    SessionDownloadProgress progress;
    progress.sessionId = state->sessionId;
    progress.status = sessionDownloadStatus(media, true);
    progress.media = std::move(media);
    // Goes straight to the subject, creating it if needed: the status hold does not delay this
    // value and nothing is persisted.
    progressSubject(progress.sessionId).add(DownloadProgressResult(progress));
}

} // namespace zavro
