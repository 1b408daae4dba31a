#pragma once

#include "app/shared/channels/method_channel.h"
#include "core/result/result.h"

#include <QColor>
#include <QPointer>

#include <functional>

class QQmlApplicationEngine;
class QQuickWindow;

namespace zavro {

/// The answer to one call on the window channel "zavro/window". "setTitleBarColor" with a map
/// holding an integer "color" (ARGB32; bits above 31 ignored) hands the sRGB colour to
/// `setColor`; a call without a usable colour is answered "bad_args" and changes nothing.
MethodReply handleWindowChannelCall(const MethodCall &call,
                                    const std::function<void(const QColor &)> &setColor);

/// The host's main window: loads the window that shows the App and answers the window channel.
/// Main thread only; the engine and the channel registry outlive it.
class MainWindow
{
public:
    MainWindow(QQmlApplicationEngine &engine, MethodChannelRegistry &channels);
    ~MainWindow();
    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    /// Loads the window and installs the channel handler; a failure when it did not load.
    Result<void> open();
    QQuickWindow *window() const;

private:
    QQmlApplicationEngine &m_engine;
    MethodChannel &m_windowChannel;
    QPointer<QQuickWindow> m_window;
};

} // namespace zavro
