#pragma once

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "domain/features/box/box_discovery_status.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <functional>
#include <memory>

namespace zavro {

/// Keeps a plain overlay over the application from its first frame until the App is ready: box
/// discovery has settled (a conclusive status, or `settleTimeout`) and the application state is
/// running. Then the view fades the overlay out and reports back, and the release notes get their
/// chance. The overlay never comes back. Main thread only; owned by the App.
class SplashGate : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SplashGateState)
    QML_UNCREATABLE("the App makes its splash gate")
    Q_PROPERTY(bool overlayVisible READ overlayVisible NOTIFY changed)
    Q_PROPERTY(bool overlayGone READ overlayGone NOTIFY changed)
public:
    /// How long discovery may stay inconclusive before the gate stops waiting for it.
    static constexpr std::chrono::milliseconds settleTimeout{3000};
    /// The longest the overlay covers the App: a state that never becomes running (a list of
    /// teams that never arrives, an error) must not leave the user in front of a blank panel.
    static constexpr std::chrono::milliseconds coverLimit{10000};

    struct Inputs
    {
        /// Replayed, starting with BoxDiscoveryUnknown.
        Stream<BoxDiscoveryStatus> discovery;
        /// Whether the application state is running now.
        std::function<bool()> isAppRunning;
        /// Each later application state, as whether it is running.
        Stream<bool> appRunning;
        /// Releases the first frame the start-up held back; may be empty.
        std::function<void()> releaseFirstFrame;
        /// Offers the release notes of the running version; may be empty.
        std::function<QCoro::Task<>()> presentEntryMessages;
        std::shared_ptr<TimerSource> timers = qtTimerSource();
    };

    explicit SplashGate(Inputs inputs, QObject *parent = nullptr);
    ~SplashGate() override;

    /// False once the App is ready and the first frame was built: the view starts the fade.
    bool overlayVisible() const { return !(m_appReady && m_entryDone); }
    /// The fade has ended and the overlay is out of the view.
    bool overlayGone() const { return m_overlayGone; }
    bool isDiscoverySettled() const { return m_discoverySettled; }
    bool isAppReady() const { return m_appReady; }

    /// The view hands over its window; the gate calls firstFrameBuilt() after the window's next
    /// frame, or on the next turn of the event loop when there is no window yet.
    Q_INVOKABLE void watchFirstFrame(QObject *window);
    /// Called after the first frame; only the first call counts.
    Q_INVOKABLE void firstFrameBuilt();
    /// The view calls this when the fade-out has ended; only the first call counts.
    Q_INVOKABLE void overlayFadedOut();
    /// Stops the timers and the subscriptions; the gate stays as it is.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void settleDiscovery();
    void updateAppReady();
    void becomeReady();
    QCoro::Task<> presentEntryMessages();

    Inputs m_inputs;
    bool m_firstFrameReleased = false;
    bool m_discoverySettled = false;
    bool m_appReady = false;
    bool m_entryDone = false;
    bool m_overlayGone = false;
    bool m_disposed = false;
    Subscription m_discovery;
    Subscription m_appStates;
    std::unique_ptr<OneShotTimer> m_settleTimer;
    std::unique_ptr<OneShotTimer> m_limitTimer;
    TaskSet m_tasks;
    ZavroLogger m_log{"SplashGate"};
};

} // namespace zavro
