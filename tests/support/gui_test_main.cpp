#include "core/log/log_hub.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>

// View tests need a QGuiApplication: QML items, windows and screenshots. They render offscreen.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    zavro::initLogging();
    zavro::LogHub::instance().setConsoleEnabled(qEnvironmentVariableIsSet("ZAVRO_TEST_CONSOLE"));
    return RUN_ALL_TESTS();
}
