#include "app/app/splash_gate.h"

#include "core/async/timer_source.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// The gate's inputs, driven by hand: the box discovery status and the application state.
struct GateInputs
{
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    BehaviorSubject<BoxDiscoveryStatus> discovery{BoxDiscoveryUnknown{}};
    StreamController<bool> appStates;
    bool running = false;
    int releasedFrames = 0;
    int entryMessages = 0;

    SplashGate::Inputs inputs()
    {
        SplashGate::Inputs in;
        in.discovery = discovery.stream();
        in.isAppRunning = [this] { return running; };
        in.appRunning = appStates.stream();
        in.releaseFirstFrame = [this] { ++releasedFrames; };
        in.presentEntryMessages = [this]() -> QCoro::Task<> { return countEntry(this); };
        in.timers = timers;
        return in;
    }
    void setRunning(bool value)
    {
        running = value;
        appStates.add(value);
    }
    static QCoro::Task<> countEntry(GateInputs *self)
    {
        ++self->entryMessages;
        co_return;
    }
};

} // namespace

TEST(SplashGate, BecomesReadyOnceDiscoverySettledAndTheAppRuns)
{
    struct Case
    {
        const char *name;
        std::optional<std::chrono::milliseconds> boxFoundAt;
        std::optional<std::chrono::milliseconds> runningAt;
        std::chrono::milliseconds readyAt;
    };
    const Case cases[] = {
        {"box after running", 1000ms, 500ms, 1000ms},
        {"no box: the settle timer decides", std::nullopt, 500ms, 3000ms},
        {"running late: the state listener decides", std::nullopt, 5000ms, 5000ms},
        {"running before the box", 2500ms, 2000ms, 2500ms},
        {"never running: the cover limit gives way", 1000ms, std::nullopt, SplashGate::coverLimit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GateInputs in;
        SplashGate gate(in.inputs());
        gate.firstFrameBuilt();
        std::optional<std::chrono::milliseconds> readyAt;
        for (auto t = 0ms; t <= 12000ms && !readyAt; t += 250ms) {
            if (t > 0ms)
                in.timers->advance(250ms);
            if (c.boxFoundAt == t)
                in.discovery.add(BoxDiscoveryConnected{"http://10.0.0.2", "rec-1"});
            if (c.runningAt == t)
                in.setRunning(true);
            if (!gate.overlayVisible())
                readyAt = t;
        }
        EXPECT_EQ(readyAt, c.readyAt);
        EXPECT_TRUE(gate.isAppReady());
    }
}

TEST(SplashGate, UnknownAndLaterStatusesDoNotSettleOrUnsettleDiscovery)
{
    GateInputs in;
    SplashGate gate(in.inputs());
    in.discovery.add(BoxDiscoveryUnknown{});
    in.timers->advance(2000ms);
    EXPECT_FALSE(gate.isDiscoverySettled());

    in.discovery.add(BoxDiscoveryNotFound{});
    in.discovery.add(BoxDiscoveryUnknown{});
    EXPECT_TRUE(gate.isDiscoverySettled());
}

TEST(SplashGate, StaysUntilTheFirstFrameWasBuiltAndOffersTheReleaseNotesOnceAfterTheFade)
{
    GateInputs in;
    SplashGate gate(in.inputs());
    in.discovery.add(BoxDiscoveryNotFound{});
    in.setRunning(true);
    EXPECT_TRUE(gate.isAppReady());
    EXPECT_TRUE(gate.overlayVisible()); // no frame yet

    gate.overlayFadedOut(); // a fade that was never started does not count
    EXPECT_FALSE(gate.overlayGone());

    gate.firstFrameBuilt();
    gate.firstFrameBuilt();
    EXPECT_EQ(in.releasedFrames, 1);
    EXPECT_FALSE(gate.overlayVisible());

    gate.overlayFadedOut();
    gate.overlayFadedOut();
    in.setRunning(true); // signing in later changes nothing
    EXPECT_TRUE(gate.overlayGone());
    EXPECT_EQ(in.entryMessages, 1);
}
