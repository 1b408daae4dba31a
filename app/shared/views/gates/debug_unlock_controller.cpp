/*
 * Counts taps against an injected clock and, once a series is complete, flips a stored setting in
 * a coroutine held by the task set. Messages replace one another through the optional messenger.
 * Closing only silences the confirmation; a write already under way continues and is still logged.
 */
#include "app/shared/views/gates/debug_unlock_controller.h"

#include "app/shared/notices/app_notice_messenger.h"
#include "domain/features/settings/settings_repo.h"

#include <QCoreApplication>
#include <QPointer>

namespace zavro {

namespace {

constexpr auto hintDuration = std::chrono::seconds{2};

} // namespace

DebugUnlockController::DebugUnlockController(std::shared_ptr<SettingsRepo> settings,
                                             std::shared_ptr<AppNoticeMessenger> messenger,
                                             Clock clock, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_messenger(std::move(messenger)),
      m_clock(std::move(clock))
{}

DebugUnlockController::~DebugUnlockController()
{
    close();
}

void DebugUnlockController::close()
{
    m_closed = true;
}

void DebugUnlockController::tap()
{
    const auto now = m_clock();
    // Exactly 3 s after the first tap still belongs to the series.
    if (!m_firstTap || now - *m_firstTap > seriesWindow) {
        // The window is measured from the first tap, not the previous one: taps at 0, 1, 2 and 3.5
        // s leave the last as tap 1 of a new series.
        m_firstTap = now;
        m_count = 1;
        return;
    }
    ++m_count;
    if (m_count >= tapsToSwitch) {
        // The series is cleared before the switch starts, so the next tap counts as a first one
        // even while the write is pending.
        m_count = 0;
        m_firstTap.reset();
        m_tasks.start(switchMode());
        return;
    }
    // Tap 4 announces 7 - 4 = 3 remaining and tap 6 announces 1; the first three stay silent.
    if (m_count >= 4)
        show(QCoreApplication::translate("zavro::DebugUnlockDetector",
                                         "%n more taps until diagnostic mode", nullptr,
                                         tapsToSwitch - m_count));
}

QCoro::Task<> DebugUnlockController::switchMode()
{
    // The guard and the local shared pointer are taken before the wait: the pointer keeps the
    // repository alive, and the guard tells whether members may still be touched afterwards.
    QPointer self(this);
    auto settings = m_settings;
    if (!settings)
        co_return;
    auto next = settings->current();
    next.debugEnabled = !next.debugEnabled;
    const bool enabled = next.debugEnabled;
    const auto written = co_await settings->updateSettings(next);
    if (!self)
        co_return;
    if (!written.ok())
        m_log.warning("storing the diagnostic mode failed", ErrorInfo(written.failure()));
    m_log.info(std::string("Debug mode toggled to ") + (enabled ? "true" : "false"));
    if (m_closed)
        co_return;
    show(enabled
             ? QCoreApplication::translate("zavro::DebugUnlockDetector", "Diagnostic mode enabled")
             : QCoreApplication::translate("zavro::DebugUnlockDetector",
                                           "Diagnostic mode disabled"));
}

void DebugUnlockController::show(const QString &text)
{
    if (!m_messenger)
        return;
    m_messenger->clearSnackBars();
    m_messenger->showSnackBar(text.toStdString(), hintDuration);
}

} // namespace zavro

#include "moc_debug_unlock_controller.cpp"
