#pragma once

#include "domain/features/account/server_repo.h"
#include "domain/features/box/box_discovery_status.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/models/entity/entity.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>
#include <vector>

namespace zavro {

/// The one owner of the link to the recorder box: turns discovery rounds into the published link
/// status, builds, replaces and drops the one live connection, and serves what the rest of the
/// client asks of the box. Every stream replays its latest value. Operations that need the box
/// and find no live connection give a Network failure and send nothing. One per process, main
/// thread only.
class BoxRepo
{
public:
    virtual ~BoxRepo() = default;

    virtual Stream<BoxDiscoveryStatus> watchDiscoveryStatus() = 0;
    /// The WebSocket status of the live connection; disconnected without one.
    virtual Stream<Result<ConnectionStatus>> watchConnectionStatus() = 0;
    virtual Stream<Result<std::vector<BoxCamera>>> watchCameras() = 0;
    virtual Stream<Result<std::vector<BoxRecording>>> watchRecordings() = 0;
    /// Stubs of the teams the connected box announces that are visible on this device.
    virtual Stream<Result<std::vector<Entity>>> watchRecorderEntities() = 0;

    /// After an admin sign-in or a direct set-up: stores the token and connects with it. Fails
    /// only when the token store does.
    virtual QCoro::Task<Result<void>> connectWithToken(std::string adminToken, std::string nodeId,
                                                       std::string recorderBaseUrl) = 0;
    /// Forgets the admin token of the admin connection and connects again without it.
    virtual QCoro::Task<Result<void>> disconnectAdmin() = 0;
    /// Restarts the discovery watch and probes the box at once.
    virtual QCoro::Task<Result<void>> reestablishConnection() = 0;
    /// Connects again to the box discovery settled on, or looks for one.
    virtual QCoro::Task<> reconnect() = 0;

    /// A start the box may have made although its answer failed is checked against the box.
    virtual QCoro::Task<Result<void>> startRecording(std::int64_t cameraId, std::string entityId,
                                                     std::string sessionId) = 0;
    virtual QCoro::Task<Result<void>> stopRecording(std::string recordingId) = 0;
    /// Removes a recording from this client's list; the box deletes nothing.
    virtual QCoro::Task<Result<void>> forgetRecording(std::string uuid) = 0;
    virtual QCoro::Task<Result<void>> startRecorderUpdate() = 0;
    virtual QCoro::Task<Result<BoxInfo>> getBoxInfo() = 0;
};

} // namespace zavro
