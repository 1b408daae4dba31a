#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/box/watch_connectivity_status_use_case.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace zavro {

class OneShotTimer;
class TaskSet;
class TimerSource;

/// A kind of network connection the operating system reports.
enum class ConnectionKind { Wifi, Ethernet, Mobile, Vpn, Bluetooth, Other, None };

/// The platform's connectivity notifications: the current kinds on request and on every change.
/// The change stream may fail or end; the repository subscribes again.
class ConnectivitySource
{
public:
    virtual ~ConnectivitySource() = default;
    virtual Stream<std::vector<ConnectionKind>> changes() = 0;
    virtual QCoro::Task<Result<std::vector<ConnectionKind>>> current() = 0;
};

/// Wi-Fi, else Ethernet: `Wifi`; else mobile: `MobileData`; else none or nothing: `Offline`; any
/// other kinds (VPN, Bluetooth, other): `Wifi`.
ConnectivityStatus mapConnectivityResults(const std::vector<ConnectionKind> &kinds);

/// The network kind, replayed, seeded with `Wifi` until the platform answers. Platform errors
/// never reach listeners: a failed or ended change stream is subscribed again after 1 s, then
/// twice as long each time up to 30 s; a notification resets the delay. Main thread only.
class ConnectivityRepoImpl final : public WatchConnectivityStatusUseCase
{
public:
    ConnectivityRepoImpl(std::shared_ptr<ConnectivitySource> source,
                         std::shared_ptr<TimerSource> timers);
    ~ConnectivityRepoImpl() override;

    Stream<Result<ConnectivityStatus>> call() override { return m_status.stream(); }
    std::optional<Result<ConnectivityStatus>> latest() const override
    {
        return m_status.valueOrNull();
    }

    /// The wait before the next resubscription.
    std::chrono::milliseconds resubscribeDelay() const { return m_delay; }

private:
    void subscribe();
    void scheduleResubscribe(const char *why);
    QCoro::Task<> seedCurrentStatus();

    std::shared_ptr<ConnectivitySource> m_source;
    std::shared_ptr<TimerSource> m_timers;
    BehaviorSubject<Result<ConnectivityStatus>> m_status;
    Subscription m_subscription;
    std::optional<std::vector<ConnectionKind>> m_previous;
    std::unique_ptr<OneShotTimer> m_resubscribe;
    bool m_resubscribePending = false;
    std::chrono::milliseconds m_delay{1000};
    std::unique_ptr<TaskSet> m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
