/*
 * Checks the time texts and video overlays of the session workspace: period times on the seek bar
 * and event cards, the countdown in the gap between two recordings, the gate on unreleased video,
 * and the badge that marks a release. Most tests call a free function with a hand-built page or
 * container state and compare the result. The gate test uses a permission service with a fixed
 * answer that counts its calls. The badge test feeds states through a stream and moves time by
 * hand.
 */
#include "app/features/session/workspace_time_info.h"

#include "app/shared/format/time_format.h"
#include "app/shared/l10n/app_localizations.h"

#include "domain/features/permissions/permission_context.h"
#include "domain/features/permissions/permission_service.h"

#include <gtest/gtest.h>

namespace zavro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// Whole days after the epoch plus ten hours, so it is 10:00 UTC on any such day; the date itself
// does not matter.
const auto tenOClock = Clock::time_point{} + std::chrono::hours{24 * 365 * 50 + 10};

SessionAction periodStart(const std::string &uuid, Clock::time_point at)
{
    SessionAction a;
    a.uuid = uuid;
    a.eventType = "PERIOD_START";
    a.startTime = at;
    return a;
}

/// Period starts at 10:00 and 10:50.
SessionPageState withPeriods()
{
    auto session = std::make_shared<Session>();
    session->events = {periodStart("p1", tenOClock), periodStart("p2", tenOClock + 50min)};
    return SessionPageLoaded(SessionPageMode::Media, session, SessionEventFilter{});
}

TEST(WorkspaceTimeInfo, TheSeekBarCountsFromThePeriodTheMomentFallsIn)
{
    const auto periods = withPeriods();
    const SessionPageState none = SessionPageLoaded(
        SessionPageMode::Media, std::make_shared<Session>(), SessionEventFilter{});
    struct Case
    {
        const char *name;
        std::chrono::milliseconds position;
        std::optional<Clock::time_point> start;
        // Null stands for a page that is not loaded yet; the loop then passes the initial state.
        const SessionPageState *state;
        SeekBarTimeInfo expected;
    };
    // The moment is the start time plus the position. In the first row 09:00 plus 55 min is 09:55,
    // five minutes before the first period. In the third, 08:45 plus 75:03 is 10:00:03, three
    // seconds into period 1. Without a start time or a period the plain position is shown, with
    // minutes running past 59.
    const std::vector<Case> cases{
        {"before the first period: period 0, counting up to it",
         55min,
         tenOClock - 1h,
         &periods,
         {0, "-05:00"}},
        {"12:05 into the second period", 12min + 5s, tenOClock + 50min, &periods, {2, "12:05"}},
        {"inside the first period", 75min + 3s, tenOClock - 75min, &periods, {1, "00:03"}},
        {"no start time", 75min + 3s, std::nullopt, &periods, {std::nullopt, "75:03"}},
        {"no period starts", 61s, tenOClock, &none, {std::nullopt, "01:01"}},
        {"not loaded", 61s, tenOClock, nullptr, {std::nullopt, "01:01"}},
    };
    const SessionPageState initial = SessionPageInitial{};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seekBarTimeInfo(c.position, c.start, c.state ? *c.state : initial), c.expected);
    }
}

TEST(WorkspaceTimeInfo, AnEventCardShowsItsPeriodTimeAndItsLength)
{
    const auto l10n = defaultAppLocalizations();
    const auto periods = withPeriods();
    // The length is shown with one decimal, so 12345 ms reads 12.3s; a length of zero is left out
    // together with its dash.
    EXPECT_EQ(eventTimeInfo(tenOClock + 3min, 12345ms, periods, *l10n), "[1] 03:00 - 12.3s");
    EXPECT_EQ(eventTimeInfo(tenOClock + 3min, 0ms, periods, *l10n), "[1] 03:00");
    const SessionPageState none = SessionPageLoaded(
        SessionPageMode::Media, std::make_shared<Session>(), SessionEventFilter{});
    // With no period to count from, the card shows the start time itself. The expected text goes
    // through formatStartTime so that it follows the same localisation.
    EXPECT_EQ(eventTimeInfo(tenOClock, 1500ms, none, *l10n),
              formatStartTime(*l10n, tenOClock) + " - 1.5s");
}

TEST(WorkspaceTimeInfo, TheGapPanelRoundsUpAndShowsOnlyInsideTheGap)
{
    EXPECT_EQ(gapOverlaySeconds(1200ms), 2);
    EXPECT_EQ(gapOverlaySeconds(300ms), 1);
    EXPECT_EQ(gapOverlaySeconds(3000ms), 3);

    Media continued;
    continued.continuationOf = "m-before";
    // The gap shows for positions from 0 up to, but not including, these 4 s.
    continued.gap = 4s;
    EXPECT_EQ(visibleGap(continued, 0us, std::nullopt),
              std::optional<std::chrono::microseconds>(4s));
    EXPECT_FALSE(visibleGap(continued, 4s, std::nullopt)) << "the gap ends at its length";
    EXPECT_FALSE(visibleGap(continued, -1ms, std::nullopt));
    Media plain = continued;
    plain.continuationOf = "";
    EXPECT_FALSE(visibleGap(plain, 0us, std::nullopt)) << "only a continued recording has a gap";

    // With the driver's gaps, the latest one decides whatever the video says.
    const ChainContinuation bridging{ChainContinuationStatus::Next, "m-next", 1200ms, "restart"};
    // The third argument has two levels: an empty outer optional means that the driver has told
    // nothing, an empty inner one that it knows of no gap now. Here its 1200 ms show although
    // there is no media at all.
    EXPECT_EQ(visibleGap(std::nullopt, 0us, std::optional(std::optional(bridging))),
              std::optional<std::chrono::microseconds>(1200ms));
    // std::in_place fills the outer optional with an empty inner one; a bare std::nullopt would
    // leave the outer one empty and bring back the 4 s of the media.
    EXPECT_FALSE(
        visibleGap(continued, 0us,
                   std::optional<std::optional<ChainContinuation>>(std::in_place, std::nullopt)));
}

// Gives the same answer to each question, counts the questions and keeps the released flag of the
// last session scope. It also fails the test when asked about another permission than the one for
// released video.
class FixedDecision : public PermissionService
{
public:
    Decision decide(const PermissionContext &, Permission permission,
                    const PermissionScope &scope) const override
    {
        ++asked;
        EXPECT_EQ(permission, Permission::ViewReleasedSessionVideo);
        // A scope of another kind leaves lastReleased as it was, so an empty value also means that
        // no session scope has come in.
        if (const auto *access = std::get_if<SessionAccessScope>(&scope))
            lastReleased = access->released;
        return decision;
    }
    Decision decision = Decision::allowed();
    mutable int asked = 0;
    mutable std::optional<bool> lastReleased;
};

TEST(WorkspaceTimeInfo, TheReleasedVideoGateHidesAnUnreleasedSessionsVideoAndWaitsForTheHeader)
{
    SceneContainerReady session(SessionContainerRef{"team_1", "session_1"});
    session.header = ContainerHeader{};
    session.header->releasedToPlayers = true;
    struct Case
    {
        const char *name;
        Decision decision;
        bool visible;
    };
    const std::vector<Case> cases{
        {"allowed", Decision::allowed(), true},
        {"not released", Decision::denied(DenialReason::NotReleased), false},
        {"another denial is for the gates in front", Decision::denied(DenialReason::NotMember),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FixedDecision permissions;
        permissions.decision = c.decision;
        EXPECT_EQ(releasedVideoVisible(session, permissions, PermissionContext{}), c.visible);
        // The flag from the header has to reach the permission scope, whatever the answer is.
        EXPECT_EQ(permissions.lastReleased, std::optional(true));
    }
    // Until the header has come, the video stays hidden without asking.
    FixedDecision allowing;
    SceneContainerReady unknown(SessionContainerRef{"team_1", "session_1"});
    EXPECT_FALSE(releasedVideoVisible(unknown, allowing, PermissionContext{}));
    EXPECT_EQ(allowing.asked, 0);
    // A header without the flag (an imported session) is asked about as not released: shown
    // where that is allowed, hidden from whom it is not.
    unknown.header = ContainerHeader{};
    EXPECT_TRUE(releasedVideoVisible(unknown, allowing, PermissionContext{}));
    EXPECT_EQ(allowing.lastReleased, std::optional(false));
    FixedDecision notReleased;
    notReleased.decision = Decision::denied(DenialReason::NotReleased);
    EXPECT_FALSE(releasedVideoVisible(unknown, notReleased, PermissionContext{}));
    FixedDecision denying;
    denying.decision = Decision::denied(DenialReason::NotReleased);
    const SceneContainerReady collection(CollectionContainerRef{"team_1", "c1"});
    EXPECT_TRUE(releasedVideoVisible(collection, denying, PermissionContext{}));
    // A container that is still loading counts as visible, unlike a session that is ready but has
    // no header yet.
    EXPECT_TRUE(releasedVideoVisible(SceneContainerLoading{}, denying, PermissionContext{}));
    EXPECT_EQ(denying.asked, 0) << "a container that is not a session is never gated";
}

TEST(WorkspaceTimeInfo, TheReleasedBadgeShowsForFourSecondsEachTimeTheVideoIsReleased)
{
    // Time moves only through advance(), so 3999 ms and one more meet the four seconds exactly.
    const auto timers = std::make_shared<ManualTimerSource>();
    const auto stateWith = [](bool released) {
        SceneContainerReady ready(SessionContainerRef{"team_1", "session_1"});
        ready.header = ContainerHeader{};
        ready.header->releasedToPlayers = released;
        return SceneContainerState(ready);
    };
    // The badge is read straight after each add(), with no event loop in between, so the states
    // have to arrive within that call.
    StreamController<SceneContainerState> states;
    ReleaseBadgeCubit badge(states.stream(), stateWith(true), timers);
    EXPECT_TRUE(badge.state()) << "a released container shows the badge on opening";
    timers->advance(3999ms);
    EXPECT_TRUE(badge.state());
    timers->advance(1ms);
    EXPECT_FALSE(badge.state());

    states.add(stateWith(true));
    EXPECT_FALSE(badge.state()) << "an unchanged flag does not show it again";
    // The badge needs a change from not released to released; these two states make one.
    states.add(stateWith(false));
    states.add(stateWith(true));
    EXPECT_TRUE(badge.state());
    states.add(SceneContainerLoading{});
    EXPECT_FALSE(badge.state()) << "withdrawn at once";
    // Goes past the end of the four seconds begun by the last release, to show that nothing brings
    // the badge back.
    timers->advance(10s);
    EXPECT_FALSE(badge.state());
    // Closing must leave no timer behind in the shared source.
    badge.close();
    EXPECT_EQ(timers->activeTimers(), 0u);
}

} // namespace
} // namespace zavro
