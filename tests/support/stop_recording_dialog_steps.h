#pragma once

#include "tests/support/quick_items.h"

#include <QQuickWindow>
#include <QString>

#include <functional>

namespace zavro::test {

/// A recording's stop as a user takes it: the stop button, then the confirmation's answer. The
/// media panel and the box page's recording cards ask the same way under their own keys.
struct StopRecordingDialogSteps
{
    QString stopButton;
    QString cancelButton;
    QString confirmButton;

    /// Taps stop and waits until the confirmation offers both answers; `screenshot` names a
    /// picture of it when given.
    void open(QQuickWindow &window, const QString &screenshot = {}) const
    {
        ASSERT_NO_FATAL_FAILURE(tapWhenShown(window, stopButton));
        ASSERT_TRUE(runUntil([&] {
            return isShown(window, cancelButton) && isShown(window, confirmButton);
        })) << confirmButton.toStdString();
        if (!screenshot.isEmpty()) {
            // The dialog fades in: a picture taken at once shows it half drawn.
            QTest::qWait(250);
            EXPECT_TRUE(saveScreenshot(window, screenshot)) << screenshot.toStdString();
        }
    }
    /// Answers the open confirmation; a confirmed stop waits until `reached` says the stop
    /// arrived where it goes.
    void answer(QQuickWindow &window, bool confirm, const std::function<bool()> &reached = {}) const
    {
        ASSERT_NO_FATAL_FAILURE(tapWhenShown(window, confirm ? confirmButton : cancelButton));
        if (confirm && reached) {
            ASSERT_TRUE(runUntil(reached)) << "the confirmed stop never arrived";
        }
    }
    /// Both steps: stop, then confirm.
    void stop(QQuickWindow &window, const std::function<bool()> &reached,
              const QString &screenshot = {}) const
    {
        ASSERT_NO_FATAL_FAILURE(open(window, screenshot));
        ASSERT_NO_FATAL_FAILURE(answer(window, true, reached));
    }
};

} // namespace zavro::test
