#pragma once

#include "core/result/result.h"

#include <QPointer>

class QQmlApplicationEngine;
class QQuickWindow;

namespace zavro {

class SplashRescueCubit;

/// The host's window of the rescue screen. Main thread only; the engine and the cubit outlive it.
class RescueWindow
{
public:
    RescueWindow(QQmlApplicationEngine &engine, SplashRescueCubit &cubit);

    /// Loads the window; a failure when it did not load.
    Result<void> open();
    QQuickWindow *window() const;

private:
    QQmlApplicationEngine &m_engine;
    SplashRescueCubit &m_cubit;
    QPointer<QQuickWindow> m_window;
};

} // namespace zavro
