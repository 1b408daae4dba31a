/*
 * Turns the state around the workspace player into its small displays: the period clocks, the gap
 * panel, the video gate and the release badge. The free functions work only from what they are
 * handed and keep nothing. Both clocks share one period lookup, which finds none until the page
 * has loaded, and then fall back to a time without a period. The badge alone has state: it reduces
 * each container state to one released flag and runs a hide timer.
 */
#include "app/features/session/workspace_time_info.h"

#include "app/shared/format/time_format.h"
#include "core/time/whole_milliseconds.h"

#include "domain/features/permissions/permission_context.h"
#include "domain/features/permissions/permission_service.h"

#include <cmath>
#include <cstdio>

namespace zavro {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

std::optional<std::pair<int, std::chrono::system_clock::time_point>>
periodOf(const SessionPageState &state, std::chrono::system_clock::time_point moment)
{
    const auto *loaded = std::get_if<SessionPageLoaded>(&state);
    return loaded ? loaded->periodInfo(moment) : std::nullopt;
}

} // namespace

SeekBarTimeInfo seekBarTimeInfo(milliseconds position,
                                std::optional<std::chrono::system_clock::time_point> startTime,
                                const SessionPageState &state)
{
    // With a start at 15:00:00 and a position of 67 min 5 s the moment is 16:07:05; if period 2
    // began at 15:55:00, the result is period 2 and 12:05. The position by itself would count from
    // the start of the recording instead.
    if (startTime) {
        const auto moment = *startTime + position;
        if (const auto period = periodOf(state, moment))
            return {period->first, toMMSS(wholeMs(moment - period->second))};
    }
    return {std::nullopt, toMMSS(position)};
}

std::string seekBarTimeMarkup(const SeekBarTimeInfo &info)
{
    if (!info.period)
        return info.time;
    // Styled text as Qt Quick's text items read it: size 1 is the smallest label size.
    return "<font color=\"#9e9e9e\" size=\"1\">[" + std::to_string(*info.period) + "]</font> " +
           info.time;
}

std::string eventTimeInfo(std::chrono::system_clock::time_point moment, microseconds duration,
                          const SessionPageState &state, const AppLocalizations &l10n)
{
    std::string text;
    if (const auto period = periodOf(state, moment))
        text =
            "[" + std::to_string(period->first) + "] " + toMMSS(wholeMs(moment - period->second));
    else
        text = formatStartTime(l10n, moment);
    if (duration >= microseconds{1}) {
        // Cut to whole milliseconds first, then printed with one decimal: 12,345,678 µs becomes
        // 12345 ms and reads " - 12.3s".
        const auto ms = std::chrono::duration_cast<milliseconds>(duration).count();
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", double(ms) / 1000.0);
        text += std::string(" - ") + seconds + "s";
    }
    return text;
}

int gapOverlaySeconds(microseconds gap)
{
    const auto ms = std::chrono::duration_cast<milliseconds>(gap).count();
    // Adding 999 before the integer division rounds up: 2000 ms stays 2, 2001 ms gives 3. A gap
    // below one millisecond has become 0 by here, and the lower bound lifts it to 1.
    return std::max<int>(1, int((ms + 999) / 1000));
}

std::optional<microseconds>
visibleGap(const std::optional<Media> &selected, microseconds position,
           const std::optional<std::optional<ChainContinuation>> &chainGap)
{
    // The outer optional says whether the driver reports gaps at all, the inner one whether there
    // is a continuation now. Once the driver reports, its answer is final: an empty or zero gap
    // hides the panel and never falls through to the selected video's own gap.
    if (chainGap) {
        const auto &latest = *chainGap;
        if (latest && latest->gap > microseconds{0})
            return latest->gap;
        return std::nullopt;
    }
    if (!selected || !selected->continuationOf || selected->continuationOf->empty() ||
        !selected->gap || *selected->gap <= milliseconds{0})
        return std::nullopt;
    const microseconds gap = *selected->gap;
    // The end is exclusive: a 3 s gap covers position 0 up to just below 3 s, and at 3 s the panel
    // is gone.
    if (position < microseconds{0} || position >= gap)
        return std::nullopt;
    return gap;
}

bool releasedVideoVisible(const SceneContainerState &state, const PermissionService &permissions,
                          const PermissionContext &context)
{
    const auto *ready = std::get_if<SceneContainerReady>(&state);
    if (!ready)
        return true;
    const auto *session = ready->ref.as<SessionContainerRef>();
    if (!session)
        return true;
    // Fails closed: until the header has come, nothing shows. A header without the flag (an
    // imported session: no team of this club releases it) counts as not released, which only
    // a player of the team is kept from.
    if (!ready->header)
        return false;
    const auto decision = permissions.decide(
        context, Permission::ViewReleasedSessionVideo,
        SessionAccessScope{session->entityId, ready->header->releasedToPlayers.value_or(false)});
    // Only the unreleased session is hidden; the gates in front of the workspace decide the
    // other denials (who may see the team at all).
    return decision.isAllowed() || decision.reason() != DenialReason::NotReleased;
}

namespace {

bool releasedIn(const SceneContainerState &state)
{
    const auto *ready = std::get_if<SceneContainerReady>(&state);
    return ready && ready->header && ready->header->releasedToPlayers.value_or(false);
}

} // namespace

ReleaseBadgeCubit::ReleaseBadgeCubit(Stream<SceneContainerState> states,
                                     const SceneContainerState &current,
                                     std::shared_ptr<TimerSource> timers, QObject *parent)
    : Cubit(false, parent), m_timers(timers ? std::move(timers) : qtTimerSource())
{
    // The current state is applied before listening, so a video that is already released shows the
    // badge at once. This needs m_timers, which the initializer list has set by now.
    onReleased(releasedIn(current));
    bag(states.listen([this](const SceneContainerState &state) { onReleased(releasedIn(state)); }));
}

ReleaseBadgeCubit::~ReleaseBadgeCubit()
{
    ReleaseBadgeCubit::close();
}

void ReleaseBadgeCubit::close()
{
    // The timer goes first, so its callback cannot set a state on a closed cubit.
    m_hide.reset();
    Cubit::close();
}

void ReleaseBadgeCubit::onReleased(bool released)
{
    // Compared with the last flag and not with the visible state, which turns false after 4 s
    // while the video stays released. Comparing with the state would show the badge again on the
    // next container update.
    if (released == m_lastReleased)
        return;
    m_lastReleased = released;
    // A timer left from an earlier release would cut the new showing short: released at 0 s,
    // withdrawn at 1 s and released again at 2 s, the badge must go at 6 s, not at 4 s.
    m_hide.reset();
    setState(released);
    if (!released)
        return;
    m_hide = m_timers->createTimer([this] { setState(false); });
    m_hide->start(shownFor);
}

} // namespace zavro

#include "moc_workspace_time_info.cpp"
