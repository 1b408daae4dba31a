#include "core/log/log_hub.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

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
    return RUN_ALL_TESTS();
}
