#include "core/log/log_hub.h"
#include "tests/support/qml_error_guard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>

// View tests need a QGuiApplication: QML items, windows and screenshots. They render offscreen.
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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    zavro::initLogging();
    zavro::LogHub::instance().setConsoleEnabled(qEnvironmentVariableIsSet("ZAVRO_TEST_CONSOLE"));
    zavro::test::installQmlErrorGuard();
    const int result = RUN_ALL_TESTS();
    // What the last test's teardown handed to deleteLater (a socket whose own signal may have
    // been running) is deleted only by an event loop; none runs after the tests, so it is
    // deleted here, or LeakSanitizer charges it to the last test.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (zavro::test::qmlErrorsOutsideTests() && result == 0)
        return 1;
    return result;
}
