/*
 * Holds the application-wide state, which is loading, running with account and entities, or an
 * entity error, and reacts to start, pause, resume, route and discovery events. The constructor
 * registers the handlers and then adds the start event itself; its handler starts the media
 * server, launches the restores and subscribes to the online, discovery, account and entity
 * streams. Handlers that use members after a suspension first check that the object still exists
 * and is open. Online changes become notifications, and a start without network is remembered
 * until a route has been reached.
 */
#include "app/app/app_bloc.h"

#include "app/routing/last_route_store.h"
#include "core/platform/key_value_store.h"
#include "core/stream/stream_combinators.h"
#include "core/variant/overloaded.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/reestablish_server_session_use_case.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"
#include "domain/features/box/reestablish_box_connection_use_case.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/entities/watch_entities_use_case.h"
#include "domain/features/media/media_server.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/sync/sync_manager.h"
#include "domain/notifications/notification_service.h"

#include <QPointer>

namespace zavro {

namespace {

const ZavroLogger &navigationLog()
{
    static const ZavroLogger log{"NavigationBloc"};
    return log;
}

std::string describeAuthState(const std::optional<AuthState> &authState)
{
    return authState ? authState->toString() : "signed out";
}

} // namespace

// Signed out with entities a and b, the result is "AppRunning(authState: signed out, entities: [a,
// b])"; the separator goes in front of every id but the first.
std::string describeAppState(const AppState &state)
{
    return std::visit(Overloaded{
                          [](const AppLoading &) { return std::string{"AppLoading"}; },
                          [](const AppRunning &running) {
                              std::string text =
                                  "AppRunning(authState: " + describeAuthState(running.authState) +
                                  ", entities: [";
                              for (std::size_t i = 0; i < running.entities.size(); ++i)
                                  text += (i ? ", " : "") + running.entities[i].id;
                              return text + "])";
                          },
                          [](const AppError &error) { return "AppError(" + error.message + ")"; },
                      },
                      state);
}

// The route store is built from the m_services member, because the parameter has already been
// moved from; the member must therefore be initialised first.
AppBloc::AppBloc(AppBlocServices services, QObject *parent)
    : Bloc(AppLoading{}, parent), m_services(std::move(services)),
      m_lastRoute(std::make_unique<LastRouteStore>(*m_services.preferences))
{
    if (!m_services.timers)
        m_services.timers = qtTimerSource();
    // The start handler follows its watches for the container's whole life; pause, resume, route
    // and discovery events must not wait behind it or behind each other.
    on(&AppBloc::onAppStarted, EventConcurrency::Concurrent);
    on(&AppBloc::onAppPaused, EventConcurrency::Concurrent);
    on(&AppBloc::onAppResumed, EventConcurrency::Concurrent);
    on(&AppBloc::onRouteUpdated, EventConcurrency::Concurrent);
    on(&AppBloc::onRecorderDiscovered);
    on(&AppBloc::onRecorderDiscoveryTimeout);
    on(&AppBloc::onRecorderStatusLoaded);
    add(AppStarted{});
}

AppBloc::~AppBloc()
{
    close();
}

std::optional<std::string> AppBloc::storedPath() const
{
    return m_lastRoute->storedPath();
}

void AppBloc::forgetRoute(std::string location)
{
    tasks().start(forgetStoredRoute(m_lastRoute.get(), std::move(location)));
}

QString AppBloc::errorMessage() const
{
    const auto *error = std::get_if<AppError>(&state());
    return error ? QString::fromStdString(error->message) : QString{};
}

// The online watch and the discovery end first, since their callbacks capture this and could add
// events to a closed container. The early return lets the destructor call this again after an
// explicit close.
void AppBloc::close()
{
    if (isClosed())
        return;
    m_onlineSubscription.cancel();
    stopRecorderDiscovery();
    Bloc::close();
}

QCoro::Task<> AppBloc::onAppStarted(AppStarted)
{
    QPointer self(this);
    navigationLog().debug("Start loading basic navigation state...");
    const auto started = co_await m_services.mediaServer->start();
    // The object may be destroyed or closed while the server starts. The pointer is tested first,
    // as isClosed() would otherwise touch a deleted object.
    if (!self || isClosed())
        co_return;
    // Without the media server only local playback is missing; the App must still come up, and
    // the server binds again on the next resume.
    if (!started)
        navigationLog().error("Media server did not start, carrying on without local playback: " +
                              started.failure().toString());

    // Not awaited, so that the subscriptions below start without waiting for the box or the server
    // session to be restored.
    tasks().start(reestablish());
    startRecorderDiscovery();
    m_onlineSubscription =
        m_services.onlineState->watch().listen([this](const OnlineState &s) { onOnlineState(s); });

    // The account state starts from its current value (signed out when the stored session could
    // not be read), so the first pair never waits for a session that will not come.
    auto authStates = startWith(m_services.authStates->watch(), m_services.authStates->current());
    // Emits once both sides have a value, then on a change of either. Signed out with entity a
    // gives AppRunning; a failed entity read turns that into AppError, and the next good list
    // turns it back, so an error is not final.
    bag(combineLatest(authStates, m_services.watchEntities->call(),
                      [](const std::optional<AuthState> &auth,
                         const Result<std::vector<Entity>> &entities) -> AppState {
                          if (entities)
                              return AppRunning{auth, entities.value()};
                          return AppError{entities.failure().toString()};
                      })
            .listen([this](const AppState &next) {
                if (const auto *error = std::get_if<AppError>(&next))
                    navigationLog().error("Error watching entities: " + error->message);
                setState(next);
            }));
}

QCoro::Task<> AppBloc::reestablish()
{
    // Both restores report their own failures; the App runs whatever they answer.
    auto box = m_services.reestablishBoxConnection;
    auto session =
        m_services.reestablishServerSession ? m_services.reestablishServerSession() : nullptr;
    // A QCoro task starts running when it is called, so the box restore is already under way while
    // the session is awaited. The local shared pointers keep both use cases alive across the
    // suspensions.
    auto boxTask = box->call();
    if (session)
        (void)co_await session->call();
    (void)co_await boxTask;
}

QCoro::Task<> AppBloc::onAppPaused(AppPaused)
{
    // Players are told before the server pauses, the reverse of the order on resume. Nothing after
    // the await touches a member, so the object is not checked there.
    if (m_services.playersHidden)
        m_services.playersHidden(true);
    const auto paused = co_await m_services.mediaServer->pause();
    if (!paused)
        navigationLog().warning("Media server did not pause: " + paused.failure().toString());
}

QCoro::Task<> AppBloc::onAppResumed(AppResumed)
{
    QPointer self(this);
    const auto resumed = co_await m_services.mediaServer->resume();
    if (!self || isClosed())
        co_return;
    if (!resumed)
        navigationLog().warning("Media server did not resume: " + resumed.failure().toString());
    if (m_services.playersHidden)
        m_services.playersHidden(false);
    // Awaited so that the online refresh follows the repair; the refresh itself is left to the
    // task set and does not hold up the handler.
    co_await m_services.syncManager->repairAuthenticatedEntityVisibility();
    if (!self || isClosed())
        co_return;
    tasks().start(m_services.onlineState->refreshNow("app_resumed"));
}

QCoro::Task<> AppBloc::forgetStoredRoute(LastRouteStore *store, std::string location)
{
    QPointer<AppBloc> self(this);
    // The raw store pointer is used only for this call, before the first suspension; afterwards
    // the coroutine needs just the result.
    auto forgetting = store->forget(std::move(location));
    const auto forgotten = co_await std::move(forgetting);
    if (self && !forgotten)
        navigationLog().warning("Could not forget the last route: " +
                                forgotten.failure().toString());
}

QCoro::Task<> AppBloc::onRouteUpdated(RouteUpdated event)
{
    // Comes first, so that an offline notice sent by tellStartedOffline() below is no longer held
    // back.
    m_services.notifications->resume();
    m_routeReached = true;
    tellStartedOffline();
    const auto stored = co_await m_lastRoute->routeUpdated(std::move(event.location));
    if (!stored)
        navigationLog().warning("Could not store the last route: " + stored.failure().toString());
}

void AppBloc::onRecorderDiscovered(RecorderDiscovered event)
{
    navigationLog().info("Recorder discovered — baseUrl: " + event.baseUrl +
                         ", nodeId: " + event.nodeId);
}

void AppBloc::onRecorderDiscoveryTimeout(RecorderDiscoveryTimeout)
{
    navigationLog().info("Recorder discovery timed out — no recorder found on local network");
}

void AppBloc::onRecorderStatusLoaded(RecorderStatusLoaded event)
{
    navigationLog().info("Recorder status loaded: " +
                         std::string{boxDiscoveryStatusName(event.status)});
}

void AppBloc::startRecorderDiscovery()
{
    m_discoveryTimer = m_services.timers->createTimer([this] {
        stopRecorderDiscovery();
        if (!isClosed())
            add(RecorderDiscoveryTimeout{});
    });
    // Started before the subscription, so that a status replayed inside listen() finds a running
    // timer to stop. Started afterwards, it would run on and report a timeout although a recorder
    // was found.
    m_discoveryTimer->start(discoveryTimeout);
    // The stream replays its latest status inside listen(); a conclusive one ends the watch
    // before the subscription is even stored.
    auto subscription = m_services.watchBoxDiscoveryStatus->call().listen(
        [this](const BoxDiscoveryStatus &status) { onDiscoveryStatus(status); });
    // If a Connected status was replayed at once, stopRecorderDiscovery() has already run but
    // could cancel only the still empty member. The live subscription is in the local variable, so
    // it is cancelled here instead of stored.
    if (m_discoveryDone)
        subscription.cancel();
    else
        m_discoverySubscription = std::move(subscription);
}

void AppBloc::stopRecorderDiscovery()
{
    // Never reset, so later statuses are ignored. The timer, a conclusive status and close() all
    // lead here, and close() may come before a timer exists.
    m_discoveryDone = true;
    if (m_discoveryTimer)
        m_discoveryTimer->stop();
    m_discoverySubscription.cancel();
}

void AppBloc::onDiscoveryStatus(const BoxDiscoveryStatus &status)
{
    // An unknown status decides nothing yet, so the watch and the timer both go on.
    if (m_discoveryDone || std::holds_alternative<BoxDiscoveryUnknown>(status))
        return;
    stopRecorderDiscovery();
    if (isClosed())
        return;
    const auto discovered = [&](const std::string &baseUrl, const std::string &recorderId) {
        add(RecorderDiscovered{baseUrl, recorderId});
        add(RecorderStatusLoaded{status});
    };
    std::visit(
        Overloaded{
            [&](const BoxDiscoveryUnknown &) {},
            [&](const BoxDiscoveryNotFound &) { add(RecorderDiscoveryTimeout{}); },
            [&](const BoxDiscoveryIncompatible &) { add(RecorderDiscoveryTimeout{}); },
            [&](const BoxDiscoveryNeedsSetup &s) { discovered(s.recorderBaseUrl, s.recorderId); },
            [&](const BoxDiscoveryNeedsAuth &s) { discovered(s.recorderBaseUrl, s.recorderId); },
            [&](const BoxDiscoveryConnected &s) { discovered(s.recorderBaseUrl, s.recorderId); },
        },
        status);
}

void AppBloc::onOnlineState(const OnlineState &online)
{
    const bool expected = m_services.expectedBoxDisconnect->isExpected();
    bool clearExpectation = false;

    const bool reachable = online.recorderReachable;
    if (!m_lastRecorderReachable) {
        m_lastRecorderReachable = reachable;
    } else if (*m_lastRecorderReachable != reachable) {
        // A drop right after the box's Wi-Fi settings changed is the box restarting its radio.
        if (reachable || !expected)
            m_services.notifications->notify(BoxConnectionNotification(reachable));
        // In an expected restart, the change from true to false is stored without a notice; the
        // change back to true sends one and ends the expectation. Without an expectation both
        // changes are notified.
        if (!*m_lastRecorderReachable && reachable && expected)
            clearExpectation = true;
        m_lastRecorderReachable = reachable;
    }

    if (!m_lastNetwork) {
        // A start without network is no change of network, yet the user must learn of it: the
        // warning stays until a network comes.
        m_startedOffline =
            online.network == ConnectivityStatus::Offline && online.lastTrigger != "init";
    } else if (*m_lastNetwork != online.network) {
        // Drops a start warning that is still pending: if a network comes before the first route,
        // the warning would be out of date.
        m_startedOffline = false;
        if (!expected)
            m_services.notifications->notify(ConnectivityChangeNotification(online.network));
    }
    m_lastNetwork = online.network;
    tellStartedOffline();

    // Left to the end because tellStartedOffline() asks for the expectation afresh; cleared
    // earlier, it could let the offline warning out in this same update.
    if (clearExpectation)
        m_services.expectedBoxDisconnect->clear();
}

// Runs after a route and after an online state, since either may complete the conditions. While a
// box restart is expected the flag stays set, so a later call can still send the warning; once
// sent, it is not repeated.
void AppBloc::tellStartedOffline()
{
    // Notices are held back until the first route, and a box restarting its radio is no news.
    if (!m_startedOffline || !m_routeReached || m_services.expectedBoxDisconnect->isExpected())
        return;
    m_startedOffline = false;
    m_services.notifications->notify(ConnectivityChangeNotification(ConnectivityStatus::Offline));
}

} // namespace zavro

#include "moc_app_bloc.cpp"
