#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/box/box_repo.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class OneShotTimer;
class TimerSource;
class ZavroBoxConnection;

/// The live connection of the box link and what hangs on it: its status, the media server's
/// Authorization for the box, its WebSocket and the watchdog. At most one connection is live;
/// detaching it clears the Authorization and reports the status as disconnected at once, and
/// disposing it waits at most `disposeTimeout`, a failure or timeout only logged. While the
/// connection's WebSocket is down, the watchdog asks for fresh snapshots and reconnects it every
/// `watchdogInterval`. A connected status asks for fresh snapshots too. Main thread only; owned
/// by the box repository, held by `keepAlive` while a task of its own runs.
class BoxConnectionSlot final
{
public:
    static constexpr std::chrono::milliseconds disposeTimeout{2000};
    static constexpr std::chrono::milliseconds watchdogInterval{15000};

    /// What the slot tells its owner.
    struct Events
    {
        /// The box's snapshots are to be fetched again over the connection.
        std::function<void(std::shared_ptr<ZavroBoxConnection> connection)> refresh;
        /// A connection went and none is live.
        std::function<void()> disconnected;
    };
    using KeepAlive = std::function<std::shared_ptr<void>()>;
    /// The media server's Authorization for box requests and the one origin it may reach.
    using SetAuthHeader = std::function<void(std::optional<std::string> value, std::string origin)>;

    BoxConnectionSlot(std::shared_ptr<TimerSource> timers, SetAuthHeader setAuthHeader,
                      TaskSet &tasks, KeepAlive keepAlive, Events events);
    ~BoxConnectionSlot();
    BoxConnectionSlot(const BoxConnectionSlot &) = delete;
    BoxConnectionSlot &operator=(const BoxConnectionSlot &) = delete;

    Stream<std::shared_ptr<ZavroBoxConnection>> watchActive() { return m_active.stream(); }
    Stream<Result<ConnectionStatus>> watchStatus() { return m_connectionStatus.stream(); }
    const std::shared_ptr<ZavroBoxConnection> &live() const { return m_active.value(); }
    bool isLive(const std::shared_ptr<ZavroBoxConnection> &connection) const;
    /// The box the live connection is open to, none without one.
    const std::optional<std::string> &recorderId() const { return m_recorderId; }
    bool isAdmin() const { return m_isAdmin; }

    /// Makes the connection the live one and follows its status.
    void activate(std::shared_ptr<ZavroBoxConnection> connection, const std::string &recorderId,
                  bool isAdmin);
    /// The live connection, no longer live; none without one.
    std::shared_ptr<ZavroBoxConnection> detach();
    /// Detaches the live connection and disposes it.
    QCoro::Task<> disposeCurrent(std::string reason);
    QCoro::Task<> disposeBestEffort(std::shared_ptr<ZavroBoxConnection> connection,
                                    std::string reason);
    /// Opens the connection's WebSocket and subscribes to the recorder's channel.
    void startPusherConnect(std::shared_ptr<ZavroBoxConnection> connection);
    void startWatchdog();
    void stopWatchdog();
    /// Stops following the status of the connection that was live.
    void stopFollowing();

private:
    void followConnectionStatus(const std::shared_ptr<ZavroBoxConnection> &connection);
    void onConnectionStatus(const Result<ConnectionStatus> &status);
    QCoro::Task<> connectPusher(std::shared_ptr<ZavroBoxConnection> connection);
    void onWatchdogTick();

    std::shared_ptr<TimerSource> m_timers;
    SetAuthHeader m_setAuthHeader;
    TaskSet &m_tasks;
    KeepAlive m_keepAlive;
    Events m_events;
    ZavroLogger m_logger{"BoxRepo"};
    BehaviorSubject<std::shared_ptr<ZavroBoxConnection>> m_active;
    BehaviorSubject<Result<ConnectionStatus>> m_connectionStatus;
    std::optional<std::string> m_recorderId;
    bool m_isAdmin = false;
    Subscription m_liveStatusSubscription;
    std::unique_ptr<OneShotTimer> m_watchdog;
};

} // namespace zavro
