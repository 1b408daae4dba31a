#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "domain/features/sync/sync_state.h"

#include <functional>
#include <memory>
#include <string>

namespace zavro {

class OneShotTimer;
class SnapshotBootstrapRetry;
class TimerSource;

/// One organisation's connection as the engine sees it: the published state and activity, the
/// hello that must come before the next delta with its back-off (2, 5, 15, 30, then 60 s), and
/// the 15 s poll. Once the wire is outdated it stays so and neither timer runs again; while a
/// failed baseline waits for its retry, a lost connection keeps the error state. Main thread
/// only; owned by the sync client, which says what a poll tick and a hello retry do.
class DizuvorareSyncConnection
{
public:
    DizuvorareSyncConnection(std::shared_ptr<TimerSource> timers,
                             SnapshotBootstrapRetry &bootstrapRetry, const bool &disposed,
                             const std::string &orgId);
    ~DizuvorareSyncConnection();

    /// What the poll timer and the hello retry timer run; set once, before `startPoll`.
    void setTicks(std::function<void()> onPoll, std::function<void()> onHelloRetry);

    SyncConnectionState current() const { return m_state.value(); }
    Stream<SyncConnectionState> state() const { return m_state.stream(); }
    bool isActive() const { return m_activity.value(); }
    Stream<bool> activity() const { return m_activity.stream(); }
    bool isWireOutdated() const { return current() == SyncConnectionState::WireOutdated; }
    /// Publishes `state` unless the client was disposed.
    void setState(SyncConnectionState state);
    /// Also clears the baseline back-off, logging how many attempts failed before.
    void markConnected();
    void markDisconnected();
    /// Stops both timers for good.
    void markWireOutdated();

    /// Rounds in flight; activity is true while there is one.
    int activeRounds() const { return m_activeRounds; }
    void beginRound();
    void endRound();

    bool helloRequired() const { return m_requireHello; }
    bool helloRetryPending() const;
    int helloRetryCount() const { return m_helloRetryCount; }
    void requireHello(bool resetBackoff);
    void helloAccepted();
    /// Arms the hello retry at the next back-off step, while a hello is required and the poll runs.
    void scheduleHelloRetry();
    void stopHelloRetry();

    bool pollStarted() const { return m_pollStarted; }
    /// (Re)arms the poll; it counts as started from here on.
    void startPoll();
    void stopPoll();
    /// Stops both timers and closes the streams.
    void dispose();

private:
    std::shared_ptr<TimerSource> m_timers;
    SnapshotBootstrapRetry &m_bootstrapRetry;
    const bool &m_disposed;
    const std::string &m_orgId;
    std::function<void()> m_onPoll;
    std::function<void()> m_onHelloRetry;
    BehaviorSubject<SyncConnectionState> m_state{SyncConnectionState::Disconnected};
    BehaviorSubject<bool> m_activity{false};
    int m_activeRounds = 0;
    bool m_requireHello = false;
    int m_helloRetryCount = 0;
    std::unique_ptr<OneShotTimer> m_retryTimer;
    std::unique_ptr<OneShotTimer> m_pollTimer;
    bool m_pollStarted = false;
    ZavroLogger m_log{"DizuvorareHttpSync"};
};

} // namespace zavro
