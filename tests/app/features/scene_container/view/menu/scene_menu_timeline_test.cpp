/*
 * Checks the timing rules behind the scene menu: where the current time card stands, which event
 * counts as passed, how far to scroll, when auto-follow pauses and how playhead updates are
 * thinned out. The placement and scroll functions are called with fixed input and compared with
 * exact values. The follow and throttle classes run on a ManualTimerSource, so their time moves
 * only through advance() and no test has to wait. Event times are offsets from one shared base.
 */
#include "app/features/scene_container/view/menu/scene_menu_timeline.h"

#include "core/async/timer_source.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace zavro {
namespace {

const auto timelineT0 = system_clock::time_point{} + hours{24 * 365 * 50};

SessionEvent timelineScene(const char *id, milliseconds start, milliseconds duration)
{
    Scene s;
    s.uuid = id;
    s.startTime = timelineT0 + start;
    s.duration = duration;
    return s;
}

// An action has a moment but no duration, so the rules below treat its start as its end as well.
SessionEvent timelineAction(const char *id, milliseconds at)
{
    SessionAction a;
    a.uuid = id;
    a.startTime = timelineT0 + at;
    a.eventType = "GOAL";
    return a;
}

std::string join(const std::vector<std::string> &ids)
{
    std::string text;
    for (const auto &id : ids)
        text += (text.empty() ? "" : " ") + id;
    return text;
}

TEST(SceneMenuItems, PlaceTheCurrentTimeCardWithinHalfASecondWindow)
{
    // a: 10 s – 15 s, g: an action at 20 s, b: 25 s – 26 s.
    const std::vector<SessionEvent> events = {timelineScene("a", 10s, 5s), timelineAction("g", 20s),
                                              timelineScene("b", 25s, 1s)};
    struct Case
    {
        const char *name;
        std::optional<milliseconds> playhead;
        const char *items;
    };
    // An event counts as ongoing from less than 500 ms before its start until shortly after its
    // end, and the card is left out meanwhile. Scene a starts at 10 s: 9600 ms is 400 ms early and
    // hides the card, while 9500 ms is exactly 500 ms early and still shows it. After its end at
    // 15 s, 15300 ms hides the card and 15800 ms puts it between a and g.
    const Case cases[] = {
        {"2 s before the first event: the card comes first", 8s, "currentTime a g b"},
        {"400 ms before it: the first event counts as ongoing", 9600ms, "a g b"},
        {"500 ms before it: not yet begun", 9500ms, "currentTime a g b"},
        {"inside the scene", 12s, "a g b"},
        {"300 ms after its end", 15300ms, "a g b"},
        {"800 ms after its end: right after the scene", 15800ms, "a currentTime g b"},
        {"an action has no length: 400 ms after it is still ongoing", 20s + 400ms, "a g b"},
        {"after everything", 30s, "a g b currentTime"},
        {"no playhead: the card goes first", std::nullopt, "currentTime a g b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<system_clock::time_point> time;
        if (c.playhead)
            time = timelineT0 + *c.playhead;
        EXPECT_EQ(join(sceneMenuItems(events, time).ids), c.items);
    }
}

// With no events there is nothing to place the card between, so even a valid time gives an empty
// list and no index.
TEST(SceneMenuItems, ASessionWithoutEventsHasNoCurrentTimeCard)
{
    const auto items = sceneMenuItems({}, timelineT0);
    EXPECT_TRUE(items.ids.empty());
    EXPECT_EQ(items.currentTimeIndex, std::nullopt);
}

TEST(PassedEvent, IsTheLatestEventThatHasBegun)
{
    const std::vector<SessionEvent> events = {timelineScene("a", 10s, 5s),
                                              timelineScene("b", 12s, 1s)};
    // The pair holds the index of the event and whether it is ongoing. At 12.5 s both scenes run,
    // and b wins because it began later.
    EXPECT_EQ(passedEvent(timelineT0 + 12500ms, events), (PassedEvent{1, true}));
    EXPECT_EQ(passedEvent(timelineT0 + 14s, events), (PassedEvent{1, false}))
        << "b ended more than 500 ms ago, though a still runs";
    EXPECT_EQ(passedEvent(timelineT0 + 11s, events), (PassedEvent{0, true}));
    // One second before the first event nothing has begun, which gives the default value, the same
    // as for a missing time.
    EXPECT_EQ(passedEvent(timelineT0 + 9s, events), (PassedEvent{}));
    EXPECT_EQ(passedEvent(std::nullopt, events), (PassedEvent{}));
}

TEST(ItemHeights, OffsetsUseMeasuredHeightsAndTheirMeanForTheRest)
{
    ItemHeights heights;
    const std::vector<std::string> ids = {"a", "currentTime", "b", "c"};
    // Nothing measured yet: 50 each.
    EXPECT_EQ(heights.offsetOf("c", ids), 150);
    heights.update("a", 80);
    heights.update("currentTime", 20);
    // b is not measured: the mean of 80 and 20.
    EXPECT_EQ(heights.offsetOf("c", ids), 150);
    heights.update("b", 110);
    // Now that b has its own height the mean is no longer used: 80 + 20 + 110 = 210.
    EXPECT_EQ(heights.offsetOf("c", ids), 210);
    EXPECT_EQ(heights.offsetOf("a", ids), 0);
    // An unknown id yields 0, the same as the first item, so the caller cannot tell the two apart
    // from the result.
    EXPECT_EQ(heights.offsetOf("missing", ids), 0);
}

TEST(AutoScrollTarget, StandsAThirdAboveTheItemWithinTheScrollRange)
{
    // The arguments are item offset, viewport height and content height. A third of 300 is 100, so
    // 600 becomes 500. 50 would become -50 and is held at 0, and 1990 would become 1890 and is
    // held at 2000 - 300 = 1700. Content shorter than the viewport leaves no range, so the last
    // answer is 0.
    EXPECT_EQ(autoScrollTarget(600, 300, 2000), 500);
    EXPECT_EQ(autoScrollTarget(50, 300, 2000), 0);
    EXPECT_EQ(autoScrollTarget(1990, 300, 2000), 1700);
    EXPECT_EQ(autoScrollTarget(100, 300, 200), 0);
}

TEST(SceneMenuAutoFollow, PausesOnUserScrollsAndResumesThreeSecondsAfterLettingGo)
{
    auto timers = std::make_shared<ManualTimerSource>();
    SceneMenuAutoFollow follow(timers);
    using Phase = SceneMenuAutoFollow::Phase;
    EXPECT_TRUE(follow.takeTarget("a"));
    EXPECT_FALSE(follow.takeTarget("a")) << "each target is scrolled to once";

    // While this flag is set, scroll reports come from the menu's own animation and must not look
    // like the user's hand.
    follow.setProgrammaticScroll(true);
    follow.userScrolled();
    EXPECT_EQ(follow.phase(), Phase::Following) << "its own animation never pauses it";
    follow.setProgrammaticScroll(false);

    follow.userScrolled();
    EXPECT_EQ(follow.phase(), Phase::Paused);
    follow.userIdle();
    EXPECT_EQ(follow.phase(), Phase::Resuming);
    timers->advance(2000ms);
    follow.userIdle(); // letting go again restarts the 3 s
    // Four seconds have passed since the first userIdle() but two since the second, so the phase
    // is still Resuming. The last 1000 ms completes the three seconds.
    timers->advance(2000ms);
    EXPECT_EQ(follow.phase(), Phase::Resuming);
    follow.userScrolled(); // scrolling while resuming keeps the timer
    EXPECT_EQ(follow.phase(), Phase::Resuming);
    timers->advance(1000ms);
    EXPECT_EQ(follow.phase(), Phase::Following);
    EXPECT_TRUE(follow.takeTarget("a")) << "after resuming the last target counts again";
}

TEST(SceneMenuAutoFollow, RestsWhileThePointerIsOverTheListAndResumesThreeSecondsAfterItLeft)
{
    auto timers = std::make_shared<ManualTimerSource>();
    SceneMenuAutoFollow follow(timers);
    using Phase = SceneMenuAutoFollow::Phase;
    follow.setPointerOver(true);
    EXPECT_EQ(follow.phase(), Phase::Paused);
    // Scrolling with the wheel under the pointer and letting go does not resume under it.
    follow.userScrolled();
    follow.userIdle();
    // Five seconds are more than the resume delay, so a timer started by userIdle() under the
    // pointer would have shown itself by now.
    timers->advance(5000ms);
    EXPECT_EQ(follow.phase(), Phase::Paused);
    follow.setPointerOver(false);
    EXPECT_EQ(follow.phase(), Phase::Resuming);
    timers->advance(2000ms);
    follow.setPointerOver(true); // back before the 3 s are up
    // The delay begun when the pointer left had one second to go. Advancing by three shows that
    // the pointer's return ended it, and leaving again then needs the full three seconds.
    timers->advance(3000ms);
    EXPECT_EQ(follow.phase(), Phase::Paused);
    follow.setPointerOver(false);
    timers->advance(3000ms);
    EXPECT_EQ(follow.phase(), Phase::Following);
}

TEST(SceneMenuItems, TheCurrentTimeCardsPlaceIsTheOneTheListGivesIt)
{
    const std::vector<SessionEvent> events{timelineScene("a", 10s, 4s),
                                           timelineScene("b", 30s, 4s)};
    // The times lie before a, inside a, between the two, inside b and after b, so both functions
    // are compared with and without a card.
    for (const auto at : {0s, 12s, 20s, 31s, 60s}) {
        SCOPED_TRACE(at.count());
        EXPECT_EQ(currentTimeCardIndex(events, timelineT0 + at),
                  sceneMenuItems(events, timelineT0 + at).currentTimeIndex);
    }
    EXPECT_EQ(currentTimeCardIndex({}, timelineT0), std::nullopt);
}

TEST(PlayheadThrottle, PassesTheFirstTimeOfEachFiftyMilliseconds)
{
    // The trace: 100 ms opens a window, and 120 ms arrives 20 ms later and is dropped. At 50 ms
    // the window ends and passes 100 ms on. 150 ms then opens a new window and passes when that
    // one ends.
    auto timers = std::make_shared<ManualTimerSource>();
    std::vector<milliseconds> passed;
    PlayheadThrottle throttle(timers, [&](system_clock::time_point t) {
        passed.push_back(duration_cast<milliseconds>(t - timelineT0));
    });
    throttle.push(timelineT0 + 100ms);
    timers->advance(20ms);
    throttle.push(timelineT0 + 120ms);
    EXPECT_TRUE(passed.empty()) << "nothing passes before the window ends";
    timers->advance(30ms);
    throttle.push(timelineT0 + 150ms);
    timers->advance(50ms);
    EXPECT_EQ(passed, (std::vector<milliseconds>{100ms, 150ms}));
}

} // namespace
} // namespace zavro
