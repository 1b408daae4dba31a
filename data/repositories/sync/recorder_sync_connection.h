#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "domain/features/sync/sync_state.h"

#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class OneShotTimer;
class TimerSource;

/// The box sync client's connection as the engine sees it: the published state (each change
/// once), the activity while a round runs, the box's refusal of the LAN sync until it accepts it
/// again, and the 60 s hello timer, which stops for good once the wire is outdated. Main thread
/// only; owned by the sync client, which says what a hello tick does.
class RecorderSyncConnection
{
public:
    explicit RecorderSyncConnection(std::shared_ptr<TimerSource> timers);
    ~RecorderSyncConnection();

    SyncConnectionState current() const { return m_state.value(); }
    Stream<SyncConnectionState> state() const { return m_state.stream(); }
    bool isActive() const { return m_activity.value(); }
    Stream<bool> activity() const { return m_activity.stream(); }
    Stream<std::optional<RecorderSyncRejection>> rejection() const { return m_rejection.stream(); }
    bool isWireOutdated() const { return current() == SyncConnectionState::WireOutdated; }

    /// Publishes `state` when it differs, unless the streams are closed.
    void setState(SyncConnectionState state);
    /// Also ends a refusal of the LAN sync.
    void markConnected();
    void markDisconnected();
    /// Publishes a new refusal, then the lost connection.
    void markRejected(RecorderSyncRejection rejection);
    /// Logs `message` (or the 426 text) and stops the hello timer.
    void markWireOutdated(std::optional<std::string> message = std::nullopt);

    /// Activity is true from the first raise to the matching last lower.
    void raiseActivity();
    void lowerActivity();

    /// (Re)arms the 60 s hello; `tick` is kept from the first call on.
    void startHelloTimer(std::function<void()> tick);
    /// Re-arms it from inside its tick.
    void restartHelloTimer();
    /// The hello timer is gone for good.
    void dropHelloTimer();
    /// Ends the streams.
    void close();

private:
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<OneShotTimer> m_helloTimer;
    int m_activeRounds = 0;
    BehaviorSubject<SyncConnectionState> m_state{SyncConnectionState::Disconnected};
    BehaviorSubject<bool> m_activity{false};
    BehaviorSubject<std::optional<RecorderSyncRejection>> m_rejection{
        std::optional<RecorderSyncRejection>{}};
    ZavroLogger m_log{"RecorderHttpSync"};
};

} // namespace zavro
