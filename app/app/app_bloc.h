#pragma once

#include "core/async/timer_source.h"
#include "core/state/bloc.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/box/box_discovery_status.h"
#include "domain/features/online/online_state.h"
#include "domain/models/entity/entity.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class AuthStateRepository;
class ExpectedBoxDisconnectNotifier;
class KeyValueStore;
class LastRouteStore;
class MediaServer;
class NotificationService;
class OnlineStateRepository;
class ReestablishBoxConnectionUseCase;
class ReestablishServerSessionUseCase;
class SyncManager;
class WatchBoxDiscoveryStatusUseCase;
class WatchEntitiesUseCase;

struct AppStarted
{
};
/// The window was hidden.
struct AppPaused
{
};
struct AppResumed
{
};
struct RouteUpdated
{
    std::string location;
};
struct RecorderDiscovered
{
    std::string baseUrl;
    std::string nodeId;
};
struct RecorderDiscoveryTimeout
{
};
struct RecorderStatusLoaded
{
    BoxDiscoveryStatus status;
};
using AppEvent = std::variant<AppStarted, AppPaused, AppResumed, RouteUpdated, RecorderDiscovered,
                              RecorderDiscoveryTimeout, RecorderStatusLoaded>;

/// Until the account state and the list of teams are first known.
struct AppLoading
{
    bool operator==(const AppLoading &) const = default;
};
struct AppRunning
{
    /// None when signed out.
    std::optional<AuthState> authState;
    std::vector<Entity> entities;
    bool operator==(const AppRunning &) const = default;
};
/// The list of teams could not be watched; `message` is the failure's text.
struct AppError
{
    std::string message;
    bool operator==(const AppError &) const = default;
};
using AppState = std::variant<AppLoading, AppRunning, AppError>;

/// "AppRunning(authState: ..., entities: [...])" and the like, for logs.
std::string describeAppState(const AppState &state);
inline bool isAppRunning(const AppState &state)
{
    return std::holds_alternative<AppRunning>(state);
}

/// What AppBloc works with. Services are process-lifetime; the timers are a seam for tests.
struct AppBlocServices
{
    std::shared_ptr<AuthStateRepository> authStates;
    std::shared_ptr<ExpectedBoxDisconnectNotifier> expectedBoxDisconnect;
    std::shared_ptr<MediaServer> mediaServer;
    std::shared_ptr<KeyValueStore> preferences;
    std::shared_ptr<NotificationService> notifications;
    std::shared_ptr<OnlineStateRepository> onlineState;
    std::shared_ptr<ReestablishBoxConnectionUseCase> reestablishBoxConnection;
    /// May answer null: the session restore is then skipped.
    std::function<std::shared_ptr<ReestablishServerSessionUseCase>()> reestablishServerSession;
    std::shared_ptr<SyncManager> syncManager;
    std::shared_ptr<WatchEntitiesUseCase> watchEntities;
    std::shared_ptr<WatchBoxDiscoveryStatusUseCase> watchBoxDiscoveryStatus;
    std::shared_ptr<TimerSource> timers = qtTimerSource();
    /// Tells the video players that the App went out of sight (true) or came back (false):
    /// before the media server pauses and once it serves again, so that a player never reads
    /// from a server at rest. None: no player follows.
    std::function<void(bool hidden)> playersHidden;
};

/// The application state of the root view. At start it brings the basics back (the loopback
/// media server, the box link, the account session) without waiting for the restores, watches
/// box discovery once and the online state for good, turns changes of box reachability and
/// network into notifications, and follows the account state and the list of teams. Events of
/// different kinds are handled concurrently. Main thread only; owned by the App.
class AppBloc : public Bloc<AppEvent, AppState>
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
public:
    /// How long the start waits for a conclusive box discovery status.
    static constexpr std::chrono::milliseconds discoveryTimeout{3000};

    /// Starts in AppLoading and queues AppStarted.
    explicit AppBloc(AppBlocServices services, QObject *parent = nullptr);
    ~AppBloc() override;

    /// The last restorable route stored by an earlier run, if any.
    std::optional<std::string> storedPath() const;
    /// A page cannot show `location` to this user: when it is the stored last route, the next
    /// start opens home instead.
    void forgetRoute(std::string location);

    bool running() const { return isAppRunning(state()); }
    bool failed() const { return std::holds_alternative<AppError>(state()); }
    QString errorMessage() const;

    /// Stops the discovery timer and the watches, then closes the container.
    void close() override;

private:
    QCoro::Task<> onAppStarted(AppStarted);
    QCoro::Task<> onAppPaused(AppPaused);
    QCoro::Task<> onAppResumed(AppResumed);
    QCoro::Task<> onRouteUpdated(RouteUpdated event);
    QCoro::Task<> forgetStoredRoute(LastRouteStore *store, std::string location);
    void onRecorderDiscovered(RecorderDiscovered event);
    void onRecorderDiscoveryTimeout(RecorderDiscoveryTimeout);
    void onRecorderStatusLoaded(RecorderStatusLoaded event);

    void startRecorderDiscovery();
    void stopRecorderDiscovery();
    void onDiscoveryStatus(const BoxDiscoveryStatus &status);
    void onOnlineState(const OnlineState &state);
    /// Tells a start without network once notices can show (from the first route on).
    void tellStartedOffline();
    QCoro::Task<> reestablish();

    AppBlocServices m_services;
    std::unique_ptr<LastRouteStore> m_lastRoute;
    Subscription m_onlineSubscription;
    Subscription m_discoverySubscription;
    std::unique_ptr<OneShotTimer> m_discoveryTimer;
    bool m_discoveryDone = false;
    std::optional<bool> m_lastRecorderReachable;
    std::optional<ConnectivityStatus> m_lastNetwork;
    // The first network the App learnt of was none, and nothing has told the user yet.
    bool m_startedOffline = false;
    // Notices show: the first route has been reached.
    bool m_routeReached = false;
};

} // namespace zavro
