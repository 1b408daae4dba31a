/*
 * Holds the home page's state and recomputes it whenever one of its sources delivers. Each
 * listener copies the current inputs, changes its own fields and calls update(), which derives the
 * body and forward target again through stateOf(), so these never disagree with the inputs. A
 * one-shot timer ends the discovery grace the same way. User actions go to HomeActions, the longer
 * ones as coroutines that may outlast the cubit and so check it again after each wait they
 * continue from.
 */
#include "app/features/home/home_page_cubit.h"

#include "app/features/home/home_actions.h"
#include "app/routing/app_route.h"
#include "app/shared/views/sync/sync_progress_indicator.h"
#include "core/state/state_container_base.h"
#include "domain/features/sync/sync_bootstrap_progress.h"

#include <QCoreApplication>
#include <QPointer>

namespace zavro {

namespace {

HomeInputs withApp(HomeInputs inputs, const AppState &app)
{
    // Cleared first, so that leaving AppRunning drops the old teams and sign-in, while box, sync,
    // roster and parked inputs pass through unchanged.
    inputs.entities.clear();
    inputs.signedIn = false;
    inputs.personalEntityId.reset();
    if (const auto *running = std::get_if<AppRunning>(&app)) {
        inputs.entities = running->entities;
        inputs.signedIn = running->authState.has_value();
        if (running->authState)
            inputs.personalEntityId = running->authState->session.personalEntityId;
    }
    return inputs;
}

HomePageState stateOf(HomeInputs inputs)
{
    HomePageState state;
    state.body = chooseHomeBody(inputs);
    if (state.body == HomeBody::ForwardToEntity)
        state.forwardEntityId = forwardTarget(inputs.entities, inputs.personalEntityId);
    // Moved last, because the body and the forward target are read from inputs above.
    state.inputs = std::move(inputs);
    return state;
}

} // namespace

// The indicator is built from m_sources, not from the parameter, which has been moved from by
// then.
HomePageCubit::HomePageCubit(HomePageSources sources, QObject *parent)
    : Cubit<HomePageState>(HomePageState{}, parent), m_sources(std::move(sources)),
      m_syncIndicator(std::make_unique<SyncProgressIndicator>(m_sources.syncProgress))
{
    // The current values are applied before any listener is added, so the state is right even if
    // no stream ever delivers.
    HomeInputs inputs = withApp({}, m_sources.app);
    inputs.box = m_sources.box;
    inputs.rosterPending = m_sources.rosterPending;
    inputs.parked = m_sources.parked;
    update(std::move(inputs));
    openGrace();

    bag(m_sources.appStates.listen([this](const AppState &app) {
        // Read before update() replaces the state; afterwards the change from signed out to signed
        // in could not be seen.
        const bool wasSignedIn = state().inputs.signedIn;
        update(withApp(state().inputs, app));
        // A sign-in gives a box that has not been found yet another 12 s.
        if (!wasSignedIn && state().inputs.signedIn)
            openGrace();
    }));
    bag(m_sources.boxStates.listen([this](const BoxDiscoveryStatus &box) {
        auto inputs = state().inputs;
        inputs.box = box;
        update(std::move(inputs));
    }));
    if (m_sources.syncProgress)
        bag(m_sources.syncProgress->call().listen([this](const SyncProgressState &sync) {
            auto inputs = state().inputs;
            inputs.initialSyncRunning = sync.firstSyncRunning;
            inputs.bootstrapProgress = sync.bootstrap;
            update(std::move(inputs));
        }));
    bag(m_sources.rosterPendingStates.listen([this](bool pending) {
        auto inputs = state().inputs;
        inputs.rosterPending = pending;
        update(std::move(inputs));
    }));
    bag(m_sources.parkedStates.listen([this](const std::optional<HomeParkedAccount> &parked) {
        auto inputs = state().inputs;
        inputs.parked = parked;
        update(std::move(inputs));
    }));
}

HomePageCubit::~HomePageCubit()
{
    // Named with its class because a destructor does not dispatch to derived overrides.
    HomePageCubit::close();
}

void HomePageCubit::close()
{
    if (m_grace)
        m_grace->stop();
    Cubit<HomePageState>::close();
}

void HomePageCubit::update(HomeInputs inputs)
{
    setState(stateOf(std::move(inputs)));
}

void HomePageCubit::openGrace()
{
    // Without timers the grace flag keeps its initial true, so a box that is not found goes on
    // counting as connecting.
    if (!m_sources.timers)
        return;
    // The timer is created once and restarted on later calls.
    if (!m_grace) {
        m_grace = m_sources.timers->createTimer([this] {
            if (isClosed())
                return;
            auto inputs = state().inputs;
            inputs.withinDiscoveryGrace = false;
            update(std::move(inputs));
        });
    }
    // Stopping first discards the time already run: a sign-in 10 s after the start lets the grace
    // end at 22 s, not at 12 s.
    m_grace->stop();
    auto inputs = state().inputs;
    inputs.withinDiscoveryGrace = true;
    update(std::move(inputs));
    m_grace->start(discoveryGrace);
}

QString HomePageCubit::forwardLocation() const
{
    if (!state().forwardEntityId)
        return {};
    return QString::fromStdString(EntityRoute{*state().forwardEntityId}.location());
}

QString HomePageCubit::parkedAccountText() const
{
    const auto &parked = state().inputs.parked;
    if (!parked)
        return {};
    const auto label = QString::fromStdString(parked->accountLabel);
    // translate() takes the count for %n as an int, which also picks the plural form.
    const auto n = static_cast<int>(parked->unsyncedChanges);
    // The same messages as the account's parked-account texts.
    QString text;
    // A count of 0 gets a text without a number, since the parked account is still shown.
    if (n == 0)
        text =
            QCoreApplication::translate(
                "AppLocalizations", "This device keeps changes of %1 that were not uploaded yet.")
                .arg(label);
    else
        text = QCoreApplication::translate(
                   "AppLocalizations",
                   "This device keeps %n change(s) of %1 that were not uploaded yet.", nullptr, n)
                   .arg(label);
    return text + QStringLiteral(" ") +
           QCoreApplication::translate("AppLocalizations", "Sign in again to upload them.");
}

bool HomePageCubit::hasSyncProgress() const
{
    return state().inputs.bootstrapProgress.has_value();
}

void HomePageCubit::signIn()
{
    if (m_sources.actions)
        m_sources.actions->openSignIn();
}

void HomePageCubit::enterInviteCode()
{
    if (m_sources.actions)
        m_sources.actions->openInviteCode();
}

void HomePageCubit::chooseTeams()
{
    if (m_sources.actions)
        m_sources.actions->chooseTeams();
}

void HomePageCubit::discardParkedAccount()
{
    tasks().start(discard());
}

void HomePageCubit::signInAsBoxAdmin()
{
    tasks().start(adminSignIn());
}

QCoro::Task<> HomePageCubit::discard()
{
    // Both are copies, because the state and the sources may change or go away while the question
    // is open.
    const auto actions = m_sources.actions;
    const auto parked = state().inputs.parked;
    if (!actions || !parked)
        co_return;
    QPointer<HomePageCubit> self(this);
    auto asking = actions->confirmDiscard(parked->accountLabel, parked->unsyncedChanges);
    const bool confirmed = co_await std::move(asking);
    // self is tested before isClosed(), which would otherwise run on a destroyed cubit.
    if (!confirmed || !self || isClosed())
        co_return;
    // The parked body stays until the parked account is gone; the outcome is not shown.
    auto discarding = actions->discardParkedAccount();
    co_await std::move(discarding);
}

QCoro::Task<> HomePageCubit::adminSignIn()
{
    const auto actions = m_sources.actions;
    // Points into the current state, so it is valid only until the state changes. Its strings are
    // copied into the call's parameters before the wait, and it is not used after that.
    const auto *needsAuth = std::get_if<BoxDiscoveryNeedsAuth>(&state().inputs.box);
    if (!actions || !needsAuth)
        co_return;
    QPointer<HomePageCubit> self(this);
    auto signing = actions->signInAsBoxAdmin(needsAuth->recorderBaseUrl, needsAuth->recorderId);
    const bool signedIn = co_await std::move(signing);
    // A failed or cancelled sign-in leaves the page as it is.
    if (signedIn && self && !isClosed())
        Q_EMIT boxPageRequested();
}

} // namespace zavro
