/*
 * Loads one session's videos into a download view, then keeps that view in step with the
 * coordinator's availability and progress streams. The constructor starts load(), which publishes
 * the first view and only then calls follow(), so a failed load never subscribes. State changes go
 * through publish(), which feeds the cubit and the replaying subject together. Methods that touch
 * the object after a wait first check that it is still alive and open, then read the view again.
 */
#include "app/features/scene_container/download/session_download_cubit.h"

#include "app/features/scene_container/download/session_download_coordinator.h"
#include "domain/features/box/watch_box_recordings_use_case.h"
#include "domain/features/downloads/observe_session_downloads_use_case.h"
#include "domain/features/downloads/session_download_engine.h"

#include "core/stream/first_value.h"

#include <QPointer>

#include <algorithm>
#include <cctype>

namespace zavro {

namespace {

// A kind listed here leaves the view on screen when toggleDownload() is refused; a kind left out
// turns the state to failed.
bool isStorageRefusal(const Failure &failure)
{
    return failure.kind() == FailureKind::MobileDataDownloadBlocked ||
           failure.kind() == FailureKind::DiskNearFull ||
           failure.kind() == FailureKind::StorageBudgetExceeded;
}

/// The engine's retry of a refused start got the download going.
bool startedByItself(DownloadStatus status)
{
    return status == DownloadStatus::Downloading || status == DownloadStatus::Paused ||
           status == DownloadStatus::Completed;
}

} // namespace

// Drops underscores and folds case before comparing: "HLS_HEVC" becomes "hlshevc" and matches,
// while "hls-h264" keeps its hyphen and does not.
bool isHlsFormatType(const std::string &type)
{
    std::string folded;
    // std::tolower is undefined for negative values other than EOF and char may be signed, hence
    // the cast to unsigned char.
    for (const char c : type)
        if (c != '_')
            folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return folded == "hlshevc" || folded == "hlsh264";
}

SessionDownloadCubit::SessionDownloadCubit(SessionDownloadCubitServices services,
                                           std::string entityId, std::string sessionId,
                                           QObject *parent)
    : Cubit(SessionDownloadState{SessionDownloadLoading{}}, parent),
      m_services(std::move(services)), m_entityId(std::move(entityId)),
      m_sessionId(std::move(sessionId)), m_replay(SessionDownloadState{SessionDownloadLoading{}})
{
    // A QCoro task runs at once up to its first suspension, so load() begins inside the
    // constructor and needs every member initialised by now.
    tasks().start(load());
}

SessionDownloadCubit::~SessionDownloadCubit()
{
    // Runs even after the owner has called close(), so the steps in close() must bear repeating.
    SessionDownloadCubit::close();
}

void SessionDownloadCubit::close()
{
    // The cubit closes first: publish() then returns early and adds nothing to the closed subject.
    Cubit::close();
    m_replay.close();
}

// Null while loading or failed. The pointer leads into the cubit's current state, which a
// publish() may replace, so callers copy the view before changing it and ask again after a wait.
const SessionDownloadView *SessionDownloadCubit::view() const
{
    return std::get_if<SessionDownloadView>(&Cubit::state());
}

void SessionDownloadCubit::publish(SessionDownloadState next)
{
    if (isClosed())
        return;
    setState(next);
    // Watchers receive what the cubit holds, and a state equal to the last one replayed is not
    // sent again.
    if (!(m_replay.value() == Cubit::state()))
        m_replay.add(Cubit::state());
}

QCoro::Task<> SessionDownloadCubit::load()
{
    // Turns null if the cubit is destroyed during a wait; it has to be tested before isClosed(),
    // which is itself a member call.
    QPointer self(this);
    if (m_services.observeDownloads)
        m_services.observeDownloads->call(m_entityId, m_sessionId);

    // Stands as the answer when no session watch is set, so the state ends failed rather than
    // loading for ever.
    Result<Session> session = Failure::notAvailable("Session");
    if (m_services.watchSession) {
        auto first = firstValue(m_services.watchSession({m_entityId, m_sessionId}));
        auto value = co_await std::move(first);
        if (!self || isClosed())
            co_return;
        if (value)
            session = value.value();
        else
            session = value.failure();
    }
    // Covers both a wait that gave no value and a value that is itself a failure.
    if (!session) {
        publish(SessionDownloadFailed{session.failure()});
        co_return;
    }

    std::vector<BoxRecording> recordings;
    if (m_services.boxRecordings) {
        auto first = firstValue(m_services.boxRecordings->call());
        auto value = co_await std::move(first);
        if (!self || isClosed())
            co_return;
        // A failed read leaves the list empty, and the load goes on with the session's own media.
        if (value && value->ok())
            recordings = value->value();
    }

    m_media = enrichSessionMediaWithBoxRecordings(session->media, m_sessionId, recordings);
    SessionDownloadView loaded;
    loaded.sessionName = session->name;
    // Of three videos, one without a format, one HLS and one of another type, all three are
    // listed, two add to the duration and only the HLS one decides the required sources.
    for (const auto &media : m_media) {
        loaded.media.push_back(media.uuid);
        if (!media.format)
            continue;
        loaded.totalDuration += recordDurationOf(media.duration);
        if (!isHlsFormatType(media.format->type))
            continue;
        for (const auto &remote : media.format->remoteUrls) {
            if (remote.source == MediaSource::Recorder)
                loaded.requiredSources.recorder = true;
            else
                loaded.requiredSources.server = true;
        }
    }

    auto checking = m_services.coordinator->isDownloadEnabled(m_sessionId);
    const auto enabled = co_await std::move(checking);
    if (!self || isClosed())
        co_return;
    // A status that cannot be read counts as switched off.
    loaded.downloadEnabled = enabled.ok() && enabled.value();
    loaded.availability = m_services.coordinator->availability();
    publish(std::move(loaded));
    follow();
}

void SessionDownloadCubit::follow()
{
    bag(m_services.coordinator->availabilityStream().listen(
        [this](const SessionDownloadAvailability &availability) {
            const auto *current = view();
            // The stream replays its current value on subscribing; when that equals what load()
            // stored, nothing is published.
            if (!current || current->availability == availability)
                return;
            auto next = *current;
            next.availability = availability;
            publish(std::move(next));
        }));
    bag(m_services.coordinator->watchProgress(m_sessionId)
            .listen([this](const Result<SessionDownloadProgress> &progress) {
                const auto *current = view();
                // Without a view, progress matters only after a failed start has saved one.
                if (!current && !m_refusedStart)
                    return;
                if (!progress) {
                    // A progress failure is only logged; the view keeps the last progress it had.
                    logger().warning("progress failed: " + progress.failure().message().value_or(
                                                               progress.failure().kindName()));
                    return;
                }
                if (!current && !startedByItself(progress.value().status))
                    return;
                // After a failed start the saved view stands in: a Downloading status brings it
                // back with the switch on, while a status outside startedByItself() leaves the
                // failure showing.
                auto next = current ? *current : *m_refusedStart;
                if (!current)
                    next.downloadEnabled = true;
                m_refusedStart.reset();
                next.progress = progress.value();
                publish(std::move(next));
            }));
}

QCoro::Task<Result<void>> SessionDownloadCubit::toggleDownload()
{
    QPointer self(this);
    const auto *current = view();
    if (!current || isClosed())
        co_return Result<void>{};
    // Fixed before the wait, since the current pointer may no longer be valid after it.
    const bool enable = !current->downloadEnabled;
    Result<void> answer;
    if (enable) {
        auto starting =
            m_services.coordinator->startDownload(m_sessionId, m_media, requiredBytesEstimate);
        answer = co_await std::move(starting);
    } else {
        auto cancelling = m_services.coordinator->cancelDownload(m_sessionId);
        answer = co_await std::move(cancelling);
    }
    if (!self || isClosed())
        co_return Result<void>{};
    if (!answer) {
        // A refusal leaves the switch where it was; the caller offers the remedy.
        if (enable && isStorageRefusal(answer.failure()))
            co_return answer;
        // The view must be saved before the failed state replaces it. A failed cancel saves none.
        if (enable)
            if (const auto *before = view())
                m_refusedStart = *before;
        publish(SessionDownloadFailed{answer.failure()});
        co_return answer;
    }
    // Progress or availability may have changed during the wait, so only the switch is altered, on
    // a fresh copy.
    if (const auto *now = view()) {
        auto next = *now;
        next.downloadEnabled = enable;
        publish(std::move(next));
    }
    co_return Result<void>{};
}

QCoro::Task<> SessionDownloadCubit::deleteFiles()
{
    QPointer self(this);
    const auto *current = view();
    if (!current || isClosed())
        co_return;
    auto marked = *current;
    marked.deleting = true;
    publish(std::move(marked));
    auto deleting = m_services.coordinator->deleteDownloads(m_media, m_sessionId);
    co_await std::move(deleting);
    if (!self || isClosed())
        co_return;
    // Starts from the present view, not the marked copy, so that progress received during the
    // deletion is kept.
    if (const auto *now = view()) {
        auto next = *now;
        next.deleting = false;
        next.downloadEnabled = false;
        publish(std::move(next));
    }
}

// Requires a loaded view because m_media is filled by load(). Nothing of the cubit is used after
// the wait, so no guard is needed.
QCoro::Task<Result<std::string>> SessionDownloadCubit::exportDiagnostics()
{
    if (!view() || !m_services.exportDiagnostics)
        co_return Failure::notAvailable("Download diagnostics");
    auto exporting = m_services.exportDiagnostics({m_media, m_sessionId});
    co_return co_await std::move(exporting);
}

std::unique_ptr<SessionDownloadContainer> SessionDownloadCubitFactory::create(std::string entityId,
                                                                              std::string sessionId)
{
    // load() uses the coordinator without a null check, so no cubit is built without one.
    if (!m_services.coordinator)
        return nullptr;
    return std::make_unique<SessionDownloadCubit>(m_services, std::move(entityId),
                                                  std::move(sessionId));
}

} // namespace zavro

#include "moc_session_download_cubit.cpp"
