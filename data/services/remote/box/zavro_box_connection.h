#pragma once

#include "data/services/push/reverb_push_channel.h"
#include "data/services/remote/box/zavro_box_api.h"
#include "data/services/remote/box/zavro_pusher.h"
#include "data/services/remote/http_client.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/box/recorder_network_path.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class BaseGlobals;
class TimerSource;
template <typename T> class SharedOutcome;
/// A refresh's outcome: none when it ran out of time, else the token it gave or none.
using BoxRefreshOutcome = SharedOutcome<std::optional<std::optional<std::string>>>;

/// The boxes' push application key: one public value for every box.
inline constexpr const char *boxPushAppKey = "mirto-plaskeen";

struct ZavroBoxConnectionOptions
{
    /// Scheme, host and port as discovery found the box; no path.
    std::string recorderUrl;
    std::function<void()> onRecordingStatus;
    std::function<void()> onRecorderStatus;
    /// Goes only to the box it is stored under; the owner decides that.
    std::optional<std::string> adminToken;
    /// The signed-in user's access token.
    std::optional<std::string> jwt;
    std::function<void()> onPullHint;
    /// Yields a new bearer, or none; shared between the connection's concurrent 401s by the owner.
    /// A connection with an admin token is built without one.
    std::function<QCoro::Task<std::optional<std::string>>()> onTokenRefresh;
    std::function<void()> onUnauthorized;
    /// Chooses the WebSocket host: the App's registered path; a connection made without one
    /// (a test's) opens to the host of `recorderUrl`.
    std::shared_ptr<const RecorderNetworkPath> networkPath =
        std::make_shared<const NoopRecorderNetworkPath>();
    /// The whole budget of one REST call, refresh and retry included.
    std::chrono::milliseconds requestDeadline{12000};
    int webSocketPort = 6001;
    /// User agent, version and build for the fixed headers; left out without.
    const BaseGlobals *globals = nullptr;

    /// Test seams: the timers, the device clock, and a box on 127.0.0.1 counting as one on the
    /// local network (otherwise loopback gets no token).
    std::shared_ptr<TimerSource> timers;
    std::function<std::chrono::system_clock::time_point()> now;
    bool loopbackIsLocalNetwork = false;
};

/// One link to one recorder box: the REST client rooted at the box URL plus "/api" (fixed headers,
/// time-outs, a total deadline per call, one bearer refresh on a 401) and the WebSocket on which
/// the box announces changes of its recordings, cameras and sync state. Constructing opens
/// nothing. The owner calls `dispose` once; a disposed connection refuses every request. Main
/// thread only.
class ZavroBoxConnection : public std::enable_shared_from_this<ZavroBoxConnection>
{
public:
    /// Fails (Validation) for a box URL that is neither a private numeric address nor loopback.
    static Result<std::shared_ptr<ZavroBoxConnection>> create(ZavroBoxConnectionOptions options);
    ~ZavroBoxConnection();
    ZavroBoxConnection(const ZavroBoxConnection &) = delete;
    ZavroBoxConnection &operator=(const ZavroBoxConnection &) = delete;

    ZavroBoxApi &api() { return *m_api; }
    const std::string &recorderUrl() const { return m_options.recorderUrl; }
    /// The admin token when there is one, else the user token, else empty; fixed at construction.
    const std::string &bearerToken() const { return m_bearer; }

    QCoro::Task<> connect();
    /// Subscribes "sync" and dispatches its events by name; a second call replaces the first.
    void subscribeToRecorderChannel();
    void dispatchEventByName(const std::string &name);
    Stream<PushEvent> subscribeToVoiceChannel(const std::string &sessionId);
    static std::string voiceChannelFor(const std::string &sessionId)
    {
        return "voice." + sessionId;
    }

    bool isConnected() const;
    /// One value per change of the WebSocket's state; no replay.
    Stream<Result<ConnectionStatus>> connectionStatus() const { return m_status.stream(); }

    /// Cancels every call in flight ("box connection generation replaced"), refuses later ones,
    /// and closes the WebSocket after unsubscribing its channels. A second call does nothing.
    QCoro::Task<> dispose();
    bool isDisposed() const { return m_disposed; }

    /// The request extras of the deadline and refresh steps.
    static constexpr const char *deadlineExtra = "zavro.box.deadline_at_micros";
    static constexpr const char *retriedExtra = "zavro.box.retried_after_refresh";

private:
    struct InFlight;
    explicit ZavroBoxConnection(ZavroBoxConnectionOptions options);

    static QCoro::Task<HttpOutcome> guarded(std::weak_ptr<ZavroBoxConnection> weak,
                                            HttpRequest request, HttpClient::Exchange next);
    QCoro::Task<HttpOutcome> runGuarded(HttpRequest request, HttpClient::Exchange next);
    /// `sentBearer`: the Authorization the refused attempt went out with.
    QCoro::Task<HttpOutcome> afterUnauthorized(HttpRequest request, HttpError error,
                                               HttpClient::Exchange next,
                                               std::optional<std::string> sentBearer);
    /// Asks the owner for a token once for every caller waiting in `m_refreshWaiters`.
    static QCoro::Task<>
    runRefresh(std::weak_ptr<ZavroBoxConnection> weak,
               std::function<QCoro::Task<std::optional<std::string>>()> refresh);
    void finish(const std::shared_ptr<InFlight> &flight);
    std::chrono::microseconds remainingBudget(const HttpRequest &request) const;
    std::int64_t nowMicros() const;

    ZavroBoxConnectionOptions m_options;
    std::string m_bearer;
    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<HttpClient> m_http;
    std::unique_ptr<ZavroBoxApi> m_api;
    std::unique_ptr<ZavroPusher> m_pusher;
    std::set<std::shared_ptr<InFlight>> m_inFlight;
    /// A bearer refresh runs from the first refusal until its token is the default bearer;
    /// the refusals of that time wait for it.
    bool m_refreshing = false;
    std::vector<std::weak_ptr<BoxRefreshOutcome>> m_refreshWaiters;
    Subscription m_recorderChannel;
    Subscription m_lifecycle;
    StreamController<Result<ConnectionStatus>> m_status;
    TaskSet m_tasks;
    bool m_disposed = false;
    ZavroLogger m_logger{"ZavroBox"};
};

} // namespace zavro
