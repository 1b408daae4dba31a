#pragma once

#include "app/features/rescue/rescue_models.h"
#include "app/features/rescue/splash_rescue_actions.h"
#include "app/features/rescue/splash_rescue_scanner.h"
#include "app/features/rescue/unconfirmed_change_counter.h"
#include "core/state/cubit.h"

#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace zavro {

class BootRecoveryLog;

/// The three actions of the rescue screen, in the order of its tiles.
enum class RescueActionKind { DeleteDownloads = 0, ClearCache = 1, Reset = 2 };

struct SplashRescueState
{
    StorageUsageReport report;
    bool scanning = true;
    bool busy = false;
    /// The outcome of the last action, shown under the usage card.
    std::optional<RescueActionResult> outcome;
    /// The action whose confirmation dialog is open.
    std::optional<RescueActionKind> confirming;
    /// For the reset dialog: how many own changes the cloud has not confirmed yet, while known.
    bool countingUnconfirmed = false;
    std::optional<std::int64_t> unconfirmedChanges;
    bool unconfirmedCountFailed = false;
    bool english = false;
    bool operator==(const SplashRescueState &) const = default;
};

/// What start-up hands the rescue screen.
struct SplashRescueSetup
{
    RescueReason reason = RescueReason::PreFlightDiskFull;
    std::string dataDirectory;
    std::shared_ptr<BootRecoveryLog> recoveryLog;
    RescueCoordinate coordinate;
    /// The language of the screen, "de" or "en" (see rescueLanguageFor).
    std::string language = "de";
    RescueErrorSink onError = defaultRescueErrorSink();
};

/// The state of the rescue screen: measuring → idle → (a confirmed action) busy → idle with a
/// message → measuring again. Taps on the tiles count only while neither busy nor measuring, so
/// one action runs at a time. Every text of the screen is here in German and English. Main thread;
/// created by start-up, which keeps it for the rest of the process.
class SplashRescueCubit : public Cubit<SplashRescueState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by start-up with the data directory and the recovery log")
    Q_PROPERTY(bool scanning READ scanning NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool english READ english NOTIFY stateChanged)
    Q_PROPERTY(bool initDiskFull READ initDiskFull CONSTANT)
    Q_PROPERTY(QString videosText READ videosText NOTIFY stateChanged)
    Q_PROPERTY(QString databaseText READ databaseText NOTIFY stateChanged)
    Q_PROPERTY(QString cacheText READ cacheText NOTIFY stateChanged)
    Q_PROPERTY(QString logsText READ logsText NOTIFY stateChanged)
    Q_PROPERTY(QString messageText READ messageText NOTIFY stateChanged)
    Q_PROPERTY(int confirmingAction READ confirmingAction NOTIFY stateChanged)
    Q_PROPERTY(QString confirmationText READ confirmationText NOTIFY stateChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY stateChanged)
    Q_PROPERTY(QVariantList actions READ actions NOTIFY stateChanged)

public:
    explicit SplashRescueCubit(SplashRescueSetup setup, QObject *parent = nullptr);

    /// Starts the first measurement; the page calls it as it appears.
    Q_INVOKABLE void start();
    /// A tap on a tile: opens its confirmation dialog, unless busy or measuring. The reset
    /// dialog first counts the changes the reset would lose.
    Q_INVOKABLE void requestAction(int kind);
    /// The dialog's confirm button: runs the action, then measures again. Ignored while the
    /// reset's count is still running.
    Q_INVOKABLE void confirm();
    /// "Cancel", or the dialog closed without a choice: nothing happens.
    Q_INVOKABLE void dismiss();
    /// "de" or "en"; anything else is German.
    Q_INVOKABLE void setLanguage(const QString &language);

    /// The tiles in order, each a map of "title", "explanation", "confirmLabel" (the dialog's
    /// button; the dialog's title is the tile's) and "destructive".
    QVariantList actions() const;

    bool scanning() const { return state().scanning; }
    bool busy() const { return state().busy; }
    bool english() const { return state().english; }
    bool initDiskFull() const { return m_setup.reason == RescueReason::InitDiskFull; }
    QString videosText() const;
    QString databaseText() const;
    QString cacheText() const;
    QString logsText() const;
    /// Empty while there is no message.
    QString messageText() const;
    /// -1 while no dialog is open.
    int confirmingAction() const;
    /// The dialog's text: the action's explanation, and for the reset what it would lose.
    QString confirmationText() const;
    bool canConfirm() const;

private:
    QCoro::Task<> runScan();
    QCoro::Task<> countUnconfirmed();
    QCoro::Task<> runAction(RescueActionKind kind);
    std::string text(std::string_view german, std::string_view english) const;
    QString actionExplanation(RescueActionKind kind) const;

    SplashRescueSetup m_setup;
    SplashRescueScanner m_scanner;
    SplashRescueActions m_actions;
    UnconfirmedChangeCounter m_counter;
};

} // namespace zavro
