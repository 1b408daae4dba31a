/*
 * Decides when the splash overlay may go, by joining two independent conditions: the App is ready,
 * and the first frame was built. Discovery, the application state and two timers lead to
 * becomeReady(), while the window leads to firstFrameBuilt(); whichever side finishes second emits
 * changed(). The view then fades the overlay and calls overlayFadedOut(), which starts the entry
 * messages.
 */
#include "app/app/splash_gate.h"

#include <QQuickWindow>
#include <QTimer>

#include <variant>

namespace zavro {

SplashGate::SplashGate(Inputs inputs, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs))
{
    if (!m_inputs.timers)
        m_inputs.timers = qtTimerSource();
    m_settleTimer = m_inputs.timers->createTimer([this] {
        if (!m_discoverySettled)
            settleDiscovery();
    });
    m_limitTimer = m_inputs.timers->createTimer([this] {
        if (m_appReady)
            return;
        // This path skips the running check and marks discovery as settled, so later statuses are
        // ignored. With discovery silent, it settles at 3000 ms; an App running at 4000 ms is
        // ready then, and one that never runs is uncovered at 10000 ms.
        m_log.warning("App not ready after " + std::to_string(coverLimit.count()) +
                      " ms — the splash gives way");
        m_discoverySettled = true;
        m_settleTimer->stop();
        becomeReady();
    });
    m_settleTimer->start(settleTimeout);
    m_limitTimer->start(coverLimit);
    // The discovery stream replays its status at once; the timers must exist by then.
    m_discovery = m_inputs.discovery.listen([this](const BoxDiscoveryStatus &status) {
        if (m_discoverySettled || std::holds_alternative<BoxDiscoveryUnknown>(status))
            return;
        m_settleTimer->stop();
        settleDiscovery();
    });
    // The value is only a trigger: updateAppReady() asks isAppRunning again, and does nothing
    // until discovery has settled.
    m_appStates = m_inputs.appRunning.listen([this](bool running) {
        if (running)
            updateAppReady();
    });
}

SplashGate::~SplashGate()
{
    dispose();
}

void SplashGate::watchFirstFrame(QObject *window)
{
    if (auto *quickWindow = qobject_cast<QQuickWindow *>(window)) {
        connect(quickWindow, &QQuickWindow::frameSwapped, this, &SplashGate::firstFrameBuilt,
                Qt::SingleShotConnection);
        return;
    }
    QTimer::singleShot(0, this, &SplashGate::firstFrameBuilt);
}

void SplashGate::firstFrameBuilt()
{
    if (m_firstFrameReleased)
        return;
    // The held-back frame is released even after dispose(); only the overlay's state stays
    // untouched then.
    m_firstFrameReleased = true;
    if (m_inputs.releaseFirstFrame)
        m_inputs.releaseFirstFrame();
    m_log.info("First frame built — launch view handed over to the splash overlay");
    if (m_disposed || m_entryDone)
        return;
    m_entryDone = true;
    if (m_appReady)
        Q_EMIT changed();
}

void SplashGate::overlayFadedOut()
{
    // A report that arrives while the overlay is still due is ignored, so the entry messages
    // cannot start early.
    if (m_overlayGone || overlayVisible())
        return;
    m_overlayGone = true;
    Q_EMIT changed();
    m_tasks.start(presentEntryMessages());
}

// The destructor runs this again after an explicit call, so each step must bear repeating.
void SplashGate::dispose()
{
    m_disposed = true;
    if (m_settleTimer)
        m_settleTimer->stop();
    if (m_limitTimer)
        m_limitTimer->stop();
    m_discovery.cancel();
    m_appStates.cancel();
    m_tasks.close();
}

void SplashGate::settleDiscovery()
{
    m_discoverySettled = true;
    updateAppReady();
}

void SplashGate::updateAppReady()
{
    if (m_appReady || !m_discoverySettled || m_disposed)
        return;
    // Without an isAppRunning function only the cover limit can make the App ready.
    if (!m_inputs.isAppRunning || !m_inputs.isAppRunning())
        return;
    m_log.info("App ready — splash dismisses once the animation completes");
    becomeReady();
}

void SplashGate::becomeReady()
{
    m_appReady = true;
    m_limitTimer->stop();
    if (m_entryDone)
        Q_EMIT changed();
}

QCoro::Task<> SplashGate::presentEntryMessages()
{
    if (m_inputs.presentEntryMessages)
        co_await m_inputs.presentEntryMessages();
}

} // namespace zavro

#include "moc_splash_gate.cpp"
