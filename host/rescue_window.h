#pragma once

#include "core/result/result.h"

#include <QPointer>
#include <QString>

#include <string>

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
    /// `language` is "de" or "en".
    RescueWindow(QQmlApplicationEngine &engine, StartupFailureCubit &cubit, std::string language);

    /// Loads the window; a failure when it did not load.
    Result<void> open();
    QQuickWindow *window() const;

private:
    QQmlApplicationEngine &m_engine;
    QObject &m_cubit;
    QString m_source;
    std::string m_language;
    QPointer<QQuickWindow> m_window;
};

} // namespace zavro
