/*
 * Drives the desktop lifecycle with real Qt quit events and window changes, while system sleep and
 * the exit bound come from fakes. Each test builds a LifecycleUnderTest, which counts the quit
 * callbacks and records the events in order of arrival. The bound passes only when a test advances
 * the manual timers.
 */
#include "app/app/desktop_lifecycle.h"

#include "core/async/timer_source.h"
#include "tests/fakes/fake_system_sleep_source.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <vector>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

QCoro::Task<> endsAfter(std::chrono::milliseconds wait)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await timer;
}

// Ends only when the test fires `never` (started with an interval no test reaches). Awaiting a
// signal that carries Qt's private-signal tag trips the undefined-behaviour sanitizer, so a
// timer stands for the step that hangs.
QCoro::Task<> neverEnds(std::shared_ptr<QTimer> never)
{
    // The pointer is taken by value, so the suspended coroutine itself keeps the timer alive.
    co_await *never;
}

void requestQuit()
{
    QEvent quit(QEvent::Quit);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
}

struct LifecycleUnderTest
{
    std::shared_ptr<FakeSystemSleepSource> sleep = std::make_shared<FakeSystemSleepSource>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    int quits = 0;
    // Built after the fakes and the counter it uses. Its callback captures this, so an instance
    // must stay where it was created.
    DesktopLifecycle lifecycle{{sleep, timers, [this] { ++quits; }}};
    std::vector<DesktopLifecycleEvent> events;
    Subscription listening =
        lifecycle.events().listen([this](DesktopLifecycleEvent e) { events.push_back(e); });
};

} // namespace

TEST(DesktopLifecycle, TheQuitWaitsForItsStepsButNoLongerThanTheBound)
{
    LifecycleUnderTest t;
    int finished = 0;
    t.lifecycle.addExitStep([&]() -> QCoro::Task<> {
        co_await endsAfter(20ms);
        ++finished;
    });
    requestQuit();
    requestQuit(); // a second request while the steps run is the same exit
    // The step needs 20 ms of a running event loop, so nothing can have quit yet.
    EXPECT_EQ(t.quits, 0);
    ASSERT_TRUE(runUntil([&] { return t.quits == 1; }));
    EXPECT_EQ(finished, 1);

    LifecycleUnderTest hanging;
    auto never = std::make_shared<QTimer>();
    never->setSingleShot(true);
    never->start(24h);
    hanging.lifecycle.addExitStep([never] { return neverEnds(never); });
    requestQuit();
    QCoreApplication::processEvents();
    EXPECT_EQ(hanging.quits, 0);
    // One millisecond short of the bound must not quit; the next one reaches it exactly.
    hanging.timers->advance(DesktopLifecycle::exitBound - 1ms);
    EXPECT_EQ(hanging.quits, 0);
    hanging.timers->advance(1ms);
    EXPECT_EQ(hanging.quits, 1) << "a step that hangs does not keep the App open";
    // The suspended step's frame is freed once it ends.
    never->start(0ms);
    ASSERT_TRUE(runUntil([&] { return !never->isActive(); }));
    QCoreApplication::processEvents();
}

TEST(DesktopLifecycle, MapsTheWindowsAndTheSystemSleep)
{
    LifecycleUnderTest t;
    QWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(runUntil([&] { return t.lifecycle.windowShown(); }));
    EXPECT_TRUE(t.events.empty()) << "the first window to show is no resume";
    window.showMinimized();
    // Each window change is awaited before the next, so that every change yields its own event.
    ASSERT_TRUE(runUntil([&] { return t.events.size() == 1; }));
    window.showNormal();
    ASSERT_TRUE(runUntil([&] { return t.events.size() == 2; }));
    window.hide();
    ASSERT_TRUE(runUntil([&] { return t.events.size() == 3; }));
    t.sleep->goToSleep();
    t.sleep->wakeUp();
    // Compared without a wait, so both sleep events have to arrive during the fake's calls.
    EXPECT_EQ(t.events,
              (std::vector{DesktopLifecycleEvent::Hidden, DesktopLifecycleEvent::Shown,
                           DesktopLifecycleEvent::Hidden, DesktopLifecycleEvent::Suspending,
                           DesktopLifecycleEvent::Resuming}));
}
