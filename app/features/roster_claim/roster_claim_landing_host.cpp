/*
 * Runs the landing page of a roster claim: it builds a claim cubit for one token, listens to its
 * states and answers them with navigation, a sign-in sheet or a slot refresh. servicesFrom turns
 * the locator's objects into plain functions, and build stores them before it subscribes to the
 * cubit and starts it. From then on onState picks the reaction, and the slower ones run as
 * coroutines in m_tasks. Without an API there is no cubit, so later code tests m_cubit first. A
 * sign-in may answer after the host is gone, which is why promptSignIn checks m_alive after its
 * wait.
 */
#include "app/features/roster_claim/roster_claim_landing_host.h"

#include "app/features/account/account_sheet_opener.h"
#include "app/features/membership/membership_refresh_coordinator.h"
#include "app/routing/app_router_controller.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "data/services/roster/my_profile_api.h"
#include "data/services/roster/roster_claim_api.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/roster/my_roster_slots_repository_impl.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

#include <exception>
#include <stdexcept>

namespace zavro {

namespace {

const ZavroLogger &hostLog()
{
    static const ZavroLogger log("RosterClaimLandingPage");
    return log;
}

// The client is taken by value, so the coroutine frame keeps it alive while the answer is awaited.
// A failed request gives nullopt instead of an empty set, so the caller can tell an unknown answer
// from a user without completed claims.
QCoro::Task<std::optional<std::set<std::string>>>
claimedEntityIdsOf(std::shared_ptr<MyProfileApi> profile)
{
    auto asking = profile->mySlots();
    const auto result = co_await std::move(asking);
    if (const auto *ok = std::get_if<ClaimApiOk<MyRosterSnapshot>>(&result))
        co_return completedRosterClaimEntityIds(ok->value);
    co_return std::nullopt;
}

QCoro::Task<> landingRefreshMembershipOf(std::shared_ptr<MembershipRefreshCoordinator> coordinator)
{
    if (!coordinator)
        co_return;
    auto refreshing = coordinator->refreshImmediately("roster_claim_succeeded");
    co_await std::move(refreshing);
}

} // namespace

RosterClaimLandingHost::RosterClaimLandingHost(RosterClaimLandingServices services,
                                               std::string token, QObject *parent)
    : QObject(parent)
{
    build(std::move(services), std::move(token));
}

// The order matters: m_alive turns false first so that a waiting promptSignIn stops when it
// resumes, and the subscription goes before close() so that a state sent while closing no longer
// reaches onState.
RosterClaimLandingHost::~RosterClaimLandingHost()
{
    *m_alive = false;
    m_states = Subscription();
    if (m_cubit)
        m_cubit->close();
}

RosterClaimLandingServices RosterClaimLandingHost::servicesFrom(ServiceLocator &locator,
                                                                AppRouterController *router)
{
    RosterClaimLandingServices services;
    const auto auth = locator.get<AuthStateRepository>();
    std::shared_ptr<MyProfileApi> profile;
    try {
        services.api = locator.get<RosterClaimApi>();
        profile = locator.get<MyProfileApi>();
    } catch (const std::runtime_error &e) {
        // The clients' factories throw when the cloud's address makes no client; the page then
        // shows nothing rather than failing the App.
        hostLog().warning("The roster claim has no client for the cloud", ErrorInfo(e));
        // The first lookup may have succeeded before the second threw, so api is cleared again: a
        // null api is what makes build() stop. The functions not set yet stay empty, and the
        // methods that call them test for that.
        services.api = nullptr;
        return services;
    }
    services.collaborators.isAuthenticated = [auth] { return auth->current().has_value(); };
    services.collaborators.loadClaimedEntityIds = [profile] { return claimedEntityIdsOf(profile); };
    services.collaborators.onApprovedClaim = [coordinator =
                                                  locator.get<MembershipRefreshCoordinator>()] {
        return landingRefreshMembershipOf(coordinator);
    };
    services.refreshRosterSlots = [roster = std::dynamic_pointer_cast<MyRosterSlotsRepositoryImpl>(
                                       locator.get<MyRosterSlotsRepository>())] {
        return refreshRosterSlotsOf(roster);
    };
    // The App's sheets, registered while it runs; the page lives only then.
    services.promptSignIn = [opener = locator.get<AccountSheetOpener>()] {
        return signUpThrough(opener);
    };
    // QPointer turns null when the router is destroyed, so go and close do nothing from then on.
    const QPointer<AppRouterController> routes(router);
    services.go = [routes](QString location) {
        if (routes)
            routes->go(location);
    };
    services.close = [routes] {
        if (!routes)
            return;
        if (routes->canPop())
            routes->pop();
        else
            routes->goHome();
    };
    services.userName = [auth]() -> std::optional<std::string> {
        const auto state = auth ? auth->current() : std::nullopt;
        if (!state)
            return std::nullopt;
        // A name of blanks counts as no name: " Ana " gives "Ana", while "  " gives nullopt.
        const auto name = QString::fromStdString(state->session.name).trimmed();
        if (name.isEmpty())
            return std::nullopt;
        return name.toStdString();
    };
    return services;
}

void RosterClaimLandingHost::build(RosterClaimLandingServices services, std::string token)
{
    m_services = std::move(services);
    if (!m_services.api)
        return;
    m_cubit = std::make_unique<RosterClaimCubit>(m_services.api, std::move(token),
                                                 m_services.collaborators);
    // The unique_ptr owns the cubit; without this the QML engine could take ownership of the
    // parentless object and delete it as garbage.
    QQmlEngine::setObjectOwnership(m_cubit.get(), QQmlEngine::CppOwnership);
    // Subscribed before start(), so that the states of the first run reach onState.
    m_states = m_cubit->states().listen([this](const RosterClaimState &state) { onState(state); });
    Q_EMIT cubitChanged();
    m_tasks.start(m_cubit->start());
}

void RosterClaimLandingHost::onState(const RosterClaimState &state)
{
    if (std::holds_alternative<RosterClaimSuccess>(state)) {
        m_tasks.start(refreshSlots());
    } else if (std::holds_alternative<RosterClaimAlreadyJoined>(state)) {
        goHome();
    } else if (std::holds_alternative<RosterClaimNeedsAuth>(state)) {
        // Once the page has shown the sign-in body, on the next turn of the loop.
        QTimer::singleShot(0, this, [this] {
            // The state may have moved on during that turn, so it is tested again. Passing this as
            // the timer's context drops the call if the host is destroyed first.
            if (m_cubit && std::holds_alternative<RosterClaimNeedsAuth>(m_cubit->state()))
                signIn();
        });
    }
}

QCoro::Task<> RosterClaimLandingHost::refreshSlots()
{
    if (!m_services.refreshRosterSlots)
        co_return;
    // The copy lives in the coroutine frame, so the function's captures last until its task ends,
    // even if m_services goes first.
    auto refresh = m_services.refreshRosterSlots;
    auto refreshing = refresh();
    co_await std::move(refreshing);
}

QCoro::Task<> RosterClaimLandingHost::promptSignIn()
{
    const auto alive = m_alive;
    m_prompting = true;
    bool signedIn = false;
    if (m_services.promptSignIn) {
        auto prompt = m_services.promptSignIn;
        auto showing = prompt();
        signedIn = co_await std::move(showing);
    }
    // Nothing of the host may be touched before this test, not even m_prompting; the flag is read
    // through the local shared copy.
    if (!*alive)
        co_return;
    m_prompting = false;
    // A dismissed sheet leaves the cubit in its needs-auth state, and since m_prompting is false
    // again, the page can call signIn() once more.
    if (!signedIn || !m_cubit)
        co_return;
    auto marking = m_cubit->markAuthenticated();
    co_await std::move(marking);
}

void RosterClaimLandingHost::signIn()
{
    // One sheet at a time: a second tap while it is open adds nothing.
    if (m_prompting)
        return;
    // A QCoro task runs at once up to its first suspension, so m_prompting is already set when
    // start() gets the task.
    m_tasks.start(promptSignIn());
}

void RosterClaimLandingHost::close()
{
    if (m_services.close)
        m_services.close();
}

void RosterClaimLandingHost::goHome()
{
    if (m_services.go)
        m_services.go(QString::fromStdString(HomeRoute{}.location()));
}

QString RosterClaimLandingHost::userName() const
{
    const auto name = m_services.userName ? m_services.userName() : std::nullopt;
    return name ? QString::fromStdString(*name) : QString();
}

} // namespace zavro

#include "moc_roster_claim_landing_host.cpp"
