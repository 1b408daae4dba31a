/*
 * Carries voice calls and voice events over whichever recorder connection is currently active.
 * Connection changes arrive through one subscription, which updates readiness and attaches or ends
 * the event stream. Events run from the connection's raw channel through a filter and parser into
 * a controller that serves one session at a time. Calls take the current connection when they
 * start and fail at once when there is none. The raw subscription, the controller and the session
 * id belong together and are reset together.
 */
#include "data/repositories/voice/recorder_voice_transport_impl.h"

#include "data/repositories/box/box_repo_impl.h"
#include "data/repositories/voice/voice_wire.h"
#include "data/services/push/reverb_push_channel.h"
#include "data/services/remote/box/zavro_box_api.h"
#include "data/services/remote/box/zavro_box_connection.h"

#include "core/json/bounded_json.h"
#include "core/locator/service_locator.h"
#include "core/stream/safe_catch.h"

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

// The shared answer of every call made without a connection; nothing is sent or queued for later.
Failure noConnection()
{
    return Failure::notAvailable("box connection", "Funk requires an active recorder connection");
}

} // namespace

RecorderVoiceTransportImpl::RecorderVoiceTransportImpl(
    Stream<std::shared_ptr<ZavroBoxConnection>> connections)
{
    m_connectionSub =
        connections.listen([this](const std::shared_ptr<ZavroBoxConnection> &connection) {
            onConnection(connection);
        });
}

RecorderVoiceTransportImpl::~RecorderVoiceTransportImpl()
{
    // The connection subscription goes first so that no late change can attach a new raw stream,
    // then the raw one so that no event reaches a closing controller. Both callbacks capture
    // `this`.
    m_connectionSub.cancel();
    m_raw.cancel();
    if (m_events)
        m_events->close();
    m_ready.close();
}

void RecorderVoiceTransportImpl::onConnection(const std::shared_ptr<ZavroBoxConnection> &connection)
{
    // Read before the member is overwritten. It tells a lost connection from a first report of
    // none: a stream requested before any connection existed must stay open and wait, while one
    // whose connection is lost must end.
    const bool hadConnection = m_connection != nullptr;
    m_connection = connection;
    // Announced after `m_connection` is set, so a listener that answers with a call finds the new
    // state.
    m_ready.add(connection != nullptr);
    if (connection)
        attachRawEvents();
    else if (hadConnection)
        closeEventStream();
}

Stream<VoiceEvent> RecorderVoiceTransportImpl::events(const std::string &sessionId)
{
    // Repeated requests for the same session share one controller. After a lost connection the
    // session is cleared, so the same request builds a new stream.
    if (m_eventSession == sessionId && m_events)
        return m_events->stream();
    closeEventStream();
    m_events = std::make_unique<StreamController<VoiceEvent>>();
    m_eventSession = sessionId;
    // Does nothing without a connection; `onConnection` attaches the waiting stream once one
    // arrives.
    attachRawEvents();
    return m_events->stream();
}

void RecorderVoiceTransportImpl::attachRawEvents()
{
    // Needs a connection, a session and a controller. The check for an active subscription keeps a
    // repeated call from delivering each event twice.
    if (!m_connection || !m_eventSession || !m_events || m_raw.isActive())
        return;
    auto raw = m_connection->subscribeToVoiceChannel(*m_eventSession);
    // An error on the raw stream is only logged; listeners do not see it and their stream stays
    // open.
    m_raw = raw.listen([this](const PushEvent &event) { handleRawEvent(event); },
                       [this](std::exception_ptr error) {
                           m_logger.warning("voice channel stream error", ErrorInfo::of(error));
                       });
    m_logger.debug("voice event stream attached for " + *m_eventSession);
}

void RecorderVoiceTransportImpl::handleRawEvent(const PushEvent &event)
{
    // Searching backwards from position 0 tests for the prefix alone: "voice:x" passes,
    // "my-voice:x" does not.
    if (event.name.rfind("voice:", 0) != 0)
        return;
    // The payload may be an object or a string holding the JSON text of one; both end up as the
    // same object. The string "[1]" decodes but is no object, so it is dropped below like an empty
    // string or a number.
    std::optional<Json> object;
    if (event.data.is_object()) {
        object = event.data;
    } else if (event.data.is_string() && !event.data.get<std::string>().empty()) {
        auto decoded =
            BoundedJson::parseAs("voice event payload", event.data.get_ref<const std::string &>());
        if (!decoded)
            m_logger.warning(decoded.failure().messageOrKind());
        else if (decoded->is_object())
            object = std::move(decoded).value();
    }
    if (!object) {
        m_logger.debug("ignoring voice event with non-object payload");
        return;
    }
    // Two levels to check: the parse can fail, or succeed without yielding an event. Both are
    // dropped, so one odd message does not end the stream.
    auto parsed = voiceEventFromWire(event.name, *object);
    if (!parsed || !parsed.value()) {
        m_logger.debug("ignoring unparsable voice event " + event.name);
        return;
    }
    if (m_events)
        m_events->add(*parsed.value());
}

// Ends the raw subscription before the controller, and clears both members before listeners hear
// of the end. A listener that calls `events` from there finds no old state and gets a fresh
// controller.
void RecorderVoiceTransportImpl::closeEventStream()
{
    m_raw.cancel();
    if (m_events) {
        // Listeners may ask for a new stream while they hear the end of this one.
        auto ending = std::move(m_events);
        m_eventSession.reset();
        ending->close();
        // Falling through would reset the session id that a listener may just have set by asking
        // for a new stream.
        return;
    }
    m_eventSession.reset();
}

// Returns a shared owner instead of a reference: each call keeps it in a local, so the connection
// survives the wait even if `onConnection` replaces the member meanwhile.
std::shared_ptr<ZavroBoxConnection> RecorderVoiceTransportImpl::connectionForCall() const
{
    return m_connection;
}

QCoro::Task<Result<std::vector<VoiceChannelInfo>>>
RecorderVoiceTransportImpl::listChannels(std::string sessionId)
{
    auto connection = connectionForCall();
    if (!connection)
        co_return noConnection();
    auto call = connection->api().listVoiceChannels(std::move(sessionId));
    auto answer = co_await std::move(call);
    // A failed request is passed on unchanged; only a successful answer is converted from its wire
    // form.
    if (!answer)
        co_return answer.failure();
    co_return voiceChannelsFromWire(answer.value());
}

QCoro::Task<Result<VoiceChannelInfo>>
RecorderVoiceTransportImpl::createChannel(std::string sessionId, std::string name)
{
    auto connection = connectionForCall();
    if (!connection)
        co_return noConnection();
    auto call = connection->api().createVoiceChannel(std::move(sessionId), std::move(name));
    auto answer = co_await std::move(call);
    if (!answer)
        co_return answer.failure();
    co_return voiceChannelFromWire(answer.value());
}

QCoro::Task<Result<VoiceJoinResult>>
RecorderVoiceTransportImpl::join(std::string channelId, std::string displayName, bool listenOnly,
                                 std::optional<std::string> memberToken)
{
    auto connection = connectionForCall();
    if (!connection)
        co_return noConnection();
    // The API takes these arguments in another order than this method: the display name comes
    // last, after the member token.
    auto call = connection->api().joinVoiceChannel(std::move(channelId), listenOnly,
                                                   std::move(memberToken), std::move(displayName));
    auto answer = co_await std::move(call);
    if (!answer)
        co_return answer.failure();
    co_return voiceJoinFromWire(answer.value());
}

QCoro::Task<Result<void>> RecorderVoiceTransportImpl::leave(std::string channelId,
                                                            std::string memberToken)
{
    auto connection = connectionForCall();
    if (!connection)
        co_return noConnection();
    auto call = connection->api().leaveVoiceChannel(std::move(channelId), std::move(memberToken));
    co_return co_await std::move(call);
}

QCoro::Task<Result<void>> RecorderVoiceTransportImpl::heartbeat(std::string channelId,
                                                                std::string memberToken)
{
    auto connection = connectionForCall();
    if (!connection)
        co_return noConnection();
    // Sends a single heartbeat. No timer runs here, so repeating it is up to the caller.
    auto call = connection->api().voiceHeartbeat(std::move(channelId), std::move(memberToken));
    co_return co_await std::move(call);
}

QCoro::Task<Result<void>> RecorderVoiceTransportImpl::setSpeaking(std::string channelId,
                                                                  std::string memberToken,
                                                                  bool speaking)
{
    auto connection = connectionForCall();
    if (!connection)
        co_return noConnection();
    auto call =
        connection->api().setVoiceSpeaking(std::move(channelId), std::move(memberToken), speaking);
    co_return co_await std::move(call);
}

QCoro::Task<Result<void>>
RecorderVoiceTransportImpl::sendSignal(std::string channelId, VoiceSignalKind kind,
                                       std::string memberToken, std::string payload, std::string to)
{
    auto connection = connectionForCall();
    if (!connection)
        co_return noConnection();
    // The kind travels as its wire name, while the payload is forwarded without being looked at.
    auto call = connection->api().sendVoiceSignal(std::move(channelId), voiceSignalKindName(kind),
                                                  std::move(memberToken), std::move(payload),
                                                  std::move(to));
    co_return co_await std::move(call);
}

void injectVoiceTransport(ServiceLocator &locator)
{
    // A transport that is already registered wins, so calling this twice changes nothing.
    if (locator.isRegistered<RecorderVoiceTransport>())
        return;
    // The box repository is looked up when the transport is created, not at registration, so it
    // may be registered later than this. The factory refers to the locator, which must therefore
    // outlive it.
    locator.registerLazySingleton<RecorderVoiceTransport>(
        [&locator]() -> std::shared_ptr<RecorderVoiceTransport> {
            return std::make_shared<RecorderVoiceTransportImpl>(
                locator.get<BoxRepoImpl>()->watchActiveConnection());
        });
}

} // namespace zavro
