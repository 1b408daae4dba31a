#pragma once

#include "app/app/app_bloc.h"
#include "app/features/home/home_body.h"

#include "core/async/timer_source.h"
#include "core/state/cubit.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zavro {

class HomeActions;
class SyncProgressIndicator;
class WatchSyncProgressUseCase;

/// The home page's inputs and the body they choose.
struct HomePageState
{
    HomeInputs inputs;
    HomeBody body = HomeBody::ConnectingToBox;
    /// The team to forward to while the body forwards.
    std::optional<std::string> forwardEntityId;
    bool operator==(const HomePageState &) const = default;
};

/// Where the home page's inputs come from. A stream left empty never delivers.
struct HomePageSources
{
    AppState app = AppLoading{};
    Stream<AppState> appStates;
    BoxDiscoveryStatus box = BoxDiscoveryUnknown{};
    Stream<BoxDiscoveryStatus> boxStates;
    /// The first sync's progress, which both the body and the progress view follow.
    std::shared_ptr<WatchSyncProgressUseCase> syncProgress;
    bool rosterPending = false;
    Stream<bool> rosterPendingStates;
    std::optional<HomeParkedAccount> parked;
    Stream<std::optional<HomeParkedAccount>> parkedStates;
    std::shared_ptr<HomeActions> actions;
    std::shared_ptr<TimerSource> timers = qtTimerSource();
};

/// The state of the home page: which body it shows, the 12 s in which a box that has not been
/// found yet still counts as connecting (again after each sign-in), and the user's actions of
/// its bodies. Main thread only.
class HomePageCubit : public Cubit<HomePageState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the home page by the page factory")
    Q_PROPERTY(zavro::home_body::HomeBody body READ body NOTIFY stateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(QString forwardLocation READ forwardLocation NOTIFY stateChanged)
    Q_PROPERTY(QString parkedAccountText READ parkedAccountText NOTIFY stateChanged)
    Q_PROPERTY(bool hasSyncProgress READ hasSyncProgress NOTIFY stateChanged)
    /// The snapshot install's progress for the shared progress view.
    Q_PROPERTY(zavro::SyncProgressIndicator *syncIndicator READ syncIndicator CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/sync/sync_progress_indicator.h")
public:
    static constexpr std::chrono::milliseconds discoveryGrace{12'000};

    explicit HomePageCubit(HomePageSources sources, QObject *parent = nullptr);
    ~HomePageCubit() override;

    HomeBody body() const { return state().body; }
    bool signedIn() const { return state().inputs.signedIn; }
    /// "/home/entities/<id>" while forwarding, else empty.
    QString forwardLocation() const;
    /// The parked-account text in the current language.
    QString parkedAccountText() const;
    bool hasSyncProgress() const;
    SyncProgressIndicator *syncIndicator() const { return m_syncIndicator.get(); }

    /// Stops the grace timer, then closes the container.
    void close() override;

    Q_INVOKABLE void signIn();
    Q_INVOKABLE void enterInviteCode();
    Q_INVOKABLE void chooseTeams();
    Q_INVOKABLE void discardParkedAccount();
    Q_INVOKABLE void signInAsBoxAdmin();

Q_SIGNALS:
    /// The box administrator signed in: the view opens the box page.
    void boxPageRequested();

private:
    void update(HomeInputs inputs);
    void openGrace();
    QCoro::Task<> discard();
    QCoro::Task<> adminSignIn();

    HomePageSources m_sources;
    std::unique_ptr<OneShotTimer> m_grace;
    std::unique_ptr<SyncProgressIndicator> m_syncIndicator;
};

} // namespace zavro
