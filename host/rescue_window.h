#pragma once

#include "core/result/result.h"

#include <QPointer>
#include <QString>

class QObject;
class QQmlApplicationEngine;
class QQuickWindow;

namespace zavro {

class SplashRescueCubit;
class StartupFailureCubit;

/// The host's window for a start that did not reach the App: the rescue screen when the disk is
/// full, the failure window when start-up failed. Main thread only; the engine and the cubit
/// outlive it.
class RescueWindow
{
public:
    RescueWindow(QQmlApplicationEngine &engine, SplashRescueCubit &cubit);
    RescueWindow(QQmlApplicationEngine &engine, StartupFailureCubit &cubit);

    /// Loads the window; a failure when it did not load.
    Result<void> open();
    QQuickWindow *window() const;

private:
    QQmlApplicationEngine &m_engine;
    QObject &m_cubit;
    QString m_source;
    QPointer<QQuickWindow> m_window;
};

} // namespace zavro
