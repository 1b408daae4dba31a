#pragma once

#include "tests/app/di/registered_app_test.h"

#include "app/app/app.h"
#include "app/shared/channels/method_channel.h"
#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"
#include "tests/support/quick_items.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <memory>

namespace zavro::test {

/// The App as the program starts it over its real registration: the App run on the registered
/// services and its root view in a window, and the program's end: the window's content, the
/// window, then the App.
class StartedAppTest : public RegisteredAppTest
{
protected:
    void TearDown() override { closeApp(); }

    /// Runs the App with `timers` and shows its root view in an exposed window `name` of that
    /// size.
    void startApp(const QString &name, int width, int height,
                  std::shared_ptr<TimerSource> timers = qtTimerSource())
    {
        m_engine->addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        m_app = App::run(*m_engine, m_locator,
                         AppHostHooks{&m_channels, {}, {}, std::move(timers), {}});
        ASSERT_TRUE(m_app);
        m_window = createAppRootWindow(*m_engine, name, width, height);
        ASSERT_TRUE(m_window);
    }

    /// Closes the window, its content first, and lets the App go; the services stay.
    void closeApp()
    {
        closeTestWindow(m_window);
        if (m_app)
            m_app->dispose();
        m_app = nullptr;
        QTest::qWait(100);
    }

    MethodChannelRegistry m_channels;
    // The App's services may hold the channels: the locator goes first.
    ServiceLocator m_locator;
    std::unique_ptr<QQmlEngine> m_engine = std::make_unique<QQmlEngine>();
    App *m_app = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace zavro::test
