#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "data/services/push/push_channel_authorizer.h"
#include "data/services/push/push_frame_budget.h"
#include "data/services/push/push_warning_throttle.h"

#include <QCoro/QCoroTask>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QWebSocket;

namespace zavro {

class OneShotTimer;
class TimerSource;

/// One application event of a private channel: its name and its data (an empty object when the
/// frame carried none, or something that is not a JSON object).
struct PushEvent
{
    std::string name;
    nlohmann::ordered_json data;
};

/// The server confirmed the subscription.
struct PushChannelSubscribed
{
    bool operator==(const PushChannelSubscribed &) const = default;
};

/// The channel was refused: the status of a refused authorisation request, or the status the
/// server put into its subscription error; none when the failure carried none.
struct PushChannelAuthorizationFailed
{
    std::optional<int> status;
    bool operator==(const PushChannelAuthorizationFailed &) const = default;
};

using PushChannelAuthorization =
    std::variant<PushChannelSubscribed, PushChannelAuthorizationFailed>;

/// Where the channel's socket stands: being opened (also again after a loss), greeted by the
/// server, or gone (lost, refused, or finally stopped).
enum class PushLifecycle { Connecting, Connected, Disconnected };

/// Yields the account's current access token, or an empty string when nobody is signed in.
using PushTokenProvider = std::function<QCoro::Task<std::string>()>;

/// Where one private channel lives and how it is authorised.
struct PushChannelConfig
{
    /// The cloud API's channel authorisation URL.
    std::string authEndpoint;
    std::string channelName;
    /// The push server's host; empty leaves the channel idle.
    std::string host;
    int port = 443;
    /// The push server's application key.
    std::string appKey;
    PushTokenProvider tokenProvider;
    /// "wss" for the cloud (plain "ws" only beside a local test server, see
    /// `pushChannelConfigOf`); the recorder box on the local network speaks plain "ws".
    std::string scheme = "wss";
    /// A public channel is subscribed without authorisation and without a token.
    bool publicChannel = false;
    /// Adds the protocol, client and version query to the socket URL; the box takes none.
    bool clientQuery = true;
};

/// What production leaves at its defaults and tests replace.
struct PushChannelSeams
{
    /// The ping, reconnect and silence timers; Qt timers when absent.
    std::shared_ptr<TimerSource> timers;
    /// The TLS settings of the socket; the system's trust store when absent. Only tests set it, to
    /// trust their own certificate.
    std::optional<QSslConfiguration> ssl;
    /// Seeds the back-off jitter; a system-seeded generator when absent.
    std::optional<quint32> seed;
    /// How long past the server's activity time-out a connection may stay silent before it counts
    /// as dead (a half-open TCP connection reports nothing on its own).
    std::chrono::milliseconds silenceMargin{10'000};
    /// A fixed wait before each reconnection in place of the jittered back-off (the box: 1 s).
    std::optional<std::chrono::milliseconds> reconnectDelay;
};

/// The client of one private push channel over its own WebSocket connection (protocol 7). It
/// waits for the server's greeting, has the cloud API authorise the channel for that socket,
/// subscribes, keeps the connection alive with pings, reconnects with jittered back-off whenever
/// the socket goes away or falls silent, and hands the channel's events to its listeners.
/// Failures are logged, never reported to callers. Main thread only.
///
/// A server may flood it: a message larger than `maxMessageBytes` closes the connection (1009,
/// then the usual reconnect); at most `framesPerWindow` frames are handled per `frameWindow`,
/// and of those past it only the latest is kept and handled when the window ends (no honest
/// server sends that many, and for the hints to pull that most events are, the latest stands for
/// the others); and warnings caused by frames are logged once per `warningWindow`, the rest
/// summed up in one line at its end. The façade over its parts: the authorisation
/// (`PushChannelAuthorizer`), the frame budget (`PushFrameBudget`) and the warning throttle
/// (`PushWarningThrottle`).
class ReverbPushChannel : public std::enable_shared_from_this<ReverbPushChannel>
{
public:
    /// Far above any event of the cloud (a few hundred bytes), far below what a flood needs.
    static constexpr qint64 maxMessageBytes = 64 * 1024;
    /// Well above what voice signalling (candidates in bursts) or a busy sync channel sends.
    static constexpr int framesPerWindow = 200;
    static constexpr std::chrono::milliseconds frameWindow{1'000};
    static constexpr std::chrono::milliseconds warningWindow{10'000};

    static std::shared_ptr<ReverbPushChannel> create(PushChannelConfig config,
                                                     PushChannelSeams seams = PushChannelSeams{});
    ~ReverbPushChannel();
    ReverbPushChannel(const ReverbPushChannel &) = delete;
    ReverbPushChannel &operator=(const ReverbPushChannel &) = delete;

    /// Opens the socket once; a second call, or one after `disconnect`, does nothing. Completes as
    /// soon as the socket is being opened.
    QCoro::Task<> connect();
    /// The final stop: timers cancelled, socket closed (1000), both streams closed.
    QCoro::Task<> disconnect();
    /// Authorises and subscribes again on the current connection when the channel is connected
    /// but not subscribed: how a subscriber retries a refused channel.
    QCoro::Task<> reauthorize();

    /// Subscribes a further public channel over this channel's socket, on the current connection
    /// and again after every reconnection; frames that name it go to the returned stream (no
    /// replay), all others to `events()`. The subscription is made once per name; every call
    /// gives a stream over it. Closed by `disconnect`, which unsubscribes it.
    Stream<PushEvent> addPublicChannel(const std::string &name);

    /// No replay: a listener sees what arrives after it listens.
    Stream<PushEvent> events() const { return m_events.stream(); }
    /// No replay.
    Stream<PushChannelAuthorization> authorizations() const { return m_authorizations.stream(); }
    /// Every change of the socket's state; no replay.
    Stream<PushLifecycle> lifecycle() const { return m_lifecycle.stream(); }
    bool isConnected() const { return m_greeted; }

    const std::string &channelName() const { return m_config.channelName; }
    /// "wss://<host>:<port>/app/<key>?protocol=7&client=zavro-desktop&version=1.0.0"; without
    /// `clientQuery` the query is left out.
    std::string socketUrl() const;
    /// The ping interval for a server's activity time-out: 5 s less, within 10 to 120 s.
    static std::chrono::seconds pingInterval(std::chrono::seconds activityTimeout);

    bool isSubscribed() const { return m_subscribed; }
    int attempt() const { return m_attempt; }
    /// Frames of the open window that came past its budget (the latest of them is held).
    std::uint64_t framesPastBudget() const { return m_frames.pastBudget(); }

private:
    ReverbPushChannel(PushChannelConfig config, PushChannelSeams seams);

    void openSocket();
    void onSocketFailure(std::uint64_t generation, const std::string &message,
                         const std::string &error);
    void onSocketClosed(std::uint64_t generation, int closeCode);
    void scheduleReconnect();
    void dropSocket();
    void onFrame(const QString &text);
    void handleFrame(const QString &text);
    /// The frame's "data" as an object: an empty one when it has none or it is no object.
    nlohmann::ordered_json decodeData(const nlohmann::ordered_json &frame);
    /// True when the frame belonged to an added channel.
    bool onAddedChannelFrame(const std::string &channel, const std::string &event,
                             const nlohmann::ordered_json &frame);
    void subscribeAddedChannels();
    void onGreeting(const nlohmann::ordered_json &data);
    void armSilenceWatch(std::chrono::milliseconds window);
    void onSilence();
    void startPing(std::chrono::milliseconds interval);
    void send(const char *event, const nlohmann::ordered_json &data);
    QCoro::Task<> subscribeStep();
    void reportFailure(const std::string &message, bool expected, const std::string &error);
    void setLifecycle(PushLifecycle state);

    PushChannelConfig m_config;
    PushChannelSeams m_seams;
    std::shared_ptr<TimerSource> m_timers;
    QRandomGenerator m_random;
    ZavroLogger m_logger{"ReverbPushChannel"};
    PushChannelAuthorizer m_authorizer;
    PushWarningThrottle m_warnings;
    PushFrameBudget m_frames;
    TaskSet m_tasks;

    std::unique_ptr<QWebSocket> m_socket;
    // Each socket gets a new number; callbacks of a replaced socket compare it and do nothing.
    std::uint64_t m_generation = 0;
    // The current socket completed its opening handshake.
    bool m_socketOpen = false;
    std::optional<std::string> m_socketId;
    bool m_subscribed = false;
    bool m_greeted = false;
    std::optional<PushLifecycle> m_state;
    bool m_subscribing = false;
    bool m_started = false;
    bool m_disposed = false;
    int m_attempt = 0;
    bool m_expectedFailureLogged = false;
    bool m_unexpectedFailureLogged = false;
    std::chrono::milliseconds m_silenceWindow{0};
    std::chrono::milliseconds m_pingEvery{0};
    std::unique_ptr<OneShotTimer> m_pingTimer;
    std::unique_ptr<OneShotTimer> m_reconnectTimer;
    std::unique_ptr<OneShotTimer> m_silenceTimer;

    struct AddedChannel
    {
        std::string name;
        std::unique_ptr<StreamController<PushEvent>> events;
    };
    std::vector<AddedChannel> m_added;
    StreamController<PushEvent> m_events;
    StreamController<PushChannelAuthorization> m_authorizations;
    StreamController<PushLifecycle> m_lifecycle;
};

} // namespace zavro
