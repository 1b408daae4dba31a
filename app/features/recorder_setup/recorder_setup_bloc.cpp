/*
 * Runs the box set-up wizard as a chain of events, where a handler changes the state and often
 * adds the event for the next step. On the router's network the path goes through password, scan,
 * joining a Wi-Fi and waiting for internet and provisioning to organisation pairing or a link
 * code; elsewhere the box is asked directly and set up by form. Handlers are coroutines that run
 * side by side and share one state, so they copy what they need before a wait, use isBusy to
 * refuse a second start, and check the alive flag before touching the bloc again.
 */
#include "app/features/recorder_setup/recorder_setup_bloc.h"

#include "app/features/recorder_setup/recorder_direct_pair_coordinator.h"
#include "app/features/recorder_setup/recorder_setup_pauses.h"
#include "app/features/recorder_setup/recorder_setup_router.h"
#include "app/features/recorder_setup/recorder_setup_rows.h"
#include "core/format/trim.h"
#include "data/services/remote/recorder/recorder_setup_api.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/recorder_setup/recorder_local_api.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/zavro_notification.h"

#include <algorithm>

namespace zavro {

namespace {

/// The box's sign-in trims what is typed: a password with a blank at an end could never be
/// typed again, and the box's set-up refuses it.
bool hasBlankEnds(const std::string &password)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // The empty test comes first because front() and back() are undefined on an empty string. "a
    // b" passes and " ab" does not; an empty password counts as having no blank ends, so callers
    // test for it separately.
    return !password.empty() && (blank(password.front()) || blank(password.back()));
}

const char *const noBoxText = "Keine Zavro-Box gefunden. Verbinde dich mit dem WLAN deiner "
                              "Zavro-Box oder dem GL.iNet-Router-Netzwerk (GL-SFT1200-XXX).";

// Chooses the notice for a failed pairing. Validation shares the general network notice, so the
// log line written by the caller is where the two can be told apart.
Failure directPairFailure(DirectPairFailureReason reason)
{
    switch (reason) {
    case DirectPairFailureReason::forbidden:
        return Failure::unknown(
            "Du bist in mindestens einer der gewählten Mannschaften kein Admin.");
    case DirectPairFailureReason::recorderUnknown:
        return Failure::unknown("Die Zavro Box wurde vom Server noch nicht erkannt.");
    case DirectPairFailureReason::recorderRejected:
        return Failure::unknown("Die Zavro Box hat die Verbindung abgelehnt.");
    case DirectPairFailureReason::rateLimited:
        return Failure::unknown("Zu viele Versuche. Bitte kurz warten.");
    case DirectPairFailureReason::validation:
    case DirectPairFailureReason::network: return Failure::network();
    }
    return Failure::network();
}

} // namespace

// Members are initialised in the order they are declared, not as listed here. The router helper
// takes a reference to the pauses and a copy of the alive flag, so both, and m_services, must be
// declared before it.
RecorderSetupBloc::RecorderSetupBloc(RecorderSetupServices services, QObject *parent)
    : Bloc(RecorderSetupState{}, parent), m_services(std::move(services)),
      m_rows(std::make_unique<RecorderSetupRows>()),
      m_pauses(std::make_unique<RecorderSetupPauses>(m_services.timers, m_services.clock)),
      m_router(std::make_unique<RecorderSetupRouter>(m_services.router, m_services.routerPassword,
                                                     *m_pauses, logger(), m_alive))
{
    // The row models are refreshed from the whole state at each change, so handlers need not
    // update them.
    connect(this, &StateContainerBase::stateChanged, this, [this] { m_rows->show(state()); });
    // Keeps the latest membership hint; onProvisioningComplete() reads it to decide which
    // organisations can be offered.
    if (m_services.membership)
        bag(m_services.membership->listen(
            [this](const std::optional<MembershipHint> &hint) { m_membership = hint; }));
    // Every handler starts as its event arrives: a wait of minutes blocks no other event.
    constexpr auto now = EventConcurrency::Concurrent;
    // As handlers may interleave at each wait, a value read from the state before a co_await can
    // be outdated after it.
    on(&RecorderSetupBloc::onSetupStartRequested, now);
    on(&RecorderSetupBloc::onNetworkDetected, now);
    on(&RecorderSetupBloc::onRouterPasswordSubmitted, now);
    on(&RecorderSetupBloc::onWifiNetworksScanned, now);
    on(&RecorderSetupBloc::onWifiNetworkSelected, now);
    on(&RecorderSetupBloc::onWifiPasswordChanged, now);
    on(&RecorderSetupBloc::onDirectSetupPasswordChanged, now);
    on(&RecorderSetupBloc::onWifiSelectionCleared, now);
    on(&RecorderSetupBloc::onWifiConnectionConfirmed, now);
    on(&RecorderSetupBloc::onRouterWanConnected, now);
    on(&RecorderSetupBloc::onProvisioningComplete, now);
    on(&RecorderSetupBloc::onOrgPairSelectionToggled, now);
    on(&RecorderSetupBloc::onDirectPairConfirmed, now);
    on(&RecorderSetupBloc::onDirectPairFallbackToCode, now);
    on(&RecorderSetupBloc::onLinkCodeConfirmed, now);
    on(&RecorderSetupBloc::onSetupRetried, now);
    on(&RecorderSetupBloc::onDirectSetupNameChanged, now);
    on(&RecorderSetupBloc::onDirectSetupEmailChanged, now);
    on(&RecorderSetupBloc::onDirectSetupConfirmed, now);
}

RecorderSetupBloc::~RecorderSetupBloc()
{
    // Ends waits and marks the bloc dead also when nobody called close() before; after an earlier
    // close() this does nothing.
    close();
}

// May be called more than once. The alive flag falls before the pauses stop, because stopping can
// resume a handler, which must then find the flag already down.
void RecorderSetupBloc::close()
{
    if (isClosed())
        return;
    *m_alive = false;
    // A wait in progress ends at once; its handler sees the closed wizard and stops.
    m_pauses->stop();
    Bloc::close();
}

// Edits a copy and sets it as a whole, so several fields changed in one call reach listeners
// together and no half-changed state is seen.
void RecorderSetupBloc::update(const std::function<void(RecorderSetupState &)> &change)
{
    auto next = state();
    change(next);
    setState(std::move(next));
}

void RecorderSetupBloc::notifyFailure(const Failure &failure)
{
    if (m_services.notifications)
        m_services.notifications->notify(FailureNotification(failure));
}

// Without a provider the result is an empty string, so callers need no separate test for a missing
// service.
std::string RecorderSetupBloc::token() const
{
    return m_services.accessToken ? m_services.accessToken() : std::string{};
}

// An unknown id or address makes this a quiet no-op, which lets onDirectPairConfirmed() call it
// without checking whether a base URL was found.
QCoro::Task<> RecorderSetupBloc::pin(std::string recorderId, RecorderVerification verification,
                                     std::string baseUrl)
{
    if (!m_services.pin || recorderId.empty() || baseUrl.empty())
        co_return;
    auto pinning = m_services.pin(std::move(recorderId), verification, std::move(baseUrl));
    co_await std::move(pinning);
}

QCoro::Task<> RecorderSetupBloc::onSetupStartRequested(SetupStartRequested)
{
    update([](auto &s) { s.step = RecorderSetupStep::detectingNetwork; });
    // Without a network service this is false, and the wizard takes the direct path.
    const bool onRouter = m_services.network && m_services.network->isOnGlinetNetwork();
    add(NetworkDetected{onRouter});
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onNetworkDetected(NetworkDetected event)
{
    auto alive = m_alive;
    if (event.isOnGlinetNetwork) {
        update([](auto &s) {
            s.step = RecorderSetupStep::scanningNetworks;
            s.isBusy = true;
        });
        auto reading = m_router->storedPassword();
        const auto stored = co_await std::move(reading);
        if (!*alive)
            co_return;
        // The handler ends here instead of waiting for the user. The flag makes the wizard ask,
        // and onRouterPasswordSubmitted() resumes with the scan.
        if (!stored) {
            update([](auto &s) {
                s.routerPasswordNeeded = true;
                s.isBusy = false;
            });
            co_return;
        }
        auto scanning = scanRouter();
        co_await std::move(scanning);
        co_return;
    }
    update([](auto &s) {
        s.step = RecorderSetupStep::detectingNetwork;
        s.isBusy = true;
    });
    auto asking = m_services.box->getSetupStatus();
    const auto status = co_await std::move(asking);
    if (!*alive)
        co_return;
    // No answer means no box was found on this network. An answer leads on, either to the form or,
    // for a box already provisioned, straight to the end.
    if (!status) {
        update([](auto &s) {
            s.step = RecorderSetupStep::failed;
            s.isBusy = false;
            s.errorMessage = noBoxText;
        });
        co_return;
    }
    const auto next =
        status->provisioned ? RecorderSetupStep::done : RecorderSetupStep::directSetupInput;
    update([next](auto &s) {
        s.step = next;
        s.isBusy = false;
    });
}

QCoro::Task<> RecorderSetupBloc::onRouterPasswordSubmitted(RouterPasswordSubmitted event)
{
    auto alive = m_alive;
    // A password is accepted only while one is asked for. The flag is lowered before the first
    // wait, so submitting twice starts one scan.
    if (!state().routerPasswordNeeded || event.password.empty())
        co_return;
    update([](auto &s) {
        s.routerPasswordNeeded = false;
        s.step = RecorderSetupStep::scanningNetworks;
        s.isBusy = true;
    });
    // scan() takes no password argument, so the router helper must have it before the scan starts.
    auto keeping = m_router->keepPassword(event.password);
    co_await std::move(keeping);
    if (!*alive)
        co_return;
    auto scanning = scanRouter();
    co_await std::move(scanning);
}

// Shared by the stored and the typed password. Success is passed on as an event, while a failure
// is shown twice: as a notice and as the text of the failed step.
QCoro::Task<> RecorderSetupBloc::scanRouter()
{
    auto alive = m_alive;
    auto scanning = m_router->scan();
    auto scan = co_await std::move(scanning);
    if (!*alive)
        co_return;
    // An empty problem text is the sign of success. A scan that found no networks therefore still
    // moves on, with an empty list.
    if (scan.problem.empty()) {
        add(WifiNetworksScanned{std::move(scan.networks)});
        co_return;
    }
    const std::string text = "Verbindung zum Router fehlgeschlagen: " + scan.problem;
    notifyFailure(Failure::unknown(text));
    update([&text](auto &s) {
        s.step = RecorderSetupStep::failed;
        s.isBusy = false;
        s.errorMessage = text;
    });
}

QCoro::Task<> RecorderSetupBloc::onWifiNetworksScanned(WifiNetworksScanned event)
{
    update([&event](auto &s) {
        // The step is entered before a network is chosen; until then selectedSsid is empty and
        // onWifiConnectionConfirmed() does nothing.
        s.step = RecorderSetupStep::enteringPassword;
        s.availableNetworks = std::move(event.networks);
        s.isBusy = false;
    });
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onWifiNetworkSelected(WifiNetworkSelected event)
{
    update([&event](auto &s) {
        s.selectedSsid = event.ssid;
        s.step = RecorderSetupStep::enteringPassword;
    });
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onWifiPasswordChanged(WifiPasswordChanged event)
{
    update([&event](auto &s) { s.password = event.password; });
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onDirectSetupPasswordChanged(DirectSetupPasswordChanged event)
{
    // The same field holds the Wi-Fi password on the router path and the box's admin password on
    // the direct path.
    update([&event](auto &s) { s.password = event.password; });
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onWifiSelectionCleared(WifiSelectionCleared)
{
    // The password goes with the network it was typed for. The step stays, so the user can pick
    // another network from the list.
    update([](auto &s) {
        s.selectedSsid.reset();
        s.password.clear();
    });
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onWifiConnectionConfirmed(WifiConnectionConfirmed)
{
    auto alive = m_alive;
    if (!state().selectedSsid)
        co_return;
    // Taken before the wait, so that edits made while the router joins do not change the attempt
    // under way.
    const auto ssid = *state().selectedSsid;
    const auto password = state().password;
    update([](auto &s) {
        s.step = RecorderSetupStep::configuringRouter;
        s.isBusy = true;
    });
    auto joining = m_router->join(ssid, password);
    const auto problem = co_await std::move(joining);
    if (!*alive)
        co_return;
    // An empty text again means success; otherwise the router helper's text is added to the
    // message.
    if (!problem.empty()) {
        update([&problem](auto &s) {
            s.step = RecorderSetupStep::failed;
            s.isBusy = false;
            s.errorMessage = "WLAN-Verbindung fehlgeschlagen: " + problem;
        });
        co_return;
    }
    update([](auto &s) {
        s.step = RecorderSetupStep::waitingForWan;
        s.isBusy = false;
    });
    // The deadline is a point in time on the pauses' clock, not a duration, so it is fixed once
    // before polling begins.
    auto waiting = m_router->waitForWan(m_pauses->now() + wanDeadline, pollInterval);
    const bool online = co_await std::move(waiting);
    if (!*alive)
        co_return;
    if (online) {
        add(RouterWanConnected{});
        co_return;
    }
    // isBusy was already lowered on entering the wait, so just the step and the message change.
    update([](auto &s) {
        s.step = RecorderSetupStep::failed;
        s.errorMessage = "Timeout: Router hat keine Internetverbindung aufgebaut.";
    });
}

QCoro::Task<> RecorderSetupBloc::onRouterWanConnected(RouterWanConnected)
{
    auto alive = m_alive;
    update([](auto &s) { s.step = RecorderSetupStep::waitingForProvisioning; });
    const auto deadline = m_pauses->now() + provisioningDeadline;
    // The pause comes before the question and the deadline is checked before the pause, so the
    // last question can fall after it. With a deadline of 10 s, an interval of 3 s and instant
    // answers, the box is asked at 3, 6, 9 and 12 s.
    while (m_pauses->now() < deadline) {
        auto pausing = m_pauses->pause(pollInterval);
        const bool waited = co_await std::move(pausing);
        // A pause that did not run its course was stopped by close(), so the handler leaves
        // without touching the state.
        if (!waited)
            co_return;
        auto asking = m_services.box->getSetupStatus();
        const auto status = co_await std::move(asking);
        if (!*alive)
            co_return;
        // A provisioned answer counts only with both its link code and the box's id: the id
        // names the box in every later call.
        if (status && status->provisioned && status->linkCode && !status->linkCode->empty() &&
            status->recorderId && !status->recorderId->empty()) {
            add(ProvisioningComplete{*status->recorderId, *status->linkCode});
            co_return;
        }
    }
    update([](auto &s) {
        s.step = RecorderSetupStep::failed;
        s.errorMessage = "Timeout: Recorder konnte nicht provisioniert werden.";
    });
}

QCoro::Task<> RecorderSetupBloc::onProvisioningComplete(ProvisioningComplete event)
{
    // Stays empty both without a membership hint and with one that lists no organisation; either
    // way the wizard goes to the link code.
    std::vector<PairableOrg> orgs;
    if (m_membership)
        for (const auto &org : m_membership->organizations)
            orgs.push_back(PairableOrg{org.id, org.name});
    update([&](auto &s) {
        // The id and the code are stored on both paths: direct pairing needs the id, and the user
        // may still switch from it to the code.
        s.recorderId = event.recorderId;
        s.linkCode = event.linkCode;
        if (orgs.empty()) {
            s.step = RecorderSetupStep::awaitingOrgLink;
            return;
        }
        s.step = RecorderSetupStep::selectingOrgs;
        // Starts with everything ticked, so the user unticks what is not wanted. Clearing first
        // removes ids from an earlier selection.
        s.selectedOrgIds.clear();
        for (const auto &org : orgs)
            s.selectedOrgIds.insert(org.id);
        s.pairableOrgs = orgs;
    });
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onOrgPairSelectionToggled(OrgPairSelectionToggled event)
{
    update([&event](auto &s) {
        // erase() returns how many ids it removed. With A and B ticked, toggling A removes it and
        // returns 1; toggling it again returns 0, so A is inserted.
        if (!s.selectedOrgIds.erase(event.orgId))
            s.selectedOrgIds.insert(event.orgId);
    });
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onDirectPairConfirmed(DirectPairConfirmed event)
{
    auto alive = m_alive;
    // isBusy is raised right after this test and before the first wait, so a second confirmation
    // during the pairing ends here.
    if (state().selectedOrgIds.empty() || state().isBusy)
        co_return;
    update([](auto &s) { s.isBusy = true; });
    const std::string recorderId = state().recorderId.value_or("");
    // The ticked ids in the order the organisations are offered.
    std::vector<std::string> ids;
    for (const auto &org : state().pairableOrgs)
        if (state().selectedOrgIds.count(org.id))
            ids.push_back(org.id);
    // Ticked ids that are not among the offered organisations are kept and placed last. With B, A,
    // C offered and A, B, X ticked, the list is B, A, X.
    for (const auto &id : state().selectedOrgIds)
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    auto finding = m_services.box->setupBaseUrl();
    const auto base = co_await std::move(finding);
    if (!*alive)
        co_return;
    // Stays in force when pair() raises, so an exception is shown to the user as a network
    // failure.
    DirectPairOutcome outcome = DirectPairFailed{DirectPairFailureReason::network, {}};
    try {
        auto pairing =
            m_services.directPair->pair(event.authToken, recorderId, ids, base.value_or(""));
        outcome = co_await std::move(pairing);
    } catch (const std::exception &e) {
        if (*alive)
            logger().warning("Direct-pair raised", ErrorInfo(e));
    }
    if (!*alive)
        co_return;
    if (std::holds_alternative<DirectPairSucceeded>(outcome)) {
        // The box is pinned before the wizard shows that it is done. Without a base URL pin()
        // returns at once and the wizard still finishes.
        auto pinning = pin(recorderId, RecorderVerification::Pairing, base.value_or(""));
        co_await std::move(pinning);
        if (!*alive)
            co_return;
        update([](auto &s) {
            s.step = RecorderSetupStep::done;
            s.isBusy = false;
        });
        co_return;
    }
    const auto reason = std::get<DirectPairFailed>(outcome).reason;
    logger().warning("Direct-pair failed: " + directPairFailureReasonText(reason));
    notifyFailure(directPairFailure(reason));
    // The step is left alone, so the user can try again with the same selection or switch to the
    // code.
    update([](auto &s) { s.isBusy = false; });
}

QCoro::Task<> RecorderSetupBloc::onDirectPairFallbackToCode(DirectPairFallbackToCode)
{
    // Changing to the code is refused while a request runs, since its result would still change
    // the step afterwards.
    if (state().isBusy)
        co_return;
    update([](auto &s) { s.step = RecorderSetupStep::awaitingOrgLink; });
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onLinkCodeConfirmed(LinkCodeConfirmed event)
{
    auto alive = m_alive;
    if (state().isBusy)
        co_return;
    update([](auto &s) { s.isBusy = true; });
    // The event brings just the account's token; the link code and the box's id come from the
    // state that onProvisioningComplete() filled.
    auto linking = m_services.cloud->linkOrg(event.authToken, state().linkCode.value_or(""),
                                             state().recorderId.value_or(""));
    const auto linked = co_await std::move(linking);
    if (!*alive)
        co_return;
    if (linked) {
        update([](auto &s) {
            s.step = RecorderSetupStep::done;
            s.isBusy = false;
        });
        co_return;
    }
    // The cloud's own failure is passed to the notice. The step and the code stay, so the user can
    // confirm again.
    notifyFailure(linked.failure());
    update([](auto &s) { s.isBusy = false; });
}

QCoro::Task<> RecorderSetupBloc::onSetupRetried(SetupRetried)
{
    // A fresh state drops the error, the typed values and the selection before detection starts
    // over.
    setState(RecorderSetupState{});
    add(SetupStartRequested{});
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onDirectSetupNameChanged(DirectSetupNameChanged event)
{
    // Stored as typed, blanks included; trimming here would alter the text while the user is still
    // writing it.
    update([&event](auto &s) { s.recorderName = event.name; });
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onDirectSetupEmailChanged(DirectSetupEmailChanged event)
{
    update([&event](auto &s) { s.adminEmail = event.email; });
    co_return;
}

QCoro::Task<> RecorderSetupBloc::onDirectSetupConfirmed(DirectSetupConfirmed)
{
    auto alive = m_alive;
    const auto name = trimmed(state().recorderName);
    const auto password = state().password;
    // The same conditions as in canSubmitDirect(), tested again because the event can arrive
    // without the button. The name is trimmed, but the password is refused rather than altered.
    if (name.empty() || password.empty() || hasBlankEnds(password) || state().isBusy)
        co_return;
    const auto email = trimmed(state().adminEmail);
    update([](auto &s) { s.isBusy = true; });
    // These copies keep the services alive and reachable when the bloc is destroyed during the
    // wait. The code below uses them instead of the members and of pin(), which reads m_services.
    auto box = m_services.box;
    auto connect = m_services.connect;
    auto pinRecorder = m_services.pin;
    auto notifications = m_services.notifications;
    // A blank e-mail is sent as absent: "  " is trimmed to an empty string and becomes nullopt.
    auto provisioning = box->provisionRecorder(
        email.empty() ? std::nullopt : std::optional<std::string>(email), name, password);
    const auto result = co_await std::move(provisioning);
    if (*alive)
        update([](auto &s) { s.isBusy = false; });
    if (!result) {
        // The notice is shown also when the page has gone meanwhile.
        if (notifications)
            notifications->notify(FailureNotification(Failure::network()));
        co_return;
    }
    auto finding = box->setupBaseUrl();
    const auto found = co_await std::move(finding);
    // Without an address the pin is skipped, but the connection below is still handed the id and
    // the token, with an empty base.
    const auto base = found.value_or("");
    // The box answered its first set-up with its id and the new admin token: this device knows
    // it for the box it set up. The token goes to the box link even when the page went.
    if (pinRecorder && !base.empty()) {
        auto pinning = pinRecorder(result->recorderId, RecorderVerification::Setup, base);
        co_await std::move(pinning);
    }
    if (connect) {
        auto connecting = connect->call(result->recorderId, result->adminToken, base);
        co_await std::move(connecting);
    }
    // From here on the state is touched again, which needs a living bloc; the pin and the
    // connection above did not.
    if (!*alive)
        co_return;
    update([](auto &s) {
        s.step = RecorderSetupStep::done;
        s.isBusy = false;
    });
}

QVariantList RecorderSetupBloc::networks() const
{
    return RecorderSetupRows::networks(state());
}

// The model belongs to m_rows, so the pointer is valid as long as the bloc lives.
NamedRowsModel *RecorderSetupBloc::networkRows() const
{
    return m_rows->networkRows();
}

NamedRowsModel *RecorderSetupBloc::orgRows() const
{
    return m_rows->orgRows();
}

QString RecorderSetupBloc::selectedSsid() const
{
    return QString::fromStdString(state().selectedSsid.value_or(""));
}

QString RecorderSetupBloc::linkCode() const
{
    return QString::fromStdString(state().linkCode.value_or(""));
}

QVariantList RecorderSetupBloc::orgs() const
{
    return RecorderSetupRows::orgs(state());
}

// Mirrors the guard of onDirectSetupConfirmed(); the two must change together, or the button would
// offer what the handler ignores.
bool RecorderSetupBloc::canSubmitDirect() const
{
    return !state().isBusy && !trimmed(state().recorderName).empty() && !state().password.empty() &&
           !hasBlankEnds(state().password);
}

QString RecorderSetupBloc::passwordProblem() const
{
    // Tested on the form's step alone, because a Wi-Fi password shares the field and may have
    // blanks at its ends. An empty password gives no message, though canSubmitDirect() still
    // refuses it.
    if (state().step != RecorderSetupStep::directSetupInput || !hasBlankEnds(state().password))
        return {};
    return tr("The password must not begin or end with a space.");
}

// Mirrors the guard of onDirectPairConfirmed(), so the button is enabled exactly when the handler
// would act.
bool RecorderSetupBloc::canConnectBox() const
{
    return !state().isBusy && !state().selectedOrgIds.empty();
}

QString RecorderSetupBloc::errorMessage() const
{
    return QString::fromStdString(state().errorMessage.value_or(""));
}

} // namespace zavro

#include "moc_recorder_setup_bloc.cpp"
