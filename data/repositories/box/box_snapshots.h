#pragma once

#include "domain/features/box/box_repo.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class EntityVisibilityRepository;
class RecordingRepo;
class ZavroBoxConnection;

/// The cameras, recordings and announced teams of the box link as their watchers see them, and
/// the box commands that change them. A snapshot is written only while the connection it was
/// asked over is still the live one. A failed fetch is kept in its snapshot for the watchers.
/// Recordings that name a session and an entity are also saved to the recording store; the
/// stored ones fill the recordings snapshot at start unless the box answered first.
/// A command without a live connection fails as a network failure; after a start or stop the
/// recordings and cameras are fetched again. A start whose answer was lost counts as started
/// when the box then reports the camera recording that session. The teams are shown only as far
/// as the visibility repository lets them (all hidden without one). Main thread only; owned by
/// the box repository, which keeps itself alive while it awaits these.
class BoxSnapshots final
{
public:
    /// The box link as the snapshots need it.
    struct Link
    {
        /// The connection live now, none without.
        std::function<std::shared_ptr<ZavroBoxConnection>()> live;
        /// The id of the box the live connection is open to.
        std::function<std::optional<std::string>()> recorderId;
    };

    BoxSnapshots(std::shared_ptr<RecordingRepo> recordings,
                 std::shared_ptr<EntityVisibilityRepository> visibility, TaskSet &tasks, Link link);
    BoxSnapshots(const BoxSnapshots &) = delete;
    BoxSnapshots &operator=(const BoxSnapshots &) = delete;

    Stream<Result<std::vector<BoxCamera>>> watchCameras() { return m_cameras.stream(); }
    Stream<Result<std::vector<BoxRecording>>> watchRecordings() { return m_recordings.stream(); }
    Stream<Result<std::vector<Entity>>> watchRecorderEntities();

    /// Fetches the cameras, then the recordings, logging what failed once.
    QCoro::Task<> synchronize(std::shared_ptr<ZavroBoxConnection> connection);
    QCoro::Task<Result<void>> fetchCameras(std::shared_ptr<ZavroBoxConnection> connection);
    QCoro::Task<Result<void>> fetchRecordings(std::shared_ptr<ZavroBoxConnection> connection);
    /// Fills the recordings snapshot from the store while it is still the empty start value.
    QCoro::Task<> hydrateRecordings();

    QCoro::Task<Result<void>> startRecording(std::int64_t cameraId, std::string entityId,
                                             std::string sessionId);
    QCoro::Task<Result<void>> stopRecording(std::string recordingId);
    /// Deletes the stored recording, drops it from the snapshot and fetches the box's again.
    QCoro::Task<Result<void>> forgetRecording(std::string uuid);
    QCoro::Task<Result<void>> startRecorderUpdate();
    QCoro::Task<Result<BoxInfo>> getBoxInfo();

    /// The announced teams, as stubs.
    void updateRecorderEntities(const std::vector<RecorderEntityInfo> &entities);
    /// The team stub of an announced team: no organisation, the three default session types, 15
    /// minutes before and two hours after a session start.
    static Entity teamStub(const RecorderEntityInfo &team);

    /// Empties every snapshot: what they hold belongs to the account that left.
    void clearAccountBound();
    /// Empties the cameras and recordings of a connection that was dropped.
    void clearBoxData();
    void clearCameras();
    /// Stops following the visible teams.
    void close();

private:
    QCoro::Task<Result<void>> confirmFailedStart(Failure failure, std::int64_t cameraId,
                                                 std::string sessionId);
    bool recordsSession(const BoxCamera &camera, const std::string &sessionId) const;
    void persistRecordings(const std::vector<BoxRecording> &recordings);
    bool isLive(const std::shared_ptr<ZavroBoxConnection> &connection) const;

    std::shared_ptr<RecordingRepo> m_store;
    std::shared_ptr<EntityVisibilityRepository> m_visibility;
    TaskSet &m_tasks;
    Link m_link;
    ZavroLogger m_logger{"BoxRepo"};
    BehaviorSubject<Result<std::vector<BoxCamera>>> m_cameras;
    BehaviorSubject<Result<std::vector<BoxRecording>>> m_recordings;
    BehaviorSubject<std::vector<Entity>> m_recorderEntities;
    std::unique_ptr<BehaviorSubject<Result<std::vector<Entity>>>> m_filteredEntities;
    Subscription m_filteredSubscription;
};

} // namespace zavro
