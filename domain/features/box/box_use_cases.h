/*
 * Puts a one-method use case in front of each box operation, so that a caller can depend on a
 * single action instead of the whole repository. Some of the interfaces are declared here, the
 * others come from the included headers, and a final class implements each by forwarding to a
 * BoxRepo. These classes hold nothing but that repository, so use cases built with the same one
 * act on the same connection. Stream calls are forwarded inline, while task calls are coroutines
 * defined in the source file.
 */
#pragma once

#include "domain/features/box/box_repo.h"
#include "domain/features/box/recording_use_cases.h"
#include "domain/features/box/reestablish_box_connection_use_case.h"
#include "domain/features/box/watch_box_cameras_use_case.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/box/watch_box_recordings_use_case.h"

#include <memory>

namespace zavro {

/// Connects to the box with an admin token after an admin sign-in or a direct set-up.
class ConnectToRecorderUseCase
{
public:
    // Virtual, so that an owner who holds only the interface still destroys the implementing class
    // properly. The same goes for the interfaces below.
    virtual ~ConnectToRecorderUseCase() = default;
    // The strings come by value because the implementation is a coroutine: its frame then owns
    // them while it is suspended, where a reference could dangle once the caller has moved on.
    virtual QCoro::Task<Result<void>> call(std::string nodeId, std::string adminToken,
                                           std::string recorderBaseUrl) = 0;
};

/// Ends the admin connection: its token is forgotten and the box connected again without it.
class DisconnectAdminUseCase
{
public:
    virtual ~DisconnectAdminUseCase() = default;
    virtual QCoro::Task<Result<void>> call() = 0;
};

/// Connects again to the box, or looks for one.
class ReconnectBoxUseCase
{
public:
    virtual ~ReconnectBoxUseCase() = default;
    // Gives no Result, so the end of the task does not tell whether a connection was made; that
    // has to be read from the status streams.
    virtual QCoro::Task<> call() = 0;
};

/// The live connection's WebSocket status, replayed.
class WatchBoxConnectionStatusUseCase
{
public:
    virtual ~WatchBoxConnectionStatusUseCase() = default;
    // Each item is a Result, so a listener has to handle a failure item as well as a status.
    virtual Stream<Result<ConnectionStatus>> call() = 0;
};

/// What the connected box tells of itself.
class GetBoxInfoUseCase
{
public:
    virtual ~GetBoxInfoUseCase() = default;
    // Without a live connection this gives a Network failure and sends nothing.
    virtual QCoro::Task<Result<BoxInfo>> call() = 0;
};

/// Asks the connected box to update its software.
class StartRecorderUpdateUseCase
{
public:
    virtual ~StartRecorderUpdateUseCase() = default;
    virtual QCoro::Task<Result<void>> call() = 0;
};

/// Removes a recording from this client's list.
class ForgetBoxRecordingUseCase
{
public:
    virtual ~ForgetBoxRecordingUseCase() = default;
    virtual QCoro::Task<Result<void>> call(std::string uuid) = 0;
};

/// Each box use case forwards its one call to the box repository it was built with.
class BoxReestablishConnection final : public ReestablishBoxConnectionUseCase
{
public:
    // Taken by value and moved, which spares a second change of the reference count. The pointer
    // must not be null, since the calls use it without a check.
    explicit BoxReestablishConnection(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    QCoro::Task<Result<void>> call() override;

private:
    // Shared ownership keeps the repository alive for at least as long as the use case.
    std::shared_ptr<BoxRepo> m_box;
};

class BoxConnectToRecorder final : public ConnectToRecorderUseCase
{
public:
    explicit BoxConnectToRecorder(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    QCoro::Task<Result<void>> call(std::string nodeId, std::string adminToken,
                                   std::string recorderBaseUrl) override;

private:
    std::shared_ptr<BoxRepo> m_box;
};

class BoxDisconnectAdmin final : public DisconnectAdminUseCase
{
public:
    explicit BoxDisconnectAdmin(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    QCoro::Task<Result<void>> call() override;

private:
    std::shared_ptr<BoxRepo> m_box;
};

// Of the task-based classes here, the one whose call yields no value.
class BoxReconnect final : public ReconnectBoxUseCase
{
public:
    explicit BoxReconnect(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    QCoro::Task<> call() override;

private:
    std::shared_ptr<BoxRepo> m_box;
};

class BoxWatchConnectionStatus final : public WatchBoxConnectionStatusUseCase
{
public:
    explicit BoxWatchConnectionStatus(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    // No coroutine is needed: the repository's own stream is handed out, and the replay of the
    // latest value comes from there.
    Stream<Result<ConnectionStatus>> call() override { return m_box->watchConnectionStatus(); }

private:
    std::shared_ptr<BoxRepo> m_box;
};

class BoxWatchDiscoveryStatus final : public WatchBoxDiscoveryStatusUseCase
{
public:
    explicit BoxWatchDiscoveryStatus(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    // The items are bare statuses, while the connection, camera and recording streams wrap theirs
    // in a Result.
    Stream<BoxDiscoveryStatus> call() override { return m_box->watchDiscoveryStatus(); }

private:
    std::shared_ptr<BoxRepo> m_box;
};

class BoxGetInfo final : public GetBoxInfoUseCase
{
public:
    explicit BoxGetInfo(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    QCoro::Task<Result<BoxInfo>> call() override;

private:
    std::shared_ptr<BoxRepo> m_box;
};

class BoxStartRecorderUpdate final : public StartRecorderUpdateUseCase
{
public:
    explicit BoxStartRecorderUpdate(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    QCoro::Task<Result<void>> call() override;

private:
    std::shared_ptr<BoxRepo> m_box;
};

class BoxWatchCameras final : public WatchBoxCamerasUseCase
{
public:
    explicit BoxWatchCameras(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    Stream<Result<std::vector<BoxCamera>>> call() override { return m_box->watchCameras(); }

private:
    std::shared_ptr<BoxRepo> m_box;
};

class BoxWatchRecordings final : public WatchBoxRecordingsUseCase
{
public:
    explicit BoxWatchRecordings(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    Stream<Result<std::vector<BoxRecording>>> call() override { return m_box->watchRecordings(); }

private:
    std::shared_ptr<BoxRepo> m_box;
};

class BoxStartRecording final : public StartRecordingUseCase
{
public:
    explicit BoxStartRecording(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    QCoro::Task<Result<void>> call(std::int64_t cameraId, std::string entityId,
                                   std::string sessionId) override;

private:
    std::shared_ptr<BoxRepo> m_box;
};

class BoxStopRecording final : public StopRecordingUseCase
{
public:
    explicit BoxStopRecording(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    // Stopping takes a recordingId, while forgetting takes a uuid. Both are plain strings, so a
    // mix-up would compile.
    QCoro::Task<Result<void>> call(std::string recordingId) override;

private:
    std::shared_ptr<BoxRepo> m_box;
};

class BoxForgetRecording final : public ForgetBoxRecordingUseCase
{
public:
    explicit BoxForgetRecording(std::shared_ptr<BoxRepo> box) : m_box(std::move(box)) {}
    QCoro::Task<Result<void>> call(std::string uuid) override;

private:
    std::shared_ptr<BoxRepo> m_box;
};

} // namespace zavro
