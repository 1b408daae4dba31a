#include "domain/features/downloads/download_backpressure.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono;

namespace {

struct ManualClock
{
    steady_clock::time_point now{seconds{1000}};
    DownloadClock fn()
    {
        return [this] { return now; };
    }
};

} // namespace

TEST(DownloadBackpressure, RetryAfterIsCappedAndAPauseIsNeverShortened)
{
    struct Case
    {
        const char *name;
        milliseconds retryAfter;
        milliseconds low;
        milliseconds high;
    };
    const Case cases[] = {
        {"capped at ten minutes", seconds{900}, seconds{600}, seconds{600} + milliseconds{999}},
        {"zero pauses under a second", milliseconds{0}, milliseconds{0}, milliseconds{999}},
        {"negative counts as zero", milliseconds{-5000}, milliseconds{0}, milliseconds{999}},
    };
    for (const auto &c : cases) {
        ManualClock clock;
        DownloadBackpressure pressure(clock.fn(), 11);
        EXPECT_EQ(pressure.onThrottled(c.retryAfter), BackpressureChange::EpisodeStarted) << c.name;
        EXPECT_GE(pressure.remainingPause(), c.low) << c.name;
        EXPECT_LE(pressure.remainingPause(), c.high) << c.name;
    }

    ManualClock clock;
    DownloadBackpressure pressure(clock.fn(), 3);
    pressure.onThrottled(seconds{10});
    const auto until = *pressure.pausedUntil();
    EXPECT_EQ(pressure.onThrottled(seconds{2}), BackpressureChange::Absorbed);
    EXPECT_EQ(pressure.onThrottled(std::nullopt), BackpressureChange::Absorbed);
    EXPECT_EQ(*pressure.pausedUntil(), until);
    EXPECT_EQ(pressure.onThrottled(seconds{30}), BackpressureChange::Absorbed);
    EXPECT_GT(*pressure.pausedUntil(), until);
    EXPECT_EQ(pressure.workerLimit(), 1);
    clock.now += seconds{31};
    EXPECT_EQ(pressure.pausedUntil(), std::nullopt);
    EXPECT_EQ(pressure.remainingPause(), microseconds{0});
}

TEST(DownloadBackpressure, EscalatesAfterEachPauseAndRecoversByRunsOfSuccesses)
{
    ManualClock clock;
    DownloadBackpressure pressure(clock.fn(), 5);
    EXPECT_EQ(pressure.onSuccess(), BackpressureRecovery::None); // outside an episode, not counted
    const struct
    {
        BackpressureChange change;
        milliseconds low, high;
    } steps[] = {
        {BackpressureChange::EpisodeStarted, seconds{1}, seconds{2}},
        {BackpressureChange::Escalated, seconds{2}, seconds{4}},
        {BackpressureChange::Escalated, seconds{4}, seconds{8}},
    };
    for (const auto &step : steps) {
        EXPECT_EQ(pressure.onThrottled(std::nullopt), step.change);
        EXPECT_EQ(pressure.workerLimit(), 1);
        EXPECT_GE(pressure.remainingPause(), step.low);
        EXPECT_LE(pressure.remainingPause(), step.high);
        clock.now += pressure.remainingPause();
    }
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(pressure.onSuccess(), BackpressureRecovery::None);
    EXPECT_EQ(pressure.onThrottled(std::nullopt), BackpressureChange::Escalated);
    clock.now += pressure.remainingPause();
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(pressure.onSuccess(), BackpressureRecovery::None);
    EXPECT_EQ(pressure.onSuccess(), BackpressureRecovery::Grew);
    EXPECT_EQ(pressure.workerLimit(), 2);
    for (int i = 0; i < 19; ++i)
        pressure.onSuccess();
    EXPECT_EQ(pressure.onSuccess(), BackpressureRecovery::EpisodeEnded);
    EXPECT_EQ(pressure.workerLimit(), 3);
    // A new episode starts from the first back-off step again.
    EXPECT_EQ(pressure.onThrottled(std::nullopt), BackpressureChange::EpisodeStarted);
    EXPECT_LE(pressure.remainingPause(), seconds{2});
}

TEST(SourceOutageBackoff, AbsorbsWhilePausedAndOnlyALaterAnswerClosesTheOutage)
{
    ManualClock clock;
    SourceOutageBackoff outage(clock.fn(), 9);
    EXPECT_EQ(outage.onAnswer(std::nullopt), std::nullopt);
    const auto before = clock.now;
    clock.now += seconds{1};
    EXPECT_EQ(outage.onOutage(), SourceOutageChange::Started);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(outage.onOutage(), SourceOutageChange::Absorbed);
    EXPECT_EQ(outage.outageAnswers(), 4);
    EXPECT_TRUE(outage.isPaused());
    clock.now += outage.remainingPause();
    EXPECT_FALSE(outage.isPaused());
    EXPECT_TRUE(outage.outageStartedAt()); // still open until the source answers
    EXPECT_EQ(outage.onOutage(), SourceOutageChange::Escalated);
    EXPECT_GE(outage.remainingPause(), seconds{2});

    EXPECT_EQ(outage.onAnswer(before), std::nullopt);
    EXPECT_TRUE(outage.outageStartedAt());
    clock.now += seconds{5};
    const auto lasted = outage.onAnswer(clock.now);
    ASSERT_TRUE(lasted);
    EXPECT_EQ(*lasted, clock.now - (before + seconds{1}));
    EXPECT_FALSE(outage.outageStartedAt());
    EXPECT_EQ(outage.outageAnswers(), 0);
    EXPECT_FALSE(outage.isPaused());
    EXPECT_EQ(outage.onOutage(), SourceOutageChange::Started);
    EXPECT_LE(outage.remainingPause(), seconds{2});
}
