#pragma once

#include "app/features/session/session_page_state.h"
#include "app/shared/settings/playback_architecture_selector.h"

#include "domain/features/online/online_state.h"
#include "domain/models/session/session.h"

#include "core/async/timer_source.h"
#include "core/log/log_time.h"
#include "core/stream/stream.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zavro {

/// Whether the page's session is live, checked again every `interval` while it runs, and whether
/// the live video the page shows has lost its source.
/// - Schedule-live: the session's planned time holds now. Live: schedule-live, and some video is
///   live (or there is none yet).
/// - `update` publishes only a change; `announce` publishes every session update.
/// - The live-source flag is never set on the registry path.
/// Main thread only.
class SessionLiveChecks
{
public:
    static constexpr auto interval = std::chrono::seconds{1};

    SessionLiveChecks(std::shared_ptr<TimerSource> timers, WallClock clock,
                      PlaybackArchitectureMode mode)
        : m_timers(std::move(timers)), m_clock(std::move(clock)), m_mode(mode)
    {}

    std::chrono::system_clock::time_point now() const;
    bool isScheduleLive(const Session &session) const;
    bool isSessionLive(const Session &session) const;

    Stream<bool> isLiveStream() const { return m_isLive.stream(); }
    Stream<bool> isScheduleLiveStream() const { return m_isScheduleLive.stream(); }
    void announce(const Session &session);
    void update(const Session &session);

    /// Calls `tick` every interval until `pause` or `close`.
    void start(std::function<void()> tick);
    void pause() { m_timer.reset(); }
    bool running() const { return m_timer != nullptr; }

    /// The new live-source flag of `state` under `online`, or none while it is unchanged.
    std::optional<bool> liveSourceChange(const SessionPageState &state, const OnlineState &online);

    void close();

private:
    bool liveSourceUnavailableIn(const SessionPageState &state, const OnlineState &online) const;

    std::shared_ptr<TimerSource> m_timers;
    WallClock m_clock;
    PlaybackArchitectureMode m_mode;
    std::function<void()> m_tick;
    std::unique_ptr<OneShotTimer> m_timer;
    BehaviorSubject<bool> m_isLive{false};
    BehaviorSubject<bool> m_isScheduleLive{false};
    std::optional<bool> m_lastLiveSourceCheck;
};

} // namespace zavro
