#pragma once

#include "app/features/rescue/rescue_action_model.h"
#include "app/features/rescue/rescue_models.h"
#include "app/features/rescue/splash_rescue_actions.h"
#include "app/features/rescue/splash_rescue_scanner.h"
#include "app/features/rescue/unconfirmed_change_counter.h"
#include "core/state/cubit.h"
#include "core/state/loadable_state.h"

#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace zavro {

class BootRecoveryLog;
class LanguageChangeWatch;

struct SplashRescueState
{
    StorageUsageReport report;
    bool scanning = true;
    bool busy = false;
    /// The outcome of the last action, shown under the usage card.
    std::optional<RescueActionResult> outcome;
    /// The action whose confirmation dialog is open.
    std::optional<RescueActionKind> confirming;
    /// For the reset dialog: how many own changes the cloud has not confirmed yet; none while
    /// no reset dialog is open.
    std::optional<LoadableState<std::int64_t>> unconfirmedChanges;
    bool operator==(const SplashRescueState &) const = default;
};

/// What start-up hands the rescue screen.
struct SplashRescueSetup
{
    RescueReason reason = RescueReason::PreFlightDiskFull;
    std::string dataDirectory;
    std::shared_ptr<BootRecoveryLog> recoveryLog;
    RescueCoordinate coordinate;
    /// The language of the screen, "de" or "en" (see rescueLanguageFor); the host installs its
    /// catalogue in the rescue's engine.
    std::string language = "de";
    RescueErrorSink onError = defaultRescueErrorSink();
};

/// The state of the rescue screen: measuring → idle → (a confirmed action) busy → idle with a
/// message → measuring again. Taps on the tiles count only while neither busy nor measuring, so
/// one action runs at a time. Its texts come from the installed translator and are read again
/// after every change of language. Main thread; created by start-up, which keeps it for the rest
/// of the process.
class SplashRescueCubit : public Cubit<SplashRescueState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by start-up with the data directory and the recovery log")
    Q_PROPERTY(bool scanning READ scanning NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool initDiskFull READ initDiskFull CONSTANT)
    Q_PROPERTY(QString videosText READ videosText NOTIFY stateChanged)
    Q_PROPERTY(QString databaseText READ databaseText NOTIFY stateChanged)
    Q_PROPERTY(QString cacheText READ cacheText NOTIFY stateChanged)
    Q_PROPERTY(QString logsText READ logsText NOTIFY stateChanged)
    Q_PROPERTY(QString messageText READ messageText NOTIFY stateChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY stateChanged)
    Q_PROPERTY(QString confirmationTitle READ confirmationTitle NOTIFY stateChanged)
    Q_PROPERTY(QString confirmationText READ confirmationText NOTIFY stateChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY stateChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY stateChanged)
    Q_PROPERTY(zavro::RescueActionModel *actions READ actions CONSTANT)

public:
    explicit SplashRescueCubit(SplashRescueSetup setup, QObject *parent = nullptr);
    ~SplashRescueCubit() override;

    /// Starts the first measurement; the page calls it as it appears.
    Q_INVOKABLE void start();
    /// A tap on a tile: opens its confirmation dialog, unless busy or measuring. The reset
    /// dialog first counts the changes the reset would lose.
    Q_INVOKABLE void requestAction(zavro::RescueActionModel::Kind kind);
    /// The dialog's confirm button: runs the action, then measures again. Ignored while the
    /// reset's count is still running.
    Q_INVOKABLE void confirm();
    /// "Cancel", or the dialog closed without a choice: nothing happens.
    Q_INVOKABLE void dismiss();
    /// The tiles in order.
    RescueActionModel *actions() const { return m_actionRows.get(); }
    /// The screen's language as start-up chose it, "de" or "en".
    const std::string &language() const { return m_setup.language; }

    bool scanning() const { return state().scanning; }
    bool busy() const { return state().busy; }
    bool initDiskFull() const { return m_setup.reason == RescueReason::InitDiskFull; }
    QString videosText() const;
    QString databaseText() const;
    QString cacheText() const;
    QString logsText() const;
    /// Empty while there is no message.
    QString messageText() const;
    /// Whether the confirmation dialog is open.
    bool confirming() const { return state().confirming.has_value(); }
    /// The dialog's title, the title of its action's tile; empty while no dialog is open.
    QString confirmationTitle() const;
    /// The dialog's text: the action's explanation, and for the reset what it would lose.
    QString confirmationText() const;
    /// The label of the dialog's confirm button.
    QString confirmLabel() const;
    bool canConfirm() const;

private:
    QCoro::Task<> runScan();
    QCoro::Task<> countUnconfirmed();
    QCoro::Task<> runAction(RescueActionKind kind);
    /// Hands the tiles their texts in the current language.
    void showActionRows();
    QString unconfirmedText() const;

    SplashRescueSetup m_setup;
    SplashRescueScanner m_scanner;
    SplashRescueActions m_actions;
    UnconfirmedChangeCounter m_counter;
    std::unique_ptr<RescueActionModel> m_actionRows;
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
};

} // namespace zavro
