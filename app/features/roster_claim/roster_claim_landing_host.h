#pragma once

#include "app/features/roster_claim/roster_claim_cubit.h"

#include "core/async/task_set.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppRouterController;
class ServiceLocator;

/// What the landing page takes from the App besides its claim container.
struct RosterClaimLandingServices
{
    std::shared_ptr<RosterClaimApi> api;
    RosterClaimCollaborators collaborators;
    /// Opens the account sheet (on its sign-up tab); true once the user signed in.
    std::function<QCoro::Task<bool>()> promptSignIn;
    /// Refreshes the user's roster slots, and with them the rights that depend on them; may be
    /// null.
    std::function<QCoro::Task<>()> refreshRosterSlots;
    /// Replaces the current location.
    std::function<void(QString)> go;
    /// Leaves the page: pops it when there is a page below, else goes home.
    std::function<void()> close;
    /// The signed-in user's name, trimmed; none when unknown or empty.
    std::function<std::optional<std::string>()> userName;
};

/// The roster claim landing page's side of the flow: builds the claim container for the token
/// of its location, starts it, and reacts to its states: a sign-in is asked for once per
/// needed sign-in, a user who already belongs to the team goes home, and a claim refreshes the
/// user's roster slots. Main thread only; made by the page factory.
class RosterClaimLandingHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the page factory for the token of its route")
    Q_PROPERTY(zavro::RosterClaimCubit *cubit READ cubit NOTIFY cubitChanged)
    /// Pre-fills the self-registration form.
    Q_PROPERTY(QString userName READ userName NOTIFY cubitChanged)
public:
    /// The flow over `services` for the claim `token`, started at once.
    RosterClaimLandingHost(RosterClaimLandingServices services, std::string token,
                           QObject *parent = nullptr);
    ~RosterClaimLandingHost() override;

    RosterClaimCubit *cubit() const { return m_cubit.get(); }
    QString userName() const;

    /// The App's services for the page.
    static RosterClaimLandingServices servicesFrom(ServiceLocator &locator,
                                                   AppRouterController *router);

    Q_INVOKABLE void close();
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void signIn();

Q_SIGNALS:
    void cubitChanged();

private:
    void build(RosterClaimLandingServices services, std::string token);
    void onState(const RosterClaimState &state);
    QCoro::Task<> promptSignIn();
    QCoro::Task<> refreshSlots();

    RosterClaimLandingServices m_services;
    std::unique_ptr<RosterClaimCubit> m_cubit;
    Subscription m_states;
    bool m_prompting = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro
