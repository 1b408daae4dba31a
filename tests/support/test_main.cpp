#include "core/log/log_hub.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

// GLib keeps a 16 KB block from the first GStreamer start for the life of the process, which
// LeakSanitizer reports at exit; nothing of ours is allocated through g_malloc.
// libmpv now and then leaves one empty block of its own allocator (80 bytes) unfreed at exit after
// a player was torn down, more often the busier the machine. A player of ours that is not torn
// down is still reported: its objects are allocated by our code, not inside libmpv.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:g_malloc\n"
           "leak:libmpv.so\n";
}

int main(int argc, char **argv)
{
    // Tests never need a display; view tests render offscreen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    zavro::initLogging();
    // Test output stays readable; tests that assert on the console turn it back on.
    zavro::LogHub::instance().setConsoleEnabled(qEnvironmentVariableIsSet("ZAVRO_TEST_CONSOLE"));
    const int result = RUN_ALL_TESTS();
    // What the last test handed to deleteLater is deleted only by an event loop; none runs
    // after the tests, so it is deleted here instead of being reported as a leak.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
