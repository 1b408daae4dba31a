/*
 * Spins this thread's events until a condition holds or time runs out.
 */
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace zavro::test {

bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    // Asks `done` before the clock, so a condition that already holds succeeds even with a timeout
    // of 0.
    while (!done()) {
        if (timer.elapsed() > timeout.count()) {
            ADD_FAILURE() << "condition not met within " << timeout.count() << " ms";
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace zavro::test
