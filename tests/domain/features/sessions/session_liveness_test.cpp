/*
 * Pins down when a session counts as live, how a stream reports changes of that answer, and which
 * default duration applies to a sport or mode. Status is a pure calculation over a table of
 * instants. The stream tests use a clock whose time and manual timers can be moved together or
 * apart, which separates the passing of time from the tick that notices it.
 */
#include "domain/features/sessions/session_liveness.h"

#include "core/time/iso_time.h"
#include "domain/models/session/session_duration_defaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

std::chrono::system_clock::time_point livenessAt(const char *text)
{
    // The parse result is dereferenced unchecked, so the text must be a valid ISO time.
    return parseIsoTime(text)->time;
}

/// A wall clock that tests move together with the manual timers.
struct TestClock
{
    // Shared with the function clock() returns, so a stream sees later changes. Tests may also set
    // it directly, which moves the time without firing a timer.
    std::shared_ptr<std::chrono::system_clock::time_point> now;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();

    explicit TestClock(const char *start)
        : now(std::make_shared<std::chrono::system_clock::time_point>(livenessAt(start)))
    {}
    WallClock clock() const
    {
        return [now = now] { return *now; };
    }
    void advance(std::chrono::milliseconds by)
    {
        *now += by;
        // The time moves first, so ticks fired here read the new time. With a long step they all
        // see its end.
        timers->advance(by);
    }
};

} // namespace

TEST(SessionLiveness, StatusFollowsTheWindowAroundTheScheduledStart)
{
    struct Case
    {
        const char *now;
        bool archived;
        SessionStatus expected;
    };
    // For a 90-minute session starting at 15:00 the live window runs from 14:00 to 19:30, both
    // ends included; one millisecond outside gives Planned or Finished. The archived flag outranks
    // the time, even for an instant years before the start.
    const Case cases[] = {
        {"2026-03-01T13:59:59.999Z", false, SessionStatus::Planned},
        {"2026-03-01T14:00:00.000Z", false, SessionStatus::Live},
        {"2026-03-01T15:00:00.000Z", false, SessionStatus::Live},
        {"2026-03-01T19:30:00.000Z", false, SessionStatus::Live},
        {"2026-03-01T19:30:00.001Z", false, SessionStatus::Finished},
        {"2026-03-01T16:30:00+02:00", false, SessionStatus::Live}, // 14:30 UTC
        {"2026-03-01T15:00:00.000Z", true, SessionStatus::Archived},
        {"2020-01-01T00:00:00.000Z", true, SessionStatus::Archived},
    };
    const auto start = livenessAt("2026-03-01T15:00:00Z");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(computeStatus(90, c.archived, livenessAt(c.now), start), c.expected);
    }
}

TEST(SessionLiveness, StreamGivesTheAnswerOfItsCreationFirstAndCorrectsItAtTheFirstTick)
{
    // One second before the window opens, so the answer at creation is false.
    TestClock clock("2026-03-01T13:59:59.000Z");
    const auto stream = sessionLiveStream(90, false, livenessAt("2026-03-01T15:00:00Z"),
                                          clock.clock(), clock.timers);
    // Listened to long after creation: the remembered "not live" comes first.
    *clock.now = livenessAt("2026-03-01T14:30:00Z");
    std::vector<bool> seen;
    auto subscription = stream.listen([&](bool live) { seen.push_back(live); });
    EXPECT_EQ(seen, (std::vector<bool>{false}));
    // The tick is due one second after listening began. At 999 ms the remembered answer still
    // stands although the clock already reads 14:30; the next millisecond corrects it.
    clock.advance(999ms);
    EXPECT_EQ(seen, (std::vector<bool>{false}));
    clock.advance(1ms);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    // Unchanged answers are not repeated.
    clock.advance(5s);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    *clock.now = livenessAt("2026-03-01T19:30:00.500Z");
    // The clock was set half a second past the end of the window, and the next tick turns the
    // answer to false.
    clock.advance(1s);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST(SessionLiveness, CancellingStopsTheTimer)
{
    TestClock clock("2026-03-01T12:00:00Z");
    const auto stream = sessionLiveStream(90, false, livenessAt("2026-03-01T15:00:00Z"),
                                          clock.clock(), clock.timers);
    EXPECT_EQ(clock.timers->activeTimers(), 0u); // nothing runs before the listener comes
    std::vector<bool> seen;
    auto subscription = stream.listen([&](bool live) { seen.push_back(live); });
    EXPECT_EQ(clock.timers->activeTimers(), 1u);
    subscription.cancel();
    EXPECT_EQ(clock.timers->activeTimers(), 0u);
    // This takes the clock from 12:00 to 15:00, inside the window, so a surviving timer would have
    // added true.
    clock.advance(3h);
    EXPECT_EQ(seen, (std::vector<bool>{false}));
}

TEST(SessionLiveness, AnArchivedSessionIsNeverLive)
{
    // Exactly the scheduled start, when the session would be live if it were not archived.
    TestClock clock("2026-03-01T15:00:00Z");
    const auto stream = sessionLiveStream(90, true, livenessAt("2026-03-01T15:00:00Z"),
                                          clock.clock(), clock.timers);
    std::vector<bool> seen;
    auto subscription = stream.listen([&](bool live) { seen.push_back(live); });
    clock.advance(10s);
    EXPECT_EQ(seen, (std::vector<bool>{false}));
}

TEST(SessionDurationDefaults, ModeSlugFirstThenSportThenNinety)
{
    struct Case
    {
        std::optional<std::string> sport;
        std::optional<std::string> mode;
        std::int64_t minutes;
    };
    // Case and surrounding blanks are ignored: "  SOCCER_CUP " gives 120. A known mode beats the
    // sport, so soccer with basketball_standard gives 40. An unknown or blank mode falls back to
    // the sport, and 90 remains when neither is known.
    const Case cases[] = {
        {std::nullopt, "  SOCCER_CUP ", 120},
        {"basketball", "unknown_mode", 40},
        {"curling", "unknown_mode", 90},
        {" Baseball", std::nullopt, 180},
        {"ice_hockey", "   ", 60},
        {"soccer", "basketball_standard", 40},
        {std::nullopt, std::nullopt, 90},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sport.value_or("-") + "/" + c.mode.value_or("-"));
        EXPECT_EQ(SessionDurationDefaults::expectedDurationMinutes(c.sport, c.mode), c.minutes);
    }
}
