#pragma once

#include "app/features/recorder_setup/recorder_setup_kinds.h"
#include "app/features/recorder_setup/recorder_setup_state.h"
#include "core/state/bloc.h"
#include "core/stream/stream.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "domain/features/account/membership_hint.h"

#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")

namespace zavro {

class NamedRowsModel;

class ConnectToRecorderUseCase;
class GlinetApi;
class NetworkDetector;
class NotificationService;
class RecorderDirectPairCoordinator;
class RecorderLocalApi;
class RecorderSetupApi;
class RecorderSetupPauses;
class RecorderSetupRouter;
class RecorderSetupRows;
class RouterPasswordStore;
class TimerSource;

/// What the wizard is built from; the page takes them from the locator.
struct RecorderSetupServices
{
    std::shared_ptr<NetworkDetector> network;
    std::shared_ptr<GlinetApi> router;
    std::shared_ptr<RouterPasswordStore> routerPassword;
    std::shared_ptr<RecorderLocalApi> box;
    std::shared_ptr<RecorderSetupApi> cloud;
    std::shared_ptr<ConnectToRecorderUseCase> connect;
    std::shared_ptr<NotificationService> notifications;
    /// The account's membership summary; the wizard reads the value held at each moment.
    std::optional<Stream<std::optional<MembershipHint>>> membership;
    std::shared_ptr<RecorderDirectPairCoordinator> directPair;
    /// Pins a box this device has proof of (its set-up or an accepted pairing), at the address
    /// it answered at.
    std::function<QCoro::Task<>(std::string recorderId, RecorderVerification verification,
                                std::string baseUrl)>
        pin;
    /// The signed-in account's access token at the moment of a tap; empty when signed out.
    std::function<std::string()> accessToken;
    /// The pauses between polls; the Qt loop when none.
    std::shared_ptr<TimerSource> timers;
    /// A monotonic clock over the same time as `timers`; the steady clock when none.
    std::function<std::chrono::milliseconds()> clock;
};

/// Drives the set-up of a new box: on the travel router's network it lets the router join the
/// venue's Wi-Fi, waits for its uplink and for the box's provisioning, then links the box to the
/// account's organisations; elsewhere it asks the box for its set-up status and provisions it
/// directly. Every handler runs as soon as its event arrives; a handler resuming after close()
/// emits and sends nothing. Its waits go through `RecorderSetupPauses`, its lists through
/// `RecorderSetupRows`, the travel router through `RecorderSetupRouter`. Main thread only; owned by
/// the set-up page.
class RecorderSetupBloc : public Bloc<RecorderSetupEvent, RecorderSetupState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the set-up page by the page factory")
    Q_PROPERTY(zavro::recorder_setup_kinds::Step step READ step NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    /// The `networks` rows, keyed by their place in the scan.
    Q_PROPERTY(zavro::NamedRowsModel *networks READ networkRows CONSTANT)
    Q_PROPERTY(QString selectedSsid READ selectedSsid NOTIFY stateChanged)
    Q_PROPERTY(QString linkCode READ linkCode NOTIFY stateChanged)
    /// The `orgs` rows, keyed by organisation id.
    Q_PROPERTY(zavro::NamedRowsModel *orgs READ orgRows CONSTANT)
    Q_PROPERTY(bool canSubmitDirect READ canSubmitDirect NOTIFY stateChanged)
    /// What is wrong with the typed admin password; empty while nothing is.
    Q_PROPERTY(QString passwordProblem READ passwordProblem NOTIFY stateChanged)
    Q_PROPERTY(bool canConnectBox READ canConnectBox NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool routerPasswordNeeded READ routerPasswordNeeded NOTIFY stateChanged)
public:
    explicit RecorderSetupBloc(RecorderSetupServices services, QObject *parent = nullptr);
    ~RecorderSetupBloc() override;

    static constexpr auto pollInterval = std::chrono::seconds{3};
    static constexpr auto wanDeadline = std::chrono::seconds{300};
    static constexpr auto provisioningDeadline = std::chrono::seconds{600};

    void close() override;

    recorder_setup_kinds::Step step() const { return recorderSetupStepKind(state().step); }
    double progress() const { return recorderSetupStepIndex(state().step) / 11.0; }
    bool busy() const { return state().isBusy; }
    /// Maps of "id" (the place in the scan), "ssid", "signal", "level" and "encrypted".
    QVariantList networks() const;
    NamedRowsModel *networkRows() const;
    QString selectedSsid() const;
    QString linkCode() const;
    /// Maps of "id", "name" and "selected".
    QVariantList orgs() const;
    NamedRowsModel *orgRows() const;
    bool canSubmitDirect() const;
    QString passwordProblem() const;
    bool canConnectBox() const;
    QString errorMessage() const;
    bool routerPasswordNeeded() const { return state().routerPasswordNeeded; }

    Q_INVOKABLE void start() { add(SetupStartRequested{}); }
    Q_INVOKABLE void selectNetwork(const QString &ssid)
    {
        add(WifiNetworkSelected{ssid.toStdString()});
    }
    Q_INVOKABLE void setWifiPassword(const QString &text)
    {
        add(WifiPasswordChanged{text.toStdString()});
    }
    Q_INVOKABLE void confirmWifi() { add(WifiConnectionConfirmed{}); }
    Q_INVOKABLE void pickAnotherNetwork() { add(WifiSelectionCleared{}); }
    Q_INVOKABLE void retry() { add(SetupRetried{}); }
    Q_INVOKABLE void setName(const QString &text)
    {
        add(DirectSetupNameChanged{text.toStdString()});
    }
    Q_INVOKABLE void setEmail(const QString &text)
    {
        add(DirectSetupEmailChanged{text.toStdString()});
    }
    Q_INVOKABLE void setAdminPassword(const QString &text)
    {
        add(DirectSetupPasswordChanged{text.toStdString()});
    }
    Q_INVOKABLE void confirmDirectSetup() { add(DirectSetupConfirmed{}); }
    Q_INVOKABLE void toggleOrg(const QString &id)
    {
        add(OrgPairSelectionToggled{id.toStdString()});
    }
    Q_INVOKABLE void confirmDirectPair() { add(DirectPairConfirmed{token()}); }
    Q_INVOKABLE void useCodeInstead() { add(DirectPairFallbackToCode{}); }
    Q_INVOKABLE void confirmLink() { add(LinkCodeConfirmed{token()}); }
    Q_INVOKABLE void submitRouterPassword(const QString &text)
    {
        add(RouterPasswordSubmitted{text.toStdString()});
    }

private:
    QCoro::Task<> onSetupStartRequested(SetupStartRequested event);
    QCoro::Task<> onNetworkDetected(NetworkDetected event);
    QCoro::Task<> onRouterPasswordSubmitted(RouterPasswordSubmitted event);
    QCoro::Task<> onWifiNetworksScanned(WifiNetworksScanned event);
    QCoro::Task<> onWifiNetworkSelected(WifiNetworkSelected event);
    QCoro::Task<> onWifiPasswordChanged(WifiPasswordChanged event);
    QCoro::Task<> onDirectSetupPasswordChanged(DirectSetupPasswordChanged event);
    QCoro::Task<> onWifiSelectionCleared(WifiSelectionCleared event);
    QCoro::Task<> onWifiConnectionConfirmed(WifiConnectionConfirmed event);
    QCoro::Task<> onRouterWanConnected(RouterWanConnected event);
    QCoro::Task<> onProvisioningComplete(ProvisioningComplete event);
    QCoro::Task<> onOrgPairSelectionToggled(OrgPairSelectionToggled event);
    QCoro::Task<> onDirectPairConfirmed(DirectPairConfirmed event);
    QCoro::Task<> onDirectPairFallbackToCode(DirectPairFallbackToCode event);
    QCoro::Task<> onLinkCodeConfirmed(LinkCodeConfirmed event);
    QCoro::Task<> onSetupRetried(SetupRetried event);
    QCoro::Task<> onDirectSetupNameChanged(DirectSetupNameChanged event);
    QCoro::Task<> onDirectSetupEmailChanged(DirectSetupEmailChanged event);
    QCoro::Task<> onDirectSetupConfirmed(DirectSetupConfirmed event);

    /// Router sign-in and scan; a failure ends the wizard with the router's problem.
    QCoro::Task<> scanRouter();
    void update(const std::function<void(RecorderSetupState &)> &change);
    void notifyFailure(const Failure &failure);
    QCoro::Task<> pin(std::string recorderId, RecorderVerification verification,
                      std::string baseUrl);
    std::string token() const;

    RecorderSetupServices m_services;
    std::unique_ptr<RecorderSetupRows> m_rows;
    std::unique_ptr<RecorderSetupPauses> m_pauses;
    std::optional<MembershipHint> m_membership;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<RecorderSetupRouter> m_router;
};

} // namespace zavro
