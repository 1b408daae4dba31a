#include "host/termination_signals.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

using namespace zavro;
using zavro::test::runUntil;
using namespace std::chrono_literals;

// Each signal that asks the process to end reaches the main thread as one call, a second
// instance installs nothing while one is there, and the default handler is back once it goes.
TEST(TerminationSignals, EachEndingSignalBecomesOneCallOnTheMainThreadUntilTheObjectGoes)
{
    for (const int ending : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(ending);
        int calls = 0;
        std::thread::id calledOn;
        {
            TerminationSignals signals([&] {
                ++calls;
                calledOn = std::this_thread::get_id();
            });
            ASSERT_TRUE(signals.installed());
            TerminationSignals second([] {});
            EXPECT_FALSE(second.installed());
            ASSERT_EQ(::raise(ending), 0);
            ASSERT_TRUE(runUntil([&] { return calls == 1; }, 5s));
            EXPECT_EQ(calledOn, std::this_thread::get_id());
        }
        struct sigaction now
        {
        };
        ASSERT_EQ(::sigaction(ending, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}
