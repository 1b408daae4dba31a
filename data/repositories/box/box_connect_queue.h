#pragma once

#include "domain/features/box/recorder_health.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>

namespace zavro {

template <typename T> class SharedOutcome;

/// Why a connect pass was asked for.
enum class BoxConnectReason { Discovery, Recovery, AdminToken, AuthChanged, AppResumed };

/// "discovery", "recovery", "adminToken", "authChanged", "appResumed".
const char *connectReasonName(BoxConnectReason reason);

/// The connect requests of the box link: at most one pass runs at a time, and the requests made
/// meanwhile coalesce into one more pass with the latest health. A request returns when the
/// pass that served it ended, or when the queue was invalidated or closed. Every pass gets the
/// generation it started under; `invalidate` moves the generation on, so a pass can tell that
/// its result is no longer wanted. Main thread only; owned by the box repository.
class BoxConnectQueue final
{
public:
    /// One connect pass for the health, under the generation it started with.
    using Pass = std::function<QCoro::Task<>(RecorderHealth health, std::uint64_t generation)>;
    /// The owner, held while the queue drains.
    using KeepAlive = std::function<std::shared_ptr<void>()>;

    BoxConnectQueue(TaskSet &tasks, KeepAlive keepAlive, Pass pass);
    ~BoxConnectQueue();
    BoxConnectQueue(const BoxConnectQueue &) = delete;
    BoxConnectQueue &operator=(const BoxConnectQueue &) = delete;

    /// Asks for a pass with the health; returns at once after `close`.
    QCoro::Task<> request(RecorderHealth health, BoxConnectReason reason);
    /// Releases every waiting request; the pass running goes on but is no longer current.
    void invalidate();
    /// Invalidates, and no pass starts any more.
    void close();
    bool isCurrent(std::uint64_t generation) const { return generation == m_generation; }

private:
    struct PendingConnect;

    QCoro::Task<> drain();

    TaskSet &m_tasks;
    KeepAlive m_keepAlive;
    Pass m_pass;
    ZavroLogger m_logger{"BoxRepo"};
    bool m_closed = false;
    std::shared_ptr<PendingConnect> m_pending;
    std::shared_ptr<PendingConnect> m_inFlight;
    bool m_draining = false;
    std::uint64_t m_generation = 0;
    int m_attempts = 0;
};

} // namespace zavro
