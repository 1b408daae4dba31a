/*
 * Holds the latest cameras, recordings and team stubs of the connected box for their watchers, and
 * runs the box commands over whichever connection the link reports as live. A fetch asks the box's
 * HTTP API, checks after the wait that the same connection is still the live one, and only then
 * publishes the list or the failure; fetched recordings also go to the local store. Starting and
 * stopping a recording refetch recordings and then cameras before they return, so watchers see the
 * effect of the command. Team stubs arrive from outside and pass through a visibility filter that
 * is built when first watched.
 */
#include "data/repositories/box/box_snapshots.h"

#include "core/stream/stream_combinators.h"
#include "data/repositories/box/box_wire_models.h"
#include "data/repositories/box/recording_repo.h"
#include "data/services/remote/box/zavro_box_connection.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

namespace zavro {

namespace {

// A success holding an empty list, not a failure: it is both the starting value and the cleared
// one, and `hydrateRecordings` takes it as room for the cache.
Result<std::vector<BoxCamera>> noCameras()
{
    return std::vector<BoxCamera>{};
}

Result<std::vector<BoxRecording>> noRecordings()
{
    return std::vector<BoxRecording>{};
}

/// A start whose answer was lost may still have started: only these failures are checked.
bool mayHaveStarted(const Failure &failure)
{
    switch (failure.kind()) {
    // Only a 5xx leaves the outcome open: 503 is checked, 404 is a plain refusal, and so is a
    // server failure without details.
    case FailureKind::Server: {
        const auto *details = std::get_if<ServerDetails>(&failure.details());
        return details && details->statusCode >= 500;
    }
    // A conflict that carries a code counts as a definite answer; one without a code, or without
    // details, may come from a start that did go through.
    case FailureKind::Conflict: {
        const auto *details = std::get_if<ConflictDetails>(&failure.details());
        return !details || !details->code;
    }
    case FailureKind::Network:
    case FailureKind::Unknown: return true;
    default: return false;
    }
}

} // namespace

// All three subjects begin with a successful empty list, so their `value()` can be read before the
// first fetch.
BoxSnapshots::BoxSnapshots(std::shared_ptr<RecordingRepo> recordings,
                           std::shared_ptr<EntityVisibilityRepository> visibility, TaskSet &tasks,
                           Link link)
    : m_store(std::move(recordings)), m_visibility(std::move(visibility)), m_tasks(tasks),
      m_link(std::move(link)), m_cameras(noCameras()), m_recordings(noRecordings()),
      m_recorderEntities(std::vector<Entity>{})
{}

// Compares the connection object, not the box: a rebuilt connection to the same box makes the old
// one stale. Null is never live, even while the link has no connection and both sides would
// compare equal.
bool BoxSnapshots::isLive(const std::shared_ptr<ZavroBoxConnection> &connection) const
{
    return connection && connection == m_link.live();
}

// The emptied team stubs also run through the visibility filter, so the filtered stream empties
// with them.
void BoxSnapshots::clearAccountBound()
{
    m_cameras.add(noCameras());
    m_recordings.add(noRecordings());
    m_recorderEntities.add({});
}

// Leaves the team stubs standing, unlike `clearAccountBound`. A failure held in either subject is
// replaced too.
void BoxSnapshots::clearBoxData()
{
    m_cameras.add(noCameras());
    m_recordings.add(noRecordings());
}

void BoxSnapshots::clearCameras()
{
    m_cameras.add(noCameras());
}

// Ends only the feed into the filtered entities; the subjects stay usable and the filtered one
// keeps its last list.
void BoxSnapshots::close()
{
    m_filteredSubscription.cancel();
}

QCoro::Task<> BoxSnapshots::synchronize(std::shared_ptr<ZavroBoxConnection> connection)
{
    if (!isLive(connection))
        co_return;
    // The snapshots hold what failed for their watchers; the log says it once per refresh. A
    // connection that went meanwhile has nothing to report. The next box event or watchdog tick
    // tries again.
    std::optional<Failure> failed;
    // One fetch after the other, and a failed camera fetch does not stop the recordings one. If
    // both fail, the cameras' failure is the one logged. An exception ends the refresh at once, so
    // a throw from the cameras skips the recordings.
    try {
        auto cameras = fetchCameras(connection);
        if (auto fetched = co_await std::move(cameras); !fetched)
            failed = fetched.failure();
        auto recordings = fetchRecordings(connection);
        if (auto fetched = co_await std::move(recordings); !fetched && !failed)
            failed = fetched.failure();
    } catch (...) {
        if (isLive(connection))
            m_logger.warning("Box HTTP snapshot refresh failed",
                             ErrorInfo::of(std::current_exception()));
        co_return;
    }
    if (failed && isLive(connection))
        m_logger.warning("Box HTTP snapshot refresh failed", ErrorInfo(*failed));
}

QCoro::Task<Result<void>> BoxSnapshots::fetchCameras(std::shared_ptr<ZavroBoxConnection> connection)
{
    // A stale connection yields success without asking the box, so callers cannot read success as
    // "the snapshot is new".
    if (!isLive(connection))
        co_return Result<void>{};
    auto asking = connection->api().getCameras();
    auto cameras = co_await std::move(asking);
    // The live connection may have changed during the wait; without this second check a late
    // answer from the old one would overwrite the snapshot of the new one.
    if (!isLive(connection))
        co_return Result<void>{};
    if (!cameras) {
        // The failure takes the place of the previous list, so watchers see the error rather than
        // old cameras.
        m_cameras.add(cameras.failure());
        co_return cameras.failure();
    }
    std::vector<BoxCamera> mapped;
    for (const auto &camera : cameras.value())
        mapped.push_back(toBoxCamera(camera));
    m_cameras.add(std::move(mapped));
    co_return Result<void>{};
}

QCoro::Task<Result<void>>
BoxSnapshots::fetchRecordings(std::shared_ptr<ZavroBoxConnection> connection)
{
    if (!isLive(connection))
        co_return Result<void>{};
    auto asking = connection->api().getRecordings();
    auto recordings = co_await std::move(asking);
    if (!isLive(connection))
        co_return Result<void>{};
    if (!recordings) {
        m_recordings.add(recordings.failure());
        co_return recordings.failure();
    }
    std::vector<BoxRecording> mapped;
    // Read after the liveness check, so the recordings are tagged with the id the link holds while
    // the connection that answered is still live.
    const auto recorderId = m_link.recorderId();
    for (const auto &recording : recordings.value())
        mapped.push_back(toBoxRecording(recording, recorderId));
    // Published as a copy because the same list is stored next. Watchers get every recording, the
    // store only those `persistRecordings` keeps.
    m_recordings.add(mapped);
    persistRecordings(mapped);
    co_return Result<void>{};
}

void BoxSnapshots::persistRecordings(const std::vector<BoxRecording> &recordings)
{
    // Only recordings with both a session and an entity are stored: of three, one lacking its
    // `entityId`, two are saved. The save runs as its own task, so the fetch does not wait for it.
    std::vector<BoxRecording> kept;
    std::copy_if(recordings.begin(), recordings.end(), std::back_inserter(kept),
                 [](const BoxRecording &r) { return r.sessionId && r.entityId; });
    if (!kept.empty() && m_store)
        m_tasks.start(m_store->saveRecordings(std::move(kept)));
}

QCoro::Task<> BoxSnapshots::hydrateRecordings()
{
    if (!m_store)
        co_return;
    auto reading = m_store->getAllRecordings();
    auto cached = co_await std::move(reading);
    if (!cached || cached.value().empty())
        co_return;
    // What the box sent meanwhile, or a failure, is never overwritten by the cache.
    const auto &current = m_recordings.value();
    if (current.ok() && current.value().empty())
        m_recordings.add(cached.value());
}

QCoro::Task<Result<void>> BoxSnapshots::startRecording(std::int64_t cameraId, std::string entityId,
                                                       std::string sessionId)
{
    auto connection = m_link.live();
    if (!connection)
        co_return Failure::network();
    // `sessionId` is copied, not moved, because `confirmFailedStart` needs it if the start fails.
    RecordingData data{sessionId, entityId};
    auto starting = connection->api().startRecording(cameraId, std::move(data));
    auto started = co_await std::move(starting);
    if (!started) {
        auto confirming = confirmFailedStart(started.failure(), cameraId, sessionId);
        co_return co_await std::move(confirming);
    }
    // The box has accepted the start, so the results of both refetches are dropped: a failed one
    // shows in its snapshot but does not turn the start into a failure.
    auto recordings = fetchRecordings(connection);
    co_await std::move(recordings);
    auto cameras = fetchCameras(connection);
    co_await std::move(cameras);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> BoxSnapshots::confirmFailedStart(Failure failure, std::int64_t cameraId,
                                                           std::string sessionId)
{
    if (!mayHaveStarted(failure))
        co_return failure;
    // The connection may have been rebuilt while the start was under way: the box is asked over
    // the one live now, so a start that happened never reads as failed.
    auto connection = m_link.live();
    if (!connection)
        co_return failure;
    // Recordings come before cameras because `recordsSession` falls back to them for a camera
    // without an active recording.
    auto recordings = fetchRecordings(connection);
    co_await std::move(recordings);
    auto cameras = fetchCameras(connection);
    co_await std::move(cameras);
    const auto &snapshot = m_cameras.value();
    // If the camera refetch failed there is nothing to confirm with, and the caller gets the
    // original start failure, not the refetch's.
    if (snapshot.ok()) {
        for (const auto &camera : snapshot.value()) {
            if (camera.id == cameraId && recordsSession(camera, sessionId)) {
                m_logger.warning("Recording start for camera " + std::to_string(cameraId) +
                                 " failed with " + failure.kindName() +
                                 ", but the box records "
                                 "session " +
                                 sessionId + " — treating it as started");
                co_return Result<void>{};
            }
        }
    }
    co_return failure;
}

bool BoxSnapshots::recordsSession(const BoxCamera &camera, const std::string &sessionId) const
{
    // An active recording decides alone: if it belongs to another session, the answer is no,
    // whatever the recordings list says.
    if (camera.activeRecording)
        return camera.activeRecording->sessionId == sessionId;
    if (!camera.recordingIntent)
        return false;
    const auto &snapshot = m_recordings.value();
    if (!snapshot.ok())
        return false;
    // With an intent but no active recording yet, the camera's newest recording decides. If
    // session A began at 10:00 and B at 10:30, B is confirmed and A is not. On equal start times
    // the first in the list stays.
    const BoxRecording *latest = nullptr;
    for (const auto &recording : snapshot.value())
        if (recording.cameraId == camera.id && (!latest || recording.startTime > latest->startTime))
            latest = &recording;
    return latest && latest->sessionId == sessionId;
}

QCoro::Task<Result<void>> BoxSnapshots::stopRecording(std::string recordingId)
{
    auto connection = m_link.live();
    if (!connection)
        co_return Failure::network();
    auto stopping = connection->api().stopRecording(std::move(recordingId));
    auto stopped = co_await std::move(stopping);
    if (!stopped)
        co_return stopped.failure();
    // Reached only after the box confirmed the stop; a refused stop leaves the snapshots as they
    // were.
    auto recordings = fetchRecordings(connection);
    co_await std::move(recordings);
    auto cameras = fetchCameras(connection);
    co_await std::move(cameras);
    co_return Result<void>{};
}

QCoro::Task<Result<void>> BoxSnapshots::forgetRecording(std::string uuid)
{
    // The store goes first: if its delete fails, the snapshot stays unchanged and the caller gets
    // that failure.
    if (m_store) {
        auto deleting = m_store->deleteRecording(uuid);
        auto deleted = co_await std::move(deleting);
        if (!deleted)
            co_return deleted.failure();
    }
    const auto &snapshot = m_recordings.value();
    if (snapshot.ok()) {
        std::vector<BoxRecording> kept;
        for (const auto &recording : snapshot.value())
            if (recording.uuid != uuid)
                kept.push_back(recording);
        m_recordings.add(std::move(kept));
    }
    // The row is already gone for watchers; with a live box its own list then replaces the
    // snapshot. Without one the local removal stands and the call still succeeds.
    if (auto connection = m_link.live()) {
        auto refetch = fetchRecordings(connection);
        co_await std::move(refetch);
    }
    co_return Result<void>{};
}

QCoro::Task<Result<void>> BoxSnapshots::startRecorderUpdate()
{
    auto connection = m_link.live();
    if (!connection)
        co_return Failure::network();
    // The box's answer is passed on as it is, and no snapshot is refetched.
    auto updating = connection->api().startUpdate();
    co_return co_await std::move(updating);
}

QCoro::Task<Result<BoxInfo>> BoxSnapshots::getBoxInfo()
{
    auto connection = m_link.live();
    if (!connection)
        co_return Failure::network();
    // Nothing is kept from the answer: each call asks the box anew.
    auto asking = connection->api().getRecorderInfo();
    auto info = co_await std::move(asking);
    if (!info)
        co_return info.failure();
    co_return toBoxInfo(info.value());
}

Entity BoxSnapshots::teamStub(const RecorderEntityInfo &team)
{
    return Entity::boxTeam(team.id, team.name);
}

void BoxSnapshots::updateRecorderEntities(const std::vector<RecorderEntityInfo> &entities)
{
    // The new list replaces the old one whole, so a team missing from `entities` disappears and an
    // empty list clears them all.
    std::vector<Entity> stubs;
    for (const auto &team : entities)
        stubs.push_back(teamStub(team));
    m_recorderEntities.add(std::move(stubs));
}

Stream<Result<std::vector<Entity>>> BoxSnapshots::watchRecorderEntities()
{
    // Built on the first call and shared by later ones, so there is a single subscription to the
    // visible ids.
    if (!m_filteredEntities) {
        m_filteredEntities = std::make_unique<BehaviorSubject<Result<std::vector<Entity>>>>(
            Result<std::vector<Entity>>(std::vector<Entity>{}));
        // Without a visibility repository the stream stays at its empty list, so no team is shown.
        // With one, stubs t1 and t2 and visible ids {t2} give t2 alone, recomputed when either
        // side changes.
        if (m_visibility) {
            auto visible = combineLatest(
                m_recorderEntities.stream(), m_visibility->watchVisibleEntityIds(),
                [](const std::vector<Entity> &stubs, const std::set<std::string> &ids) {
                    std::vector<Entity> shown;
                    for (const auto &stub : stubs)
                        if (ids.count(stub.id))
                            shown.push_back(stub);
                    return Result<std::vector<Entity>>(std::move(shown));
                });
            // The listener holds a plain pointer, which relies on the subject being created once
            // here and kept; `close()` cancels the subscription.
            auto *out = m_filteredEntities.get();
            m_filteredSubscription = visible.listen(
                [out](const Result<std::vector<Entity>> &value) { out->add(value); });
        }
    }
    return m_filteredEntities->stream();
}

} // namespace zavro
