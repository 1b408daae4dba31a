#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>

namespace zavro {

/// Asks the connected box to record on a camera for a session of a team. `Success` once the
/// box's recordings and cameras are refreshed; a network failure without a box.
class StartRecordingUseCase
{
public:
    virtual ~StartRecordingUseCase() = default;
    virtual QCoro::Task<Result<void>> call(std::int64_t cameraId, std::string entityId,
                                           std::string sessionId) = 0;
};

/// Asks the connected box to stop one recording.
class StopRecordingUseCase
{
public:
    virtual ~StopRecordingUseCase() = default;
    virtual QCoro::Task<Result<void>> call(std::string recordingId) = 0;
};

/// The box refused to start because the session is deleted: a conflict with the code
/// "session_deleted".
bool isRecordingStartSessionDeleted(const Failure &failure);

} // namespace zavro
