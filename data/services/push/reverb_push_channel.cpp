/*
 * Keeps one WebSocket to a push server alive and publishes the events of its main channel and of
 * public channels added to it. Opening a socket leads to the server's greeting, which brings the
 * socket id; with it the main channel is authorised and subscribed, while added channels are
 * subscribed at once. Frames pass the silence watch and the frame budget before they are handled.
 * A failure, close or silence drops the socket and schedules another attempt, until disconnect
 * ends the channel for good. Socket and timer callbacks hold the channel weakly, and socket
 * signals are matched to the current socket by generation.
 */
#include "data/services/push/reverb_push_channel.h"

#include "core/async/timer_source.h"
#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "core/result/failure.h"
#include "crdt/json/json_read.h"
#include "data/services/push/push_frame.h"
#include "domain/features/downloads/jittered_backoff.h"

#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

namespace zavro {

namespace {

using namespace std::chrono_literals;

constexpr auto kBackoffBase = std::chrono::microseconds(4s);
constexpr auto kBackoffCap = std::chrono::microseconds(60s);
constexpr auto kDefaultActivityTimeout = 30s;
constexpr const char *kClientName = "zavro-desktop";

} // namespace

// The channel has to be owned by a shared_ptr, because its callbacks and coroutines use
// weak_from_this and shared_from_this; on an object owned otherwise shared_from_this throws.
std::shared_ptr<ReverbPushChannel> ReverbPushChannel::create(PushChannelConfig config,
                                                             PushChannelSeams seams)
{
    return std::shared_ptr<ReverbPushChannel>(
        new ReverbPushChannel(std::move(config), std::move(seams)));
}

// Members are initialised in the order of their declaration, so the config, the seams, the timers
// and the warnings must be declared ahead of the members built from them. A given seed makes the
// reconnect delays repeatable.
ReverbPushChannel::ReverbPushChannel(PushChannelConfig config, PushChannelSeams seams)
    : m_config(std::move(config)), m_seams(std::move(seams)),
      m_timers(m_seams.timers ? m_seams.timers : qtTimerSource()),
      m_random(m_seams.seed ? QRandomGenerator(*m_seams.seed)
                            : QRandomGenerator(QRandomGenerator::system()->generate())),
      m_authorizer(m_config.authEndpoint, m_config.channelName, m_config.tokenProvider,
                   m_config.publicChannel),
      m_warnings(m_timers, warningWindow),
      m_frames(m_timers, framesPerWindow, frameWindow, m_warnings, [this](const QString &text) {
          // A listener may let go of the channel while a frame is handled.
          auto self = shared_from_this();
          handleFrame(text);
      })
{}

ReverbPushChannel::~ReverbPushChannel()
{
    m_tasks.close();
    if (m_socket) {
        // Cut before abort, which can emit signals while the channel is being destroyed.
        QObject::disconnect(m_socket.get(), nullptr, nullptr, nullptr);
        m_socket->abort();
    }
}

std::string ReverbPushChannel::socketUrl() const
{
    QUrl url;
    url.setScheme(QString::fromStdString(m_config.scheme));
    url.setHost(QString::fromStdString(m_config.host));
    url.setPort(m_config.port);
    url.setPath(QStringLiteral("/app/") + QString::fromStdString(m_config.appKey));
    if (m_config.clientQuery) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("protocol"), QStringLiteral("7"));
        query.addQueryItem(QStringLiteral("client"), QString::fromLatin1(kClientName));
        query.addQueryItem(QStringLiteral("version"), QStringLiteral("1.0.0"));
        url.setQuery(query);
    }
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// Pings 5 s before the server's time-out would run out, within 10 to 120 s: a time-out of 30 s
// gives 25 s, 12 s gives 10 s and 300 s gives 120 s.
std::chrono::seconds ReverbPushChannel::pingInterval(std::chrono::seconds activityTimeout)
{
    return std::clamp(activityTimeout - 5s, std::chrono::seconds(10s), std::chrono::seconds(120s));
}

QCoro::Task<> ReverbPushChannel::connect()
{
    // A second call does nothing, and neither does one after disconnect. The call does not wait
    // for the handshake: a connection that fails later is retried, not thrown.
    if (m_started || m_disposed)
        co_return;
    m_started = true;
    openSocket();
}

QCoro::Task<> ReverbPushChannel::disconnect()
{
    if (m_disposed)
        co_return;
    // A subscription may still be on its way to the server: it is ended too.
    if (m_subscribed || m_socketId) {
        nlohmann::ordered_json data = emptyObject();
        data["channel"] = m_config.channelName;
        send("pusher:unsubscribe", data);
    }
    // Added channels are subscribed only after the greeting, so before it there is nothing to end.
    if (m_greeted) {
        for (const auto &added : m_added) {
            nlohmann::ordered_json data = emptyObject();
            data["channel"] = added.name;
            send("pusher:unsubscribe", data);
        }
    }
    // Set before any listener is told, so that one calling connect or disconnect in response finds
    // the channel finished.
    m_disposed = true;
    m_started = false;
    m_reconnectTimer.reset();
    m_pingTimer.reset();
    m_silenceTimer.reset();
    m_frames.stop();
    m_warnings.flush(); // what was held back is still told
    m_greeted = false;
    setLifecycle(PushLifecycle::Disconnected);
    // Closed normally instead of aborted, so that the closing handshake follows the unsubscribe
    // frames. It is deleted on a later turn, since this call may come from within one of the
    // socket's own signals.
    if (auto socket = std::move(m_socket)) {
        QObject::disconnect(socket.get(), nullptr, nullptr, nullptr);
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        socket.release()->deleteLater();
    }
    m_socketId.reset();
    m_subscribed = false;
    // The list is emptied first, so a listener that reacts to the closing of its stream does not
    // meet a list being walked.
    for (const auto &added : std::exchange(m_added, {}))
        added.events->close();
    m_events.close();
    m_authorizations.close();
    m_lifecycle.close();
}

Stream<PushEvent> ReverbPushChannel::addPublicChannel(const std::string &name)
{
    // A name added before shares its stream and its one subscription.
    for (const auto &added : m_added)
        if (added.name == name)
            return added.events->stream();
    auto events = std::make_unique<StreamController<PushEvent>>();
    auto stream = events->stream();
    // After disconnect the caller gets a stream that has already ended instead of one that stays
    // silent.
    if (m_disposed) {
        events->close();
        return stream;
    }
    m_added.push_back(AddedChannel{name, std::move(events)});
    // Before the greeting the name is only recorded; onGreeting subscribes it then.
    if (m_greeted) {
        nlohmann::ordered_json data = emptyObject();
        data["channel"] = name;
        send("pusher:subscribe", data);
    }
    return stream;
}

// Runs at each accepted greeting, because a subscription belongs to one connection and is lost
// with it.
void ReverbPushChannel::subscribeAddedChannels()
{
    for (const auto &added : m_added) {
        nlohmann::ordered_json data = emptyObject();
        data["channel"] = added.name;
        send("pusher:subscribe", data);
    }
}

void ReverbPushChannel::setLifecycle(PushLifecycle state)
{
    // Only changes are announced, and the new state is stored before listeners hear of it.
    if (m_state == state)
        return;
    m_state = state;
    if (!m_lifecycle.isClosed())
        m_lifecycle.add(state);
}

QCoro::Task<> ReverbPushChannel::reauthorize()
{
    // Meant for a main channel that is connected but not subscribed. Without a socket id the step
    // returns at once, and the next greeting subscribes anyway.
    if (!m_started || m_disposed || m_subscribed)
        co_return;
    co_await subscribeStep();
}

void ReverbPushChannel::openSocket()
{
    if (m_disposed || !m_started)
        return;
    // Without a host no attempt can succeed, so no reconnect is scheduled.
    if (m_config.host.empty()) {
        m_logger.warning("reverb connect skipped: no host configured");
        return;
    }
    auto socket = std::make_unique<QWebSocket>(QString(), QWebSocketProtocol::VersionLatest);
    // Qt's defaults admit messages of up to 2 GiB; a larger one closes the connection (1009).
    socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
    if (m_seams.ssl)
        socket->setSslConfiguration(*m_seams.ssl);
    // Each socket's handlers keep the number it was opened with. When socket 1 has been replaced
    // by socket 2, a late signal of the first carries 1 against a current 2 and is ignored.
    const auto generation = ++m_generation;
    // Weak, so that the handlers stored in the socket do not keep alive the channel that owns it.
    std::weak_ptr<ReverbPushChannel> weak = weak_from_this();
    auto *raw = socket.get();
    QObject::connect(raw, &QWebSocket::textMessageReceived, raw,
                     [weak, generation](const QString &text) {
                         auto self = weak.lock();
                         if (self && self->m_socket && generation == self->m_generation)
                             self->onFrame(text);
                     });
    QObject::connect(raw, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), raw,
                     [weak, generation, raw](QAbstractSocket::SocketError) {
                         if (auto self = weak.lock()) {
                             self->onSocketFailure(generation, "reverb socket error",
                                                   raw->errorString().toStdString());
                         }
                     });
    QObject::connect(raw, &QWebSocket::connected, raw, [weak, generation] {
        auto self = weak.lock();
        if (self && self->m_socket && generation == self->m_generation)
            self->m_socketOpen = true;
    });
    QObject::connect(raw, &QWebSocket::disconnected, raw, [weak, generation, raw] {
        auto self = weak.lock();
        if (!self)
            return;
        // A socket that ends before its handshake completed never was ready: a failed attempt,
        // not a close by the server.
        if (!self->m_socketOpen) {
            self->onSocketFailure(generation, "reverb socket connect failed",
                                  raw->errorString().toStdString());
        } else {
            self->onSocketClosed(generation, static_cast<int>(raw->closeCode()));
        }
    });
    // Stored before open is called, because open can report an error before it returns and the
    // handlers ignore signals while m_socket is empty. The flags of the previous connection are
    // cleared before Connecting is announced.
    m_socket = std::move(socket);
    m_socketOpen = false;
    m_socketId.reset();
    m_subscribed = false;
    m_greeted = false;
    setLifecycle(PushLifecycle::Connecting);
    // Until the greeting names the server's activity time-out, the default one bounds how long
    // the opening handshake and the greeting may take.
    armSilenceWatch(std::chrono::milliseconds(kDefaultActivityTimeout) + m_seams.silenceMargin);
    try {
        // An exception from open takes the same path as a socket error: it is logged, then
        // retried.
        raw->open(QUrl(QString::fromStdString(socketUrl())));
    } catch (const std::exception &error) {
        reportFailure("reverb socket connect failed", isExpectedFailure(error), error.what());
        scheduleReconnect();
    }
}

void ReverbPushChannel::onSocketFailure(std::uint64_t generation, const std::string &message,
                                        const std::string &error)
{
    // One broken connection can signal both an error and a disconnect. The first empties m_socket
    // through scheduleReconnect, so the second stops here and counts as no further attempt.
    if (m_disposed || !m_socket || generation != m_generation)
        return;
    // Every error of the socket layer is a network condition the field sees daily.
    reportFailure(message, true, error);
    scheduleReconnect();
}

void ReverbPushChannel::onSocketClosed(std::uint64_t generation, int closeCode)
{
    if (m_disposed || !m_socket || generation != m_generation)
        return;
    // A close after a completed handshake is plain information and leaves the once-only failure
    // flags alone.
    m_logger.info("reverb socket closed (code=" + std::to_string(closeCode) + ")");
    scheduleReconnect();
}

// Ends everything tied to one connection but keeps the added channels and the attempt count, which
// the next connection needs.
void ReverbPushChannel::dropSocket()
{
    m_pingTimer.reset();
    m_silenceTimer.reset();
    // A held frame belongs to the socket that goes.
    m_frames.reset();
    if (auto socket = std::move(m_socket)) {
        // The socket may be the one whose signal is running: it goes on the next turn.
        QObject::disconnect(socket.get(), nullptr, nullptr, nullptr);
        // Drops the connection at once, without the closing handshake that disconnect allows for.
        socket->abort();
        socket.release()->deleteLater();
    }
    m_socketId.reset();
    m_subscribed = false;
    m_greeted = false;
    setLifecycle(PushLifecycle::Disconnected);
}

void ReverbPushChannel::scheduleReconnect()
{
    if (m_disposed || !m_started)
        return;
    // The socket goes even when an attempt is already pending, so no old connection lives on
    // beside the new one.
    dropSocket();
    // A pending attempt keeps its time; starting over would count one outage twice and push the
    // attempt back.
    if (m_reconnectTimer && m_reconnectTimer->isActive())
        return;
    // Grows until a greeting sets it to zero, not merely until a socket opens. A server that
    // accepts connections and drops them before greeting therefore still meets growing delays.
    ++m_attempt;
    const auto delayMs = m_seams.reconnectDelay
                             ? *m_seams.reconnectDelay
                             : std::chrono::duration_cast<std::chrono::milliseconds>(
                                   jitteredBackoff(kBackoffBase, kBackoffCap, m_random, m_attempt));
    m_logger.info("reverb reconnect in " + std::to_string(delayMs.count()) + " ms (attempt " +
                  std::to_string(m_attempt) + ")");
    std::weak_ptr<ReverbPushChannel> weak = weak_from_this();
    m_reconnectTimer = m_timers->createTimer([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_reconnectTimer.reset();
        self->openSocket();
    });
    m_reconnectTimer->start(delayMs);
}

// Logs the first failure of each sort in full and later ones as information, until a greeting
// clears both flags. Expected and unexpected failures have separate flags, so a common network
// error does not hide the first unexpected one.
void ReverbPushChannel::reportFailure(const std::string &message, bool expected,
                                      const std::string &error)
{
    bool &logged = expected ? m_expectedFailureLogged : m_unexpectedFailureLogged;
    if (!logged) {
        logged = true;
        m_logger.failure(message, expected, ErrorInfo("SocketException", error));
        return;
    }
    m_logger.info(message + " (still failing): " + error);
}

void ReverbPushChannel::armSilenceWatch(std::chrono::milliseconds window)
{
    // Remembered so that onFrame can restart the watch with the length now in force.
    m_silenceWindow = window;
    std::weak_ptr<ReverbPushChannel> weak = weak_from_this();
    if (!m_silenceTimer) {
        m_silenceTimer = m_timers->createTimer([weak] {
            if (auto self = weak.lock())
                self->onSilence();
        });
    }
    m_silenceTimer->start(window);
}

// A connection can die without the socket noticing. No frame within the window counts as a loss
// and takes the usual reconnect path.
void ReverbPushChannel::onSilence()
{
    if (m_disposed || !m_socket)
        return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_silenceWindow);
    m_logger.info("reverb connection silent for " + std::to_string(seconds.count()) +
                  " s; reconnecting");
    scheduleReconnect();
}

void ReverbPushChannel::startPing(std::chrono::milliseconds interval)
{
    m_pingEvery = interval;
    std::weak_ptr<ReverbPushChannel> weak = weak_from_this();
    // Each greeting replaces the timer. It fires once and is started again after every ping, so
    // dropping it is enough to end the pings.
    m_pingTimer = m_timers->createTimer([weak] {
        auto self = weak.lock();
        if (!self || !self->m_pingTimer)
            return;
        self->send("pusher:ping", emptyObject());
        // Looked at again because whatever the send sets off may have dropped the connection, and
        // the timer with it.
        if (self->m_pingTimer)
            self->m_pingTimer->start(self->m_pingEvery);
    });
    m_pingTimer->start(interval);
}

void ReverbPushChannel::send(const char *event, const nlohmann::ordered_json &data)
{
    // Without a socket the message is discarded, not queued; subscriptions are sent anew after the
    // next greeting.
    if (!m_socket)
        return;
    nlohmann::ordered_json frame = emptyObject();
    frame["event"] = event;
    frame["data"] = data;
    const auto text = QString::fromStdString(BoundedJson::dump(frame));
    // Qt returns the number of bytes sent, hence the comparison with the UTF-8 size. A short count
    // is reported only when the socket is also not connected.
    if (m_socket->sendTextMessage(text) != text.toUtf8().size() &&
        m_socket->state() != QAbstractSocket::ConnectedState) {
        m_logger.warning("reverb send failed", ErrorInfo("SocketException", "socket not open"));
    }
}

nlohmann::ordered_json ReverbPushChannel::decodeData(const nlohmann::ordered_json &frame)
{
    // Unreadable data costs a throttled warning but not the event, which goes on with an empty
    // object.
    auto data = pushFrameData(frame);
    if (!data) {
        m_warnings.warn("data", "reverb data parse failed", ErrorInfo(data.failure()));
        return emptyObject();
    }
    return std::move(data).value();
}

void ReverbPushChannel::onFrame(const QString &text)
{
    // Any frame shows the connection is alive.
    if (m_silenceTimer)
        m_silenceTimer->start(m_silenceWindow);
    // Comes after the watch is restarted, so even frames the budget drops count as a sign of life.
    m_frames.admit(text);
}

void ReverbPushChannel::handleFrame(const QString &text)
{
    auto parsed = parsePushFrame(text.toStdString());
    if (!parsed) {
        m_warnings.warn("frame", "reverb frame parse failed", ErrorInfo(parsed.failure()));
        return;
    }
    if (!*parsed)
        return;
    const auto &frame = (*parsed)->message;
    const auto &event = (*parsed)->event;
    // Only a frame that names an added channel ends here. Frames without a channel, such as the
    // greeting and the pings, go on below.
    if (const auto &channel = (*parsed)->channel;
        channel && *channel != m_config.channelName && onAddedChannelFrame(*channel, event, frame))
        return;
    if (event == "pusher:connection_established") {
        onGreeting(decodeData(frame));
    } else if (event == "pusher:ping") {
        send("pusher:pong", emptyObject());
    } else if (event == "pusher:pong") {
        // The answer to our own ping: its arrival already restarted the silence watch.
    } else if (event == "pusher:error") {
        const auto data = frame.find("data");
        m_warnings.warn("protocol",
                        "reverb protocol error: " +
                            (data == frame.end() ? std::string("null") : BoundedJson::dump(*data)));
    } else if (event == "pusher_internal:subscription_succeeded") {
        m_logger.info("reverb subscribed to " + m_config.channelName);
        // Set before the announcement, so a listener that calls reauthorize in response finds
        // nothing to do.
        m_subscribed = true;
        m_authorizations.add(PushChannelSubscribed{});
    } else if (event == "pusher:subscription_error") {
        const auto data = decodeData(frame);
        std::optional<int> status;
        const auto it = data.find("status");
        if (it != data.end() && it->is_number())
            status = static_cast<int>(it->get<double>());
        m_warnings.warn("refused", "reverb subscription to " + m_config.channelName + " refused: " +
                                       (status ? std::to_string(*status) : std::string("null")));
        // Leaves the way open for reauthorize, which does nothing while the channel counts as
        // subscribed.
        m_subscribed = false;
        m_authorizations.add(PushChannelAuthorizationFailed{status});
    } else if (!m_events.isClosed()) {
        m_events.add(PushEvent{event, decodeData(frame)});
    }
}

// Returns true once the channel is known, even when the event is then ignored, so that handleFrame
// does not treat it as one of the main channel.
bool ReverbPushChannel::onAddedChannelFrame(const std::string &channel, const std::string &event,
                                            const nlohmann::ordered_json &frame)
{
    const auto it = std::find_if(m_added.begin(), m_added.end(),
                                 [&](const AddedChannel &added) { return added.name == channel; });
    if (it == m_added.end())
        return false;
    if (event == "pusher_internal:subscription_succeeded") {
        m_logger.info("reverb subscribed to " + channel);
    } else if (event == "pusher:subscription_error") {
        m_warnings.warn("refused", "reverb subscription to " + channel + " refused");
    } else if (event.rfind("pusher", 0) != 0 && !it->events->isClosed()) {
        // The protocol's own events ("pusher:…", "pusher_internal:…") are no channel events.
        it->events->add(PushEvent{event, decodeData(frame)});
    }
    return true;
}

void ReverbPushChannel::onGreeting(const nlohmann::ordered_json &data)
{
    // The greeting proves the server answers, so the next outage starts again with the shortest
    // delays and a full log line.
    m_attempt = 0;
    m_expectedFailureLogged = false;
    m_unexpectedFailureLogged = false;
    const auto socketId = jsonText(data, "socket_id");
    // Without an id nothing can be authorised, so the connection stays ungreeted. The silence
    // watch keeps the window openSocket gave it.
    if (!socketId) {
        m_warnings.warn("greeting", "reverb connection_established without socket_id: " +
                                        BoundedJson::dump(data));
        return;
    }
    std::chrono::seconds activity = kDefaultActivityTimeout;
    const auto it = data.find("activity_timeout");
    if (it != data.end() && it->is_number()) {
        const double value = it->get<double>();
        // The range is checked before the cast to keep it defined. 45.9 gives 45 s, while a
        // negative or too large value leaves the default of 30 s.
        if (value >= 0 && value < 86400.0)
            activity = std::chrono::seconds(static_cast<std::int64_t>(value));
    }
    // The ping is meant to draw an answer before the silence watch ends: with 30 s of activity it
    // goes out after 25 s, and the watch waits 30 s plus the margin.
    startPing(pingInterval(activity));
    armSilenceWatch(std::chrono::milliseconds(activity) + m_seams.silenceMargin);
    // The id and the flags are in place before Connected is announced and before the subscribe
    // step, which returns at once without an id.
    m_socketId = *socketId;
    m_subscribed = false;
    m_greeted = true;
    setLifecycle(PushLifecycle::Connected);
    // Not awaited: the added channels are public and need no authorisation, so they do not wait
    // for the main channel's answer.
    m_tasks.start(subscribeStep());
    subscribeAddedChannels();
}

QCoro::Task<> ReverbPushChannel::subscribeStep()
{
    if (!m_socketId || m_subscribing)
        co_return;
    // Keeps the channel alive while the authorisation is awaited, even if its owner lets go of it.
    auto self = shared_from_this();
    m_subscribing = true;
    // A greeting of a newer socket that arrives while an authorisation is in flight finds the
    // step busy; the answer for the old socket is then discarded and the new one authorised, so
    // the fresh connection does not stay unsubscribed.
    std::optional<nlohmann::ordered_json> response;
    std::string socketId;
    do {
        // Copied, because m_socketId may change during the wait. If "1.1" is being authorised when
        // a greeting brings "2.7", the two differ afterwards and the loop runs again for "2.7".
        socketId = *m_socketId;
        auto grant = co_await m_authorizer.authorize(socketId, [this] { return m_disposed; });
        if (grant.refused && !m_disposed)
            m_authorizations.add(PushChannelAuthorizationFailed{grant.status});
        response = std::move(grant.answer);
    } while (!m_disposed && m_socketId && *m_socketId != socketId);
    m_subscribing = false;
    // An empty m_socketId also differs from the copy, so an answer that arrives after the
    // connection was lost is thrown away.
    if (m_disposed || !response || m_socketId != socketId)
        co_return;
    nlohmann::ordered_json data = emptyObject();
    data["channel"] = m_config.channelName;
    // The server's answer supplies these fields only when they are texts. A public channel's empty
    // answer gives a subscription with the channel name alone.
    if (const auto auth = jsonText(*response, "auth"))
        data["auth"] = *auth;
    if (const auto channelData = jsonText(*response, "channel_data"))
        data["channel_data"] = *channelData;
    // Sending is not yet being subscribed: m_subscribed turns true when the server confirms it in
    // handleFrame.
    send("pusher:subscribe", data);
}

} // namespace zavro
