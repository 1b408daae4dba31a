/*
 * Keeps a WebRTC connection for each other member of a voice channel and negotiates it with
 * offers, answers and ICE candidates sent through the outbox. Syncing, signal handling, dropping
 * all peers and rebuilding run as steps of one serial chain, so they do not interleave at a
 * co_await. Stack callbacks, timers and dispose run outside that chain, which is why code checks
 * m_disposed and holds() again after a wait. Call start before syncPeers: it sets the own peer id,
 * the sender and the microphone stream that new connections use.
 */
#include "app/features/voice/web_rtc_voice_engine.h"

#include "app/features/voice/voice_ice_queue.h"
#include "app/features/voice/voice_level_meter.h"
#include "app/features/voice/voice_microphone.h"
#include "app/features/voice/voice_signal_outbox.h"
#include "app/features/voice/voice_watch_timers.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"
#include "core/async/uncaught_error.h"

#include <algorithm>

namespace zavro {

using Json = nlohmann::ordered_json;

// The engine must be owned by a shared_ptr, since its coroutines call shared_from_this, which
// throws std::bad_weak_ptr otherwise.
std::shared_ptr<WebRtcVoiceEngine> WebRtcVoiceEngine::create(WebRtcVoiceEngineOptions options)
{
    return std::shared_ptr<WebRtcVoiceEngine>(new WebRtcVoiceEngine(std::move(options)));
}

// Members are initialised in the order of their declaration, so m_options and m_logger must stay
// declared ahead of the parts built from them. The parts read m_options because the parameter has
// been moved from.
WebRtcVoiceEngine::WebRtcVoiceEngine(WebRtcVoiceEngineOptions options)
    : m_options(std::move(options)), m_timers(std::make_unique<VoiceWatchTimers>(m_options.timers)),
      m_ice(std::make_unique<VoiceIceQueue>()), m_meter(std::make_unique<VoiceLevelMeter>()),
      m_microphone(std::make_unique<VoiceMicrophone>(m_options.microphoneFactory, m_logger)),
      m_outbox(std::make_unique<VoiceSignalOutbox>(m_logger)), m_tasks(std::make_unique<TaskSet>())
{}

// No shared_ptr owns the engine any more, so callbacks raised while the connections close cannot
// lock their weak pointer and do nothing.
WebRtcVoiceEngine::~WebRtcVoiceEngine()
{
    if (!m_disposed)
        dispose();
}

// Without STUN or TURN servers a connection gathers host candidates only, so members need a direct
// network route to each other.
Json WebRtcVoiceEngine::peerConnectionConfig()
{
    return Json{{"iceServers", Json::array()}, {"sdpSemantics", "unified-plan"}};
}

// Used for offers and answers alike: audio is received even in listen-only mode, video not at all.
Json WebRtcVoiceEngine::sdpConstraints()
{
    return Json{{"mandatory", {{"OfferToReceiveAudio", true}, {"OfferToReceiveVideo", false}}},
                {"optional", Json::array()}};
}

Json WebRtcVoiceEngine::microphoneConstraints()
{
    return Json{
        {"audio",
         {{"echoCancellation", true}, {"noiseSuppression", true}, {"autoGainControl", true}}},
        {"video", false}};
}

Stream<std::map<std::string, double>> WebRtcVoiceEngine::watchIncomingAudioLevels() const
{
    return m_meter->watch();
}

const std::shared_ptr<VoiceMediaStream> &WebRtcVoiceEngine::localStream() const
{
    return m_microphone->stream();
}

std::size_t WebRtcVoiceEngine::queuedIceCount(const std::string &peerId) const
{
    return m_ice->count(peerId);
}

void WebRtcVoiceEngine::after(std::chrono::milliseconds delay, std::function<void()> action)
{
    if (m_disposed)
        return;
    std::weak_ptr<WebRtcVoiceEngine> weak = weak_from_this();
    m_timers->after(delay, [weak, action = std::move(action)] {
        // The lock keeps the engine alive while the action runs, which is what lets the watches
        // below capture a plain this.
        if (auto self = weak.lock())
            action();
    });
}

// Waits for its turn in the chain, runs the operation and turns an exception into a failed Result.
// An operation must not await another enqueue: that step would wait for this turn to end, and this
// turn for that step.
QCoro::Task<Result<void>> WebRtcVoiceEngine::enqueue(std::function<QCoro::Task<>()> operation)
{
    auto keep = shared_from_this();
    auto entering = m_chain.enter();
    // The next step enters when this handle is destroyed, so it has to stay in scope until the
    // operation has been awaited.
    const auto turn = co_await std::move(entering);
    Result<void> result;
    try {
        auto task = operation();
        co_await std::move(task);
    } catch (...) {
        result = Failure::unknown(describeError(std::current_exception()).text);
    }
    co_return result;
}

QCoro::Task<> WebRtcVoiceEngine::start(bool listenOnly, std::string selfPeerId,
                                       VoiceSignalSender sender)
{
    auto keep = shared_from_this();
    if (m_disposed)
        co_return;
    m_selfPeerId = std::move(selfPeerId);
    m_outbox->setSender(std::move(sender));
    // A repeated start keeps the running poll timer instead of making a second one.
    if (!m_levelTimer)
        scheduleLevelPoll();
    if (m_options.audioSessionConfigurator) {
        try {
            auto configure = m_options.audioSessionConfigurator();
            co_await std::move(configure);
        } catch (...) {
            // Voice goes on without the configured audio session; the failure is only logged.
            m_logger.warning("configuring voice audio session failed",
                             describeError(std::current_exception()));
        }
    }
    // No stream is opened, so createPeer asks for receive-only audio.
    if (listenOnly) {
        m_logger.info("starting voice engine in listen-only mode");
        co_return;
    }
    // createPeer adds tracks just once, as it makes a connection, so the microphone has to be open
    // before peers are synced if they are to hear this member.
    auto opening = m_microphone->open(microphoneConstraints());
    co_await std::move(opening);
}

QCoro::Task<Result<void>> WebRtcVoiceEngine::syncPeers(std::vector<VoiceMember> members)
{
    auto keep = shared_from_this();
    auto step = enqueue([this, members = std::move(members)] { return doSyncPeers(members); });
    co_return co_await std::move(step);
}

QCoro::Task<Result<void>> WebRtcVoiceEngine::handleSignal(VoiceSignalEvent signal)
{
    auto keep = shared_from_this();
    auto step = enqueue([this, signal = std::move(signal)] { return doHandleSignal(signal); });
    co_return co_await std::move(step);
}

QCoro::Task<Result<void>> WebRtcVoiceEngine::dropAllPeers()
{
    auto keep = shared_from_this();
    auto step = enqueue([this] { return doDropAllPeers(); });
    co_return co_await std::move(step);
}

QCoro::Task<> WebRtcVoiceEngine::doSyncPeers(std::vector<VoiceMember> members)
{
    auto keep = shared_from_this();
    if (m_disposed)
        co_return;
    // Skips empty ids, the own id and duplicates but keeps the order: with own id "b", the members
    // c, "", b, a, c give c, a.
    std::vector<std::string> wanted;
    for (const auto &member : members)
        if (!member.peerId.empty() && member.peerId != m_selfPeerId &&
            std::find(wanted.begin(), wanted.end(), member.peerId) == wanted.end())
            wanted.push_back(member.peerId);
    // Also the gate for doHandleSignal: a signal from a peer that is not in this set is discarded.
    m_members = std::set<std::string>(wanted.begin(), wanted.end());
    // The ids are copied because dropPeer erases from m_peers, which would invalidate an iterator
    // over it.
    std::vector<std::string> current;
    for (const auto &[peer, connection] : m_peers)
        current.push_back(peer);
    for (const auto &peer : current)
        if (!m_members.count(peer))
            dropPeer(peer);
    for (const auto &peer : wanted) {
        // dispose does not wait for the chain, so it may have run while the previous offer was
        // awaited.
        if (m_disposed)
            co_return;
        // A connection that exists is left alone, so repeated syncs do not disturb running audio.
        if (m_peers.count(peer))
            continue;
        auto connection = createPeer(peer);
        // Where offersTo says no, the new connection waits for the other side's offer; the watch
        // set by createPeer covers the case that none comes.
        if (offersTo(peer)) {
            auto offer = offerTo(peer, connection);
            co_await std::move(offer);
        }
    }
}

WebRtcVoiceEngine::Connection WebRtcVoiceEngine::createPeer(const std::string &peerId)
{
    // Both checks throw before m_peers changes, so no half-made peer stays behind and the
    // enclosing step ends with a failure.
    if (!m_options.peerConnectionFactory)
        throw std::runtime_error("no WebRTC stack");
    auto connection = m_options.peerConnectionFactory(peerConnectionConfig());
    if (!connection)
        throw std::runtime_error("the WebRTC stack made no connection");
    if (const auto &stream = m_microphone->stream(); !stream) {
        connection->addReceiveOnlyAudio();
    } else {
        for (const auto &track : stream->audioTracks())
            connection->addTrack(track, stream);
    }
    // The connection owns these callbacks and the engine owns the connection, so strong captures
    // would form a cycle and neither would be freed.
    std::weak_ptr<WebRtcVoiceEngine> weakSelf = weak_from_this();
    std::weak_ptr<VoicePeerConnection> weakConnection = connection;
    VoicePeerCallbacks callbacks;
    callbacks.onConnectionState = [weakSelf, weakConnection, peerId](VoicePeerState state) {
        auto self = weakSelf.lock();
        auto c = weakConnection.lock();
        if (self && c)
            self->onConnectionState(peerId, c, state);
    };
    callbacks.onIceConnectionState = [weakSelf, weakConnection, peerId](VoiceIceState state) {
        auto self = weakSelf.lock();
        auto c = weakConnection.lock();
        if (self && c)
            self->onIceState(peerId, c, state);
    };
    callbacks.onIceCandidate = [weakSelf, weakConnection,
                                peerId](std::optional<VoiceIceCandidate> candidate) {
        auto self = weakSelf.lock();
        auto c = weakConnection.lock();
        // The end-of-candidates mark, given as none or as an empty candidate, is not sent to the
        // peer.
        if (!self || !c || self->m_disposed || !candidate || candidate->candidate.empty())
            return;
        // A late candidate of a replaced connection would not match the session that the peer now
        // negotiates.
        if (!self->holds(peerId, c))
            return;
        self->sendSignal(peerId, VoiceSignalKind::Ice, encodeVoiceIce(*candidate));
    };
    // The stack plays received audio itself.
    callbacks.onTrack = [] {};
    connection->setCallbacks(std::move(callbacks));
    // Registered before any description is set, because the candidates which follow are sent only
    // for a connection that holds() recognises.
    m_peers[peerId] = connection;
    watchUnconnectedPeer(peerId, connection);
    return connection;
}

QCoro::Task<> WebRtcVoiceEngine::offerTo(std::string peerId, Connection connection)
{
    auto keep = shared_from_this();
    // One offer per connection: the entry stays until dropPeer removes it or the offer fails, and
    // a second call returns here.
    if (!m_offered.insert(peerId).second)
        co_return;
    std::optional<ErrorInfo> failed;
    try {
        auto create = connection->createOffer(sdpConstraints());
        auto offer = co_await std::move(create);
        // Refusals by the stack become exceptions, so that one catch block handles them together
        // with a failing send.
        if (!offer)
            throw std::runtime_error(offer.failure().toString());
        auto install = connection->setLocalDescription(offer.value());
        auto installed = co_await std::move(install);
        if (!installed)
            throw std::runtime_error(installed.failure().toString());
        if (m_disposed)
            co_return;
        // Noted before the send, so if the sender throws, the offer still counts as unanswered and
        // the watch rebuilds the connection after offerAnswerTimeout.
        m_pendingOffers[peerId] = connection;
        watchUnansweredOffer(peerId, connection);
        auto send = m_outbox->send(peerId, VoiceSignalKind::Offer, offer.value().sdp);
        co_await std::move(send);
    } catch (...) {
        failed = describeError(std::current_exception());
    }
    if (failed) {
        // If the connection has been dropped meanwhile, the entry is no longer this offer's to
        // remove.
        if (holds(peerId, connection))
            m_offered.erase(peerId);
        m_logger.warning("offer to " + peerId + " failed", *failed);
    }
}

QCoro::Task<> WebRtcVoiceEngine::doHandleSignal(VoiceSignalEvent signal)
{
    auto keep = shared_from_this();
    // Signals addressed to another peer id end here.
    if (m_disposed || signal.to != m_selfPeerId)
        co_return;
    const std::string kind = voiceSignalKindName(signal.kind);
    const std::string &from = signal.from;
    // Only a member of the joined channel may reach this engine.
    if (from.empty() || from == m_selfPeerId || !m_members.count(from)) {
        m_logger.debug("discarding " + kind + " from non-member " + from);
        co_return;
    }
    Connection connection;
    if (const auto it = m_peers.find(from); it != m_peers.end())
        connection = it->second;
    // Only an offer can open a connection. This is how the side that does not offer gets its new
    // one after rebuildFailed has dropped the old.
    if (!connection && signal.kind == VoiceSignalKind::Offer)
        connection = createPeer(from);
    // An answer or candidate without a connection belongs to one that has been dropped.
    if (!connection) {
        m_logger.debug("discarding stale " + kind + " from " + from);
        co_return;
    }
    std::optional<ErrorInfo> failed;
    try {
        if (signal.kind == VoiceSignalKind::Ice) {
            const auto candidate = parseVoiceIce(signal.payload);
            if (!candidate) {
                m_logger.debug("discarding malformed ICE candidate");
                co_return;
            }
            // WebRTC refuses candidates before the remote description is set, so early ones are
            // held until flushPendingIce hands them over.
            if (!m_ice->hasRemoteDescription(from)) {
                m_ice->hold(from, *candidate);
                m_logger.debug("queued ICE from " + from + " until remote SDP is installed");
                co_return;
            }
            auto add = connection->addIceCandidate(*candidate);
            auto added = co_await std::move(add);
            if (!added)
                throw std::runtime_error(added.failure().toString());
        } else if (signal.kind == VoiceSignalKind::Answer) {
            VoiceSessionDescription answer{"answer", normalizeSdp(signal.payload)};
            auto install = connection->setRemoteDescription(std::move(answer));
            auto installed = co_await std::move(install);
            if (!installed)
                throw std::runtime_error(installed.failure().toString());
            // Other steps cannot run during the await, but dispose can, and it empties m_peers.
            if (!holds(from, connection))
                co_return;
            // With the entry gone, watchUnansweredOffer finds nothing to rebuild when its timer
            // fires.
            if (const auto it = m_pendingOffers.find(from);
                it != m_pendingOffers.end() && it->second == connection)
                m_pendingOffers.erase(it);
            // Marked only after the stack has accepted the answer; from then on new candidates go
            // straight to the connection.
            m_ice->setRemoteDescription(from);
            auto flush = flushPendingIce(from, connection);
            co_await std::move(flush);
        } else {
            // The order is fixed by WebRTC: the remote offer must be installed before an answer
            // can be created, and the answer is set locally before it is sent.
            VoiceSessionDescription offer{"offer", normalizeSdp(signal.payload)};
            auto install = connection->setRemoteDescription(std::move(offer));
            auto installed = co_await std::move(install);
            if (!installed)
                throw std::runtime_error(installed.failure().toString());
            if (!holds(from, connection))
                co_return;
            m_ice->setRemoteDescription(from);
            auto flush = flushPendingIce(from, connection);
            co_await std::move(flush);
            auto create = connection->createAnswer(sdpConstraints());
            auto answer = co_await std::move(create);
            if (!answer)
                throw std::runtime_error(answer.failure().toString());
            auto local = connection->setLocalDescription(answer.value());
            auto localSet = co_await std::move(local);
            if (!localSet)
                throw std::runtime_error(localSet.failure().toString());
            auto send = m_outbox->send(from, VoiceSignalKind::Answer, answer.value().sdp);
            co_await std::move(send);
        }
    } catch (...) {
        // A signal that fails is logged and not passed on, so handleSignal still reports success
        // and the connection is left to the recovery watches.
        failed = describeError(std::current_exception());
    }
    if (failed)
        m_logger.warning("handling " + kind + " from " + from + " failed (payload " +
                             std::to_string(signal.payload.size()) + " chars)",
                         *failed);
}

// Applies the held candidates one by one. A refused one is logged and the rest are still tried,
// since a single working candidate can be enough to connect.
QCoro::Task<> WebRtcVoiceEngine::flushPendingIce(std::string peerId, Connection connection)
{
    auto keep = shared_from_this();
    auto queued = m_ice->take(peerId);
    for (auto &candidate : queued) {
        std::optional<ErrorInfo> failed;
        try {
            auto add = connection->addIceCandidate(candidate);
            auto added = co_await std::move(add);
            if (!added)
                failed = ErrorInfo(added.failure());
        } catch (...) {
            failed = describeError(std::current_exception());
        }
        if (failed)
            m_logger.warning("applying queued ICE from " + peerId + " failed", *failed);
    }
}

// Compares the connection as well as the id. If connection A of peer "p" was replaced by B, a late
// callback or timer of A gets false here and cannot touch B.
bool WebRtcVoiceEngine::holds(const std::string &peerId, const Connection &connection) const
{
    const auto it = m_peers.find(peerId);
    return it != m_peers.end() && it->second == connection;
}

void WebRtcVoiceEngine::markConnected(const std::string &peerId, const Connection &connection)
{
    if (!holds(peerId, connection))
        return;
    m_connected[peerId] = connection;
    // This also cancels a recovery that is still waiting: rebuildFailed does nothing when the peer
    // has left m_recovering.
    m_recovering.erase(peerId);
}

void WebRtcVoiceEngine::onConnectionState(const std::string &peerId, const Connection &connection,
                                          VoicePeerState state)
{
    if (m_disposed)
        return;
    m_logger.info("peer " + peerId + " connection " + voicePeerStateName(state));
    const auto connectedIt = m_connected.find(peerId);
    // True only for this very connection, so a late Closed from a replaced one does not erase the
    // entry of its successor.
    const bool wasConnected = connectedIt != m_connected.end() && connectedIt->second == connection;
    switch (state) {
    case VoicePeerState::Connected: markConnected(peerId, connection); break;
    case VoicePeerState::Failed:
        if (wasConnected)
            m_connected.erase(peerId);
        // Started whether or not the connection was ever up, so a first attempt that fails is
        // retried too.
        m_tasks->start(recoverFailedPeer(peerId, connection));
        break;
    case VoicePeerState::Closed:
        if (wasConnected)
            m_connected.erase(peerId);
        break;
    default: break;
    }
}

void WebRtcVoiceEngine::onIceState(const std::string &peerId, const Connection &connection,
                                   VoiceIceState state)
{
    if (m_disposed)
        return;
    m_logger.info("peer " + peerId + " ICE " + voiceIceStateName(state));
    const auto connectedIt = m_connected.find(peerId);
    const bool wasConnected = connectedIt != m_connected.end() && connectedIt->second == connection;
    switch (state) {
    case VoiceIceState::Connected:
    case VoiceIceState::Completed: markConnected(peerId, connection); break;
    // A lost ICE path may come back by itself. Recovery waits before it rebuilds, and
    // markConnected calls it off if the path returns in that time.
    case VoiceIceState::Disconnected:
        if (wasConnected)
            m_connected.erase(peerId);
        m_tasks->start(recoverFailedPeer(peerId, connection));
        break;
    // ICE Failed starts nothing here; recovery from a failure begins with the Failed state in
    // onConnectionState.
    default: break;
    }
}

void WebRtcVoiceEngine::watchUnansweredOffer(const std::string &peerId,
                                             const Connection &connection)
{
    // Held weakly, so that the timer does not keep a dropped connection alive.
    std::weak_ptr<VoicePeerConnection> weak = connection;
    after(m_options.offerAnswerTimeout, [this, peerId, weak] {
        auto c = weak.lock();
        if (m_disposed || !c)
            return;
        const auto pending = m_pendingOffers.find(peerId);
        if (pending == m_pendingOffers.end() || pending->second != c || !holds(peerId, c))
            return;
        // The rebuild changes m_peers and sends an offer, so it takes its turn in the chain.
        m_tasks->start(enqueue([this, peerId, weak] { return rebuildUnanswered(peerId, weak); }));
    });
}

QCoro::Task<> WebRtcVoiceEngine::rebuildUnanswered(std::string peerId,
                                                   std::weak_ptr<VoicePeerConnection> weak)
{
    auto keep = shared_from_this();
    auto c = weak.lock();
    if (m_disposed || !c)
        co_return;
    // Checked again because an answer may have been handled while this step waited for its turn.
    const auto pending = m_pendingOffers.find(peerId);
    if (pending == m_pendingOffers.end() || pending->second != c || !holds(peerId, c))
        co_return;
    m_logger.info("rebuilding peer " + peerId + " after unanswered offer");
    // Dropping also clears the m_offered entry; with it still there, offerTo would return without
    // sending. The new offer gets its own watch, so this repeats until an answer comes or the peer
    // is dropped.
    dropPeer(peerId);
    auto fresh = createPeer(peerId);
    auto offer = offerTo(peerId, fresh);
    co_await std::move(offer);
}

void WebRtcVoiceEngine::watchUnconnectedPeer(const std::string &peerId,
                                             const Connection &connection)
{
    std::weak_ptr<VoicePeerConnection> weak = connection;
    after(m_options.connectionEstablishmentTimeout, [this, peerId, weak] {
        auto c = weak.lock();
        if (m_disposed || !c || !holds(peerId, c))
            return;
        // Connected counts only for this connection, not for an earlier one of the same peer.
        const auto connected = m_connected.find(peerId);
        if (connected != m_connected.end() && connected->second == c)
            return;
        m_logger.info("recovering peer " + peerId + " after connection timeout");
        m_tasks->start(recoverFailedPeer(peerId, c));
    });
}

// Waits, then drops the connection in a chain step and, on the offering side, makes a new one.
// m_recovering allows one recovery per peer, so a Disconnected followed by a Failed does not start
// two.
QCoro::Task<> WebRtcVoiceEngine::recoverFailedPeer(std::string peerId, Connection connection)
{
    auto keep = shared_from_this();
    if (m_disposed || m_recovering.count(peerId))
        co_return;
    m_recovering.insert(peerId);
    if (!holds(peerId, connection)) {
        m_recovering.erase(peerId);
        co_return;
    }
    // The offering side waits longer, so that the other side has dropped its old connection before
    // the new offer arrives; otherwise the offer would be applied to the old one. With delays of,
    // say, 2 s and 1 s, the offering side acts after 3 s and the other after 2 s.
    const bool offering = offersTo(peerId);
    auto wait = m_timers->sleep(offering ? m_options.failedPeerRecoveryDelay +
                                               m_options.failedPeerOfferDelay
                                         : m_options.failedPeerRecoveryDelay);
    co_await std::move(wait);
    std::weak_ptr<VoicePeerConnection> weak = connection;
    // While the step is queued this coroutine must not keep the connection alive; if it is gone by
    // then, the weak pointer shows that there is nothing to rebuild.
    connection.reset();
    auto step =
        enqueue([this, peerId, weak, offering] { return rebuildFailed(peerId, weak, offering); });
    auto done = co_await std::move(step);
    if (!done.ok())
        m_logger.warning("recovering failed peer " + peerId + " failed", done.failure());
    // Removed after success and failure alike, or later recoveries of this peer would return at
    // once.
    m_recovering.erase(peerId);
}

QCoro::Task<> WebRtcVoiceEngine::rebuildFailed(std::string peerId,
                                               std::weak_ptr<VoicePeerConnection> weak,
                                               bool offering)
{
    auto keep = shared_from_this();
    auto c = weak.lock();
    // A peer missing from m_recovering has reconnected during the wait, or all peers were dropped;
    // its present state is then left as it is.
    if (m_disposed || !c || !m_recovering.count(peerId) || !holds(peerId, c))
        co_return;
    dropPeer(peerId);
    c.reset();
    // The side that does not offer stops here, and doHandleSignal makes its connection when the
    // offer arrives.
    if (m_disposed || !offering)
        co_return;
    m_logger.info("rebuilding failed peer " + peerId);
    auto fresh = createPeer(peerId);
    auto offer = offerTo(peerId, fresh);
    co_await std::move(offer);
}

// Forgets all that is kept for the connection and closes it. m_recovering is left alone, because
// rebuildFailed calls this in the middle of a recovery that recoverFailedPeer ends itself.
void WebRtcVoiceEngine::dropPeer(const std::string &peerId)
{
    Connection removed;
    if (const auto it = m_peers.find(peerId); it != m_peers.end()) {
        // Taken out of the map before close, so callbacks raised by closing no longer pass
        // holds().
        removed = std::move(it->second);
        m_peers.erase(it);
    }
    m_offered.erase(peerId);
    m_pendingOffers.erase(peerId);
    m_connected.erase(peerId);
    m_ice->forget(peerId);
    m_meter->forget(peerId);
    if (removed) {
        // An exception must not escape: callers drop several peers in a loop, and dispose can run
        // from the destructor, where it would end the program.
        try {
            removed->close();
        } catch (...) {
            m_logger.debug("closing peer " + peerId +
                           " threw: " + describeError(std::current_exception()).text);
        }
    }
}

QCoro::Task<> WebRtcVoiceEngine::doDropAllPeers()
{
    std::vector<std::string> peers;
    for (const auto &[peer, connection] : m_peers)
        peers.push_back(peer);
    for (const auto &peer : peers)
        dropPeer(peer);
    m_offered.clear();
    // Recoveries that are still waiting find their peer missing and do nothing. m_members is kept,
    // so an offer from a member can open a connection again.
    m_recovering.clear();
    co_return;
}

void WebRtcVoiceEngine::setMuted(bool muted)
{
    m_microphone->setMuted(muted);
}

// Runs at once instead of taking a turn in the chain, so a step may be suspended at an await while
// this empties the engine's state.
void WebRtcVoiceEngine::dispose()
{
    if (m_disposed)
        return;
    // Set before anything closes, so that state callbacks raised below return early and start no
    // recovery.
    m_disposed = true;
    m_levelTimer.reset();
    std::vector<std::string> peers;
    for (const auto &[peer, connection] : m_peers)
        peers.push_back(peer);
    for (const auto &peer : peers)
        dropPeer(peer);
    m_microphone->release();
    m_meter->close();
    // Wakes sleeping recoveries, each of which keeps the engine alive until it ends; they then see
    // m_disposed and finish.
    m_timers->stop();
}

void WebRtcVoiceEngine::scheduleLevelPoll()
{
    std::weak_ptr<WebRtcVoiceEngine> weak = weak_from_this();
    m_levelTimer = m_timers->createTimer([weak] {
        auto self = weak.lock();
        if (!self || self->m_disposed)
            return;
        // The timer fires once per start, so it is armed again before the poll begins. A slow or
        // failing poll thus does not end the polling.
        self->m_levelTimer->start(self->m_options.levelPollInterval);
        self->m_tasks->start(self->pollIncomingAudioLevels());
    });
    m_levelTimer->start(m_options.levelPollInterval);
}

double WebRtcVoiceEngine::levelFromInboundStats(const std::string &peerId, const Json &values)
{
    return m_meter->levelFromInboundStats(peerId, values);
}

QCoro::Task<> WebRtcVoiceEngine::pollIncomingAudioLevels()
{
    auto keep = shared_from_this();
    // A timer tick that comes while the previous pass still awaits statistics is skipped.
    if (m_disposed || m_pollBusy)
        co_return;
    m_pollBusy = true;
    std::map<std::string, double> pass;
    try {
        // Peers can come and go during the awaits below, so the loop runs over a copy, which also
        // keeps each connection alive until it has been read.
        const auto peers = m_peers;
        for (const auto &[peerId, connection] : peers) {
            std::vector<VoiceStatsReport> reports;
            auto read = connection->getStats();
            auto stats = co_await std::move(read);
            // Leaves the loop instead of returning, so that m_pollBusy is still reset.
            if (m_disposed)
                break;
            if (stats)
                reports = std::move(stats).value();
            else
                m_logger.warning("incoming audio level stats", stats.failure());
            // The peer was dropped or replaced during the await, and the meter has already been
            // told to forget it.
            if (!holds(peerId, connection))
                continue;
            // After failed statistics the reports are empty, and the level is worked out from that
            // empty list.
            const double level = m_meter->smooth(peerId, m_meter->rawLevel(peerId, reports));
            pass[peerId] = level;
        }
    } catch (...) {
        m_logger.warning("incoming audio level poll failed",
                         describeError(std::current_exception()));
    }
    // Reached after an exception too; if it stayed true, no later poll would run.
    m_pollBusy = false;
    if (m_disposed)
        co_return;
    // Replaces no earlier values by itself: the map holds just the peers read in this pass, and
    // after an exception those read before it.
    m_meter->publish(pass);
}

void WebRtcVoiceEngine::sendSignal(std::string to, VoiceSignalKind kind, std::string payload)
{
    // The engine, and with it the outbox, stays until the send ends.
    m_tasks->start(m_outbox->post(shared_from_this(), std::move(to), kind, std::move(payload)));
}

} // namespace zavro
