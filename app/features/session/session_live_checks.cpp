/*
 * Judges whether a session is live, and reports when that or the reach of the shown live video's
 * source changes. The schedule test rests on `now`, which takes the injected clock or, without
 * one, the system clock. `start` only drives the caller's tick; no session is kept here, so the
 * caller passes one to `update` or `announce` each time.
 */
#include "app/features/session/session_live_checks.h"

#include "app/features/session/session_media_chooser.h"
#include "app/features/session/session_media_selection.h"

#include "domain/features/sessions/session_liveness.h"

#include <algorithm>

namespace zavro {

std::chrono::system_clock::time_point SessionLiveChecks::now() const
{
    return m_clock ? m_clock() : std::chrono::system_clock::now();
}

bool SessionLiveChecks::isScheduleLive(const Session &session) const
{
    return computeStatus(session.expectedDurationMinutes, session.isArchived, now(),
                         session.startTime) == SessionStatus::Live;
}

bool SessionLiveChecks::isSessionLive(const Session &session) const
{
    // A scheduled session whose videos are all recorded ones is not live; with no videos yet the
    // schedule alone decides.
    return isScheduleLive(session) &&
           (session.media.empty() || std::any_of(session.media.begin(), session.media.end(),
                                                 [](const Media &m) { return m.isLive; }));
}

void SessionLiveChecks::announce(const Session &session)
{
    m_isLive.add(isSessionLive(session));
    m_isScheduleLive.add(isScheduleLive(session));
}

void SessionLiveChecks::update(const Session &session)
{
    const bool live = isSessionLive(session);
    const bool scheduleLive = isScheduleLive(session);
    if (m_isLive.value() != live)
        m_isLive.add(live);
    if (m_isScheduleLive.value() != scheduleLive)
        m_isScheduleLive.add(scheduleLive);
}

void SessionLiveChecks::start(std::function<void()> tick)
{
    m_tick = std::move(tick);
    m_timer = m_timers->createTimer([this] {
        m_tick();
        // The timer fires once, so each tick arms the next. The tick may have called `pause` or
        // `close`, which empties `m_timer`, and then nothing is armed again.
        if (m_timer)
            m_timer->start(interval);
    });
    m_timer->start(interval);
}

bool SessionLiveChecks::liveSourceUnavailableIn(const SessionPageState &state,
                                                const OnlineState &online) const
{
    const auto *current = std::get_if<SessionPageLoaded>(&state);
    if (m_mode == PlaybackArchitectureMode::RegistryV2 || !current || !current->selectedMedia ||
        !current->selectedMedia->isLive)
        return false;
    // The session list's copy of the selected video decides, found by uuid; the selection itself
    // serves when the list no longer has it.
    const auto media = sessionMediaById(current->session().media, current->selectedMedia->uuid)
                           .value_or(*current->selectedMedia);
    return media.isLive && SessionMediaChooser::onlyLocalCopyServes(media, online);
}

std::optional<bool> SessionLiveChecks::liveSourceChange(const SessionPageState &state,
                                                        const OnlineState &online)
{
    const bool unavailable = liveSourceUnavailableIn(state, online);
    // The stored flag starts empty, which equals neither value, so the first call reports even a
    // false one.
    if (m_lastLiveSourceCheck == unavailable)
        return std::nullopt;
    m_lastLiveSourceCheck = unavailable;
    return unavailable;
}

void SessionLiveChecks::close()
{
    m_timer.reset();
    m_isLive.close();
    m_isScheduleLive.close();
}

} // namespace zavro
