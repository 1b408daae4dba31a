#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class AppNoticeMessenger;
class SettingsRepo;

/// The hidden tap series on the app logo that switches the diagnostic mode: seven taps within
/// 3 s of the first switch it, the 4th to 6th say how many taps are left, a tap later than 3 s
/// after the first starts a new series. The mode only grants reading this device's own redacted
/// logs. Hints go through the notice messenger when there is one; the switch happens without.
/// Main thread only; owned by the view's owner.
class DebugUnlockController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the view's owner with the settings")
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int tapsToSwitch = 7;
    static constexpr auto seriesWindow = std::chrono::seconds{3};

    DebugUnlockController(std::shared_ptr<SettingsRepo> settings,
                          std::shared_ptr<AppNoticeMessenger> messenger, Clock clock,
                          QObject *parent = nullptr);
    ~DebugUnlockController() override;

    Q_INVOKABLE void tap();
    /// The view is gone: later confirmations are not shown.
    void close();

private:
    QCoro::Task<> switchMode();
    void show(const QString &text);

    std::shared_ptr<SettingsRepo> m_settings;
    std::shared_ptr<AppNoticeMessenger> m_messenger;
    Clock m_clock;
    int m_count = 0;
    std::optional<std::chrono::steady_clock::time_point> m_firstTap;
    bool m_closed = false;
    TaskSet m_tasks;
    ZavroLogger m_log{"DebugUnlockDetector"};
};

} // namespace zavro
