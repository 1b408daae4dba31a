#pragma once

#include "domain/features/box/recorder_health.h"
#include "domain/features/online/online_state.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class BoxDiscoverySource;
class NetworkFingerprintWatcher;
class OneShotTimer;
class TimerSource;
struct DiscoveryRoundResult;

/// The health of the box link as discovery, the network kind and the interface fingerprint tell
/// it. A failed probe without a live connection reports no box at once; with one, only a failed
/// probe of the box's own address counts, and `failureThreshold` of them in a row end the live
/// connection. A recovery hint (going offline or online, a new fingerprint, a request) asks
/// discovery to probe at once, and the next healthy probe reconnects when a connection was live.
/// A discovery watch that fails restarts after a delay that doubles up to
/// `maxWatcherRestartDelay` and falls back to one second with the next round. Nothing is followed
/// after `close()`. Main thread only; owned by the box repository.
class BoxLinkMonitor final
{
public:
    static constexpr int failureThreshold = 3;
    static constexpr std::chrono::milliseconds maxWatcherRestartDelay{30000};

    /// What the monitor tells its owner.
    struct Events
    {
        /// Whether a connection is live.
        std::function<bool()> connected;
        /// A probe found the box healthy; `recover` when a recovery hint asked for a reconnect.
        std::function<void(const RecorderHealth &health, bool recover)> healthy;
        /// No box answers.
        std::function<void()> notFound;
        /// The live connection failed too many probes.
        std::function<void()> stale;
        /// Discovery rejected the box.
        std::function<void(const std::string &recorderId)> rejected;
    };
    /// The owner, none once it is gone; held while an event is delivered.
    using KeepAlive = std::function<std::shared_ptr<void>()>;

    BoxLinkMonitor(std::shared_ptr<BoxDiscoverySource> discovery,
                   std::shared_ptr<TimerSource> timers, KeepAlive keepAlive, Events events);
    ~BoxLinkMonitor();
    BoxLinkMonitor(const BoxLinkMonitor &) = delete;
    BoxLinkMonitor &operator=(const BoxLinkMonitor &) = delete;

    /// Follows the network kind and the fingerprint, when there are.
    void follow(std::optional<Stream<Result<ConnectivityStatus>>> connectivity,
                const std::shared_ptr<NetworkFingerprintWatcher> &fingerprints);
    /// (Re)starts the discovery watch and the rejections it reports.
    void startWatching();
    void triggerRecovery(const std::string &hint);
    /// Forgets the failed probes and a pending recovery.
    void resetFailures();
    void close();

private:
    enum class LinkState { Unknown, Connected, Suspect, Degraded, Probing };

    void scheduleRestart();
    void onRound(const DiscoveryRoundResult &result);
    void onConnectivity(ConnectivityStatus status);
    void setLinkState(LinkState state, const std::string &reason);
    void tearDownStaleConnection();

    std::shared_ptr<BoxDiscoverySource> m_discovery;
    std::shared_ptr<TimerSource> m_timers;
    KeepAlive m_keepAlive;
    Events m_events;
    ZavroLogger m_logger{"BoxRepo"};
    bool m_closed = false;

    int m_failureStreak = 0;
    bool m_recoverOnNextSuccess = false;
    LinkState m_linkState = LinkState::Unknown;
    bool m_osOffline = false;

    Subscription m_discoverySubscription;
    bool m_watchingDiscovery = false;
    Subscription m_rejectionSubscription;
    Subscription m_connectivitySubscription;
    Subscription m_fingerprintSubscription;
    std::unique_ptr<OneShotTimer> m_watcherRestartTimer;
    std::chrono::milliseconds m_watcherRestartDelay{1000};
};

} // namespace zavro
