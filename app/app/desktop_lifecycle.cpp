#include "app/app/desktop_lifecycle.h"

#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#ifdef ZAVRO_HAS_DBUS
#include <QDBusConnection>
#endif

#include <exception>

namespace zavro {

namespace {

const ZavroLogger &lifecycleLog()
{
    static const ZavroLogger log{"DesktopLifecycle"};
    return log;
}

/// logind's `PrepareForSleep(bool start)` on the system bus. The class stands without QtDBus too:
/// moc reads this file without the source's own definitions, so it must always see the class.
class LogindSleepSource : public QObject, public SystemSleepSource
{
    Q_OBJECT
public:
    LogindSleepSource()
    {
#ifdef ZAVRO_HAS_DBUS
        auto bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) {
            lifecycleLog().info("No system bus: the system's sleep is not followed");
            return;
        }
        if (!bus.connect(QStringLiteral("org.freedesktop.login1"),
                         QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"),
                         QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool))))
            lifecycleLog().info("logind does not answer: the system's sleep is not followed");
#endif
    }
    Stream<bool> sleeping() const override
    {
        return m_sleeping.stream();
    }

private Q_SLOTS:
    void prepareForSleep(bool start)
    {
        m_sleeping.add(start);
    }

private:
    StreamController<bool> m_sleeping;
};

/// A window the user sees as the App: popups and tool tips are parts of another window.
bool countsAsAppWindow(const QWindow &window)
{
    switch (window.type()) {
    case Qt::Window:
    case Qt::Dialog: return true;
    default: return false;
    }
}

bool anyWindowShown()
{
    for (const auto *window : QGuiApplication::topLevelWindows()) {
        if (!countsAsAppWindow(*window) || !window->isVisible())
            continue;
        if (window->windowStates() & Qt::WindowMinimized)
            continue;
        const auto visibility = window->visibility();
        if (visibility != QWindow::Minimized && visibility != QWindow::Hidden)
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<SystemSleepSource> logindSleepSource()
{
    // Without QtDBus the source never announces anything.
    return std::make_unique<LogindSleepSource>();
}

DesktopLifecycle::DesktopLifecycle(Seams seams, QObject *parent)
    : QObject(parent), m_seams(std::move(seams))
{
    if (!m_seams.timers)
        m_seams.timers = qtTimerSource();
    if (!m_seams.quit)
        m_seams.quit = [] { QCoreApplication::quit(); };
    if (m_seams.sleep) {
        m_sleep = m_seams.sleep->sleeping().listen([this](bool sleeping) {
            m_events.add(sleeping ? DesktopLifecycleEvent::Suspending
                                  : DesktopLifecycleEvent::Resuming);
        });
    }
    // The application object sees the windows' show, hide and state events and the quit request
    // before anyone else does.
    if (auto *application = QCoreApplication::instance())
        application->installEventFilter(this);
    m_shown = anyWindowShown();
    m_everShown = m_shown;
}

DesktopLifecycle::~DesktopLifecycle()
{
    *m_alive = false;
    m_sleep.cancel();
    if (auto *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void DesktopLifecycle::addExitStep(ExitStep step)
{
    m_exitSteps.push_back(std::move(step));
}

bool DesktopLifecycle::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        // A window's visibility is updated after its event is delivered: look once the loop
        // turns, and once for a burst of events.
        if (watched->isWindowType() && !m_evaluationQueued) {
            m_evaluationQueued = true;
            QMetaObject::invokeMethod(this, &DesktopLifecycle::evaluateWindows,
                                      Qt::QueuedConnection);
        }
        break;
    case QEvent::Quit:
        if (watched == QCoreApplication::instance() && !m_exitDone && !m_exitSteps.empty()) {
            beginExit();
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void DesktopLifecycle::evaluateWindows()
{
    m_evaluationQueued = false;
    const bool shown = anyWindowShown();
    if (shown == m_shown)
        return;
    m_shown = shown;
    // The first window to show is the start, not a return.
    if (shown && !m_everShown) {
        m_everShown = true;
        return;
    }
    m_everShown = true;
    m_events.add(shown ? DesktopLifecycleEvent::Shown : DesktopLifecycleEvent::Hidden);
}

void DesktopLifecycle::beginExit()
{
    if (m_exiting)
        return;
    m_exiting = true;
    lifecycleLog().info("Application exit requested");
    // A step that hangs (a full disk, a stuck database thread) must not keep the App open.
    auto bound = m_seams.timers->createTimer([this, alive = std::weak_ptr(m_alive)] {
        if (const auto live = alive.lock(); live && *live) {
            lifecycleLog().warning("The exit steps did not finish in time");
            finishExit();
        }
    });
    bound->start(exitBound);
    QCoro::connect(runExitSteps(), this,
                   [this, bound = std::shared_ptr<OneShotTimer>(std::move(bound))] {
                       bound->stop();
                       finishExit();
                   });
}

QCoro::Task<> DesktopLifecycle::runExitSteps()
{
    // Every step starts at once; then each is awaited.
    std::vector<QCoro::Task<>> running;
    for (const auto &step : m_exitSteps)
        running.push_back(step());
    for (auto &task : running) {
        try {
            co_await std::move(task);
        } catch (const std::exception &e) {
            lifecycleLog().warning("An exit step failed", ErrorInfo(e));
        }
    }
}

void DesktopLifecycle::finishExit()
{
    if (m_exitDone)
        return;
    m_exitDone = true;
    m_seams.quit();
}

} // namespace zavro

#include "desktop_lifecycle.moc"
#include "moc_desktop_lifecycle.cpp"
