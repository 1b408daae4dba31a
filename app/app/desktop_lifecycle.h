#pragma once

#include "core/stream/stream.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace zavro {

class TimerSource;

/// What happens to the App on a desktop: every window of it is hidden or minimised (`Hidden`),
/// one is shown again (`Shown`), the system goes to sleep (`Suspending`) or wakes up
/// (`Resuming`).
enum class DesktopLifecycleEvent { Hidden, Shown, Suspending, Resuming };

/// Tells when the system goes to sleep and wakes up again: logind's `PrepareForSleep` on Linux, a
/// fake in tests. Main thread.
class SystemSleepSource
{
public:
    virtual ~SystemSleepSource() = default;
    /// True before the system sleeps, false once it woke up.
    virtual Stream<bool> sleeping() const = 0;
};

/// The system's sleep as logind announces it over the system D-Bus; silent where there is no
/// system bus or no logind (nothing else tells a desktop App about sleep).
std::unique_ptr<SystemSleepSource> logindSleepSource();

/// The desktop's own lifecycle signals, mapped for the App. Desktops never report the
/// application as hidden or suspended, so this follows the windows themselves (shown, hidden,
/// minimised), the system's sleep, and the request to quit: a quit is held back until the exit
/// steps are done, at most `exitBound`, so that what must reach the disk gets there. Main thread
/// only; owned by the App.
class DesktopLifecycle : public QObject
{
    Q_OBJECT
public:
    using ExitStep = std::function<QCoro::Task<>()>;
    static constexpr auto exitBound = std::chrono::seconds{3};

    struct Seams
    {
        std::shared_ptr<SystemSleepSource> sleep;
        /// The bound of the exit; the Qt event loop's timers unless a test hands in others.
        std::shared_ptr<TimerSource> timers;
        /// Lets the held-back quit go; `QCoreApplication::quit` unless a test hands in another.
        std::function<void()> quit;
    };

    explicit DesktopLifecycle(Seams seams, QObject *parent = nullptr);
    ~DesktopLifecycle() override;

    Stream<DesktopLifecycleEvent> events() const { return m_events.stream(); }
    /// Runs when the user asks to quit, before the application goes; the steps run at once and
    /// the quit waits for all of them, at most `exitBound`.
    void addExitStep(ExitStep step);
    /// Whether a window of the App is shown and not minimised; false before the first one shows.
    bool windowShown() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void evaluateWindows();
    void beginExit();
    QCoro::Task<> runExitSteps();
    void finishExit();

    Seams m_seams;
    StreamController<DesktopLifecycleEvent> m_events;
    Subscription m_sleep;
    std::vector<ExitStep> m_exitSteps;
    bool m_shown = false;
    bool m_everShown = false;
    bool m_evaluationQueued = false;
    bool m_exiting = false;
    bool m_exitDone = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
