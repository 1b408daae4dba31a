/*
 * Runs the box commands as coroutines. Each call moves its string arguments into the matching
 * repository call, awaits the task that comes back and passes its outcome on unchanged, so a
 * failure reaches the caller just as the repository reported it. Nothing is checked, retried or
 * cached here.
 */
#include "domain/features/box/box_use_cases.h"

namespace zavro {

// Each task is built into a local first: GCC 12 mishandles temporaries inside co_await.

QCoro::Task<Result<void>> BoxReestablishConnection::call()
{
    auto task = m_box->reestablishConnection();
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>> BoxConnectToRecorder::call(std::string nodeId, std::string adminToken,
                                                     std::string recorderBaseUrl)
{
    // The order changes here: this call takes the node id first, the repository takes the token
    // first. Both are strings, so the compiler would not notice a swap.
    auto task = m_box->connectWithToken(std::move(adminToken), std::move(nodeId),
                                        std::move(recorderBaseUrl));
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>> BoxDisconnectAdmin::call()
{
    auto task = m_box->disconnectAdmin();
    co_return co_await std::move(task);
}

QCoro::Task<> BoxReconnect::call()
{
    auto task = m_box->reconnect();
    // The awaited task carries no value, so there is nothing to return.
    co_await std::move(task);
}

QCoro::Task<Result<BoxInfo>> BoxGetInfo::call()
{
    auto task = m_box->getBoxInfo();
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>> BoxStartRecorderUpdate::call()
{
    auto task = m_box->startRecorderUpdate();
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>> BoxStartRecording::call(std::int64_t cameraId, std::string entityId,
                                                  std::string sessionId)
{
    // The camera id is a plain integer and is copied; only the strings gain from a move.
    auto task = m_box->startRecording(cameraId, std::move(entityId), std::move(sessionId));
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>> BoxStopRecording::call(std::string recordingId)
{
    auto task = m_box->stopRecording(std::move(recordingId));
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>> BoxForgetRecording::call(std::string uuid)
{
    auto task = m_box->forgetRecording(std::move(uuid));
    co_return co_await std::move(task);
}

} // namespace zavro
