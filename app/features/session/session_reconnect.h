#pragma once

#include "app/features/session/playback_intent.h"
#include "app/features/session/playback_reconnect_policy.h"
#include "app/features/session/session_page_event.h"

#include "domain/features/downloads/session_download_progress.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "core/result/failure.h"
#include "core/stream/stream.h"

#include <chrono>
#include <memory>
#include <optional>

namespace zavro {

class SessionPageHost;
struct SessionPageServices;

/// The page's playback failures and reconnects.
/// - A failure of another player (a thumbnail, a second camera) is ignored; one the controller
///   republishes counts once.
/// - The policy's back-off decides when a reconnect runs by itself (or that only the user can
///   retry); `healthyResetDelay` of healthy playback forgets the attempts. A user's retry starts
///   the back-off anew and asks again for the cloud addresses.
/// - A failed player recovers when a source of its video comes back, or its download completes.
/// - The reconnecting flag is set while an automatic reconnect is due or loading.
/// Main thread only.
class SessionReconnect
{
public:
    static constexpr auto healthyResetDelay = std::chrono::seconds{30};

    SessionReconnect(SessionPageHost &host, const SessionPageServices &services,
                     std::shared_ptr<TimerSource> timers, TaskSet &tasks, ZavroLogger log)
        : m_host(host), m_services(services), m_timers(std::move(timers)), m_tasks(tasks),
          m_log(std::move(log))
    {}

    Stream<bool> isReconnectingStream() const { return m_isReconnecting.stream(); }

    /// The player's value changed: a new failure is reported, healthy playback drops the flag.
    void controllerValueChanged();
    void failureReported(const SessionPagePlayerFailureReported &event);
    /// Reloads the selected video (while reviewing, the variant that plays).
    void reconnectRequested(const SessionPageReconnectRequested &event,
                            PlaybackViewIntent viewIntent);
    /// A source came back: a failed player reconnects at once.
    void mediaSourceRecovered();
    /// A failed player's video whose download has just completed has a source again.
    void downloadProgressed(const std::optional<SessionDownloadProgress> &before,
                            const std::optional<SessionDownloadProgress> &after);
    /// Another video was selected: its failures start afresh.
    void reset();

    void close();

private:
    void setReconnecting(bool value);
    void schedule(const Failure &failure);
    void playbackHealthy();

    SessionPageHost &m_host;
    const SessionPageServices &m_services;
    std::shared_ptr<TimerSource> m_timers;
    TaskSet &m_tasks;
    ZavroLogger m_log;
    PlaybackReconnectPolicy m_policy;
    std::optional<Failure> m_lastReportedFailure;
    std::unique_ptr<OneShotTimer> m_reconnectTimer;
    std::unique_ptr<OneShotTimer> m_healthyTimer;
    BehaviorSubject<bool> m_isReconnecting{false};
};

} // namespace zavro
