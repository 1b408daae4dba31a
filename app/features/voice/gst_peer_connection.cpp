/*
 * Runs WebRTC voice connections on GStreamer, each one a webrtcbin placed in a hub pipeline shared
 * with the microphone and the speaker mixer. A connection feeds the hub's tee into its webrtcbin
 * through a queue, and plays each incoming audio stream through a decodebin and a metered branch
 * into the mixer. Signals and promise replies are posted to the main thread, where a weak pointer
 * drops callbacks meant for a closed connection. What streaming threads add is recorded under a
 * lock, so that close() can refuse late arrivals and take the rest down in order.
 */
#include "app/features/voice/gst_peer_connection.h"

#include "app/features/voice/gst_voice_hub.h"

#include "core/async/shared_outcome.h"
#include "core/log/zavro_logger.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zavro {

namespace {

/// What main-thread callbacks reach; gone when the connection closes.
struct GstPeerShared
{
    VoicePeerCallbacks callbacks;
};
using WeakShared = std::weak_ptr<GstPeerShared>;

// GLib calls this when a handler is disconnected or its object goes away, so the weak pointer that
// connectWeak allocates lives exactly as long as its handler.
void freeWeak(gpointer data, GClosure *)
{
    delete static_cast<WeakShared *>(data);
}

// The candidate string belongs to the signal emission, so it is copied before the call is queued.
// The sdpMid is left empty: the m-line index alone says which media section the candidate belongs
// to.
void onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer data)
{
    WeakShared weak = *static_cast<WeakShared *>(data);
    std::string line = candidate ? candidate : "";
    const int index = static_cast<int>(mline);
    gstVoiceToMain([weak, line, index] {
        auto shared = weak.lock();
        if (shared && shared->callbacks.onIceCandidate)
            shared->callbacks.onIceCandidate(VoiceIceCandidate{line, "", index});
    });
}

VoicePeerState peerState(GstWebRTCPeerConnectionState state)
{
    switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return VoicePeerState::New;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return VoicePeerState::Connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return VoicePeerState::Connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return VoicePeerState::Disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return VoicePeerState::Failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return VoicePeerState::Closed;
    }
    // Reached just for a value outside the enum. With no default case above, a compiler that
    // checks switches can point out a state added later.
    return VoicePeerState::New;
}

VoiceIceState iceState(GstWebRTCICEConnectionState state)
{
    switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: return VoiceIceState::New;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: return VoiceIceState::Checking;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: return VoiceIceState::Connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: return VoiceIceState::Completed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: return VoiceIceState::Failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: return VoiceIceState::Disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: return VoiceIceState::Closed;
    }
    return VoiceIceState::New;
}

// A notify signal carries no value, so the state is read back from the element here, on the
// emitting thread, and the mapped value travels to the main thread.
void onConnectionState(GObject *object, GParamSpec *, gpointer data)
{
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(object, "connection-state", &state, nullptr);
    WeakShared weak = *static_cast<WeakShared *>(data);
    const auto mapped = peerState(state);
    gstVoiceToMain([weak, mapped] {
        auto shared = weak.lock();
        if (shared && shared->callbacks.onConnectionState)
            shared->callbacks.onConnectionState(mapped);
    });
}

void onIceConnectionState(GObject *object, GParamSpec *, gpointer data)
{
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(object, "ice-connection-state", &state, nullptr);
    WeakShared weak = *static_cast<WeakShared *>(data);
    const auto mapped = iceState(state);
    gstVoiceToMain([weak, mapped] {
        auto shared = weak.lock();
        if (shared && shared->callbacks.onIceConnectionState)
            shared->callbacks.onIceConnectionState(mapped);
    });
}

/// The play branch of one incoming stream: decoded audio, metered, into the shared mixer.
void onDecodedPad(GstElement *, GstPad *pad, gpointer data)
{
    auto *media = static_cast<GstPeerMedia *>(data);
    GstCaps *caps = gst_pad_get_current_caps(pad);
    // A pad without caps yet counts as not audio, and so does a video pad; both stay unlinked and
    // add nothing to the pipeline.
    const bool audio =
        caps && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio");
    if (caps)
        gst_caps_unref(caps);
    if (!audio)
        return;
    // The interval is in nanoseconds: 100000000 is 100 ms, so the level element posts about ten
    // messages a second for each stream. The closing caps bring the branch to the format the mixer
    // works in.
    const std::string description =
        "queue ! audioconvert ! audioresample ! level name=level post-messages=true "
        "interval=100000000 ! audioconvert ! audioresample ! capsfilter caps=" +
        std::string(gstVoiceRawCaps);
    GError *error = nullptr;
    // TRUE exposes the unlinked ends of the description as ghost pads named "sink" and "src",
    // which the linking below looks up by name. Parsing happens before the lock is taken, so a
    // closing connection does not wait for it.
    GstElement *branch = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (!branch) {
        if (error)
            g_error_free(error);
        return;
    }
    GstVoiceHub *hub = media->hub;
    std::lock_guard guard(media->lock);
    if (media->closed) {
        // The new branch has a floating reference and no parent, so taking that reference and
        // dropping it again frees it.
        gst_object_unref(gst_object_ref_sink(branch));
        return;
    }
    GstElement *level = gst_bin_get_by_name(GST_BIN(branch), "level");
    // Registered before the branch runs, so that its first level message already finds the media.
    // The hub's map keeps a bare pointer, and the branch itself keeps the element alive after the
    // unref below.
    hub->meter(level, media);
    gst_object_unref(level);
    gst_bin_add(GST_BIN(hub->pipeline), branch);
    GstPad *mixerPad = gst_element_request_pad_simple(hub->mixer, "sink_%u");
    GstPad *out = gst_element_get_static_pad(branch, "src");
    gst_pad_link(out, mixerPad);
    gst_object_unref(out);
    // The branch is linked downstream and brought to the pipeline's state before its input is
    // linked. The other way round, the decoder could push into pads that are not active yet and
    // have its data refused.
    gst_element_sync_state_with_parent(branch);
    GstPad *in = gst_element_get_static_pad(branch, "sink");
    gst_pad_link(pad, in);
    gst_object_unref(in);
    media->incoming.push_back(branch);
    // The reference from the pad request is kept here; close() needs it to hand the pad back to
    // the mixer and then drops it.
    media->mixerPads.push_back(mixerPad);
    {
        std::lock_guard totals(media->totalsLock);
        // From here on getStats() reports this connection's totals, even while they are still
        // zero.
        media->receiving = true;
    }
    hub->recalculateLatency();
}

void onIncomingPad(GstElement *, GstPad *pad, gpointer data)
{
    // webrtcbin announces its sink pads too, such as the one addTrack() requests; a source pad is
    // the kind that carries incoming media.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto *media = static_cast<GstPeerMedia *>(data);
    std::lock_guard guard(media->lock);
    if (media->closed)
        return;
    GstElement *decode = gst_element_factory_make("decodebin", nullptr);
    if (!decode)
        return;
    // This handler is not kept in m_handlers, so close() does not disconnect it. It is the closed
    // flag, checked under the lock, that turns away a pad the decoder adds late.
    g_signal_connect(decode, "pad-added", G_CALLBACK(onDecodedPad), media);
    gst_bin_add(GST_BIN(media->hub->pipeline), decode);
    gst_element_sync_state_with_parent(decode);
    GstPad *sink = gst_element_get_static_pad(decode, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
    // The lock is held until the decoder is listed. Its play branch takes the same lock before
    // listing itself, so it comes after its decoder, which the reverse walk in close() relies on.
    media->incoming.push_back(decode);
}

/// A promise whose reply settles a main-thread outcome.
struct PromiseWaiter
{
    std::shared_ptr<SharedOutcome<Result<VoiceSessionDescription>>> outcome;
    /// "offer" or "answer" to read a description, empty for a plain acknowledgement.
    std::string field;
};

// Runs once the promise is settled, on whichever thread settled it, so the wait below returns at
// once. The waiter is copied first because it belongs to the promise and may be freed by the unref
// at the end.
void onPromise(GstPromise *promise, gpointer data)
{
    auto *waiter = static_cast<PromiseWaiter *>(data);
    auto outcome = waiter->outcome;
    const auto field = waiter->field;
    // This failure stands when the promise was interrupted or expired, or when the reply lacks the
    // wanted description.
    Result<VoiceSessionDescription> result = Failure::unknown("no answer from the WebRTC stack");
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
        const GstStructure *reply = gst_promise_get_reply(promise);
        GError *error = nullptr;
        if (reply && gst_structure_has_field(reply, "error")) {
            gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
            result = Failure::unknown(error ? error->message : "WebRTC stack error");
            if (error)
                g_error_free(error);
        } else if (field.empty()) {
            result = VoiceSessionDescription{};
        } else if (reply) {
            GstWebRTCSessionDescription *description = nullptr;
            gst_structure_get(reply, field.c_str(), GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                              &description, nullptr);
            if (description) {
                gchar *text = gst_sdp_message_as_text(description->sdp);
                // The field name doubles as the description's type: asking for "offer" gives a
                // description of type "offer", which describe() later maps back to the SDP type.
                result = VoiceSessionDescription{field, text ? text : ""};
                g_free(text);
                gst_webrtc_session_description_free(description);
            }
        }
    }
    // Drops the reference ask() got on creating the promise; nothing else in this class releases
    // it.
    gst_promise_unref(promise);
    gstVoiceToMain([outcome, result] { outcome->complete(result); });
}

// The promise owns its waiter and calls this when it is freed, so a waiter is released even if no
// reply came.
void freeWaiter(gpointer data)
{
    delete static_cast<PromiseWaiter *>(data);
}

/// The members meet on one network by host candidates, so the agent asks no router for a
/// port mapping: that search multicasts on every interface and holds gathering back for
/// seconds.
void withoutUpnp(GObject *ice)
{
    // Both properties are looked up before use because they depend on the ICE implementation in
    // place, and GObject logs a warning for an unknown property.
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        return;
    GObject *agent = nullptr;
    g_object_get(ice, "agent", &agent, nullptr);
    if (!agent)
        return;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "upnp"))
        g_object_set(agent, "upnp", FALSE, nullptr);
    g_object_unref(agent);
}

/// The microphone's one track: muting it mutes the branch every connection is fed from.
class GstMicTrack final : public VoiceAudioTrack
{
public:
    // Takes over the reference to the volume element that the hub's openMicrophone() returns.
    // Applying the state at once clears any mute, since a track starts enabled.
    explicit GstMicTrack(GstElement *volume) : m_volume(volume) { apply(); }
    ~GstMicTrack() override { gst_object_unref(m_volume); }
    GstMicTrack(const GstMicTrack &) = delete;
    GstMicTrack &operator=(const GstMicTrack &) = delete;
    void setEnabled(bool enabled) override
    {
        m_enabled = enabled;
        apply();
    }
    bool enabled() const override { return m_enabled; }
    // Stopping just mutes, so a later setEnabled(true) would be heard again while the branch
    // exists. The device is freed by the stream's release().
    void stop() override { setEnabled(false); }

private:
    void apply() { g_object_set(m_volume, "mute", !m_enabled, nullptr); }
    bool m_enabled = true;
    GstElement *m_volume;
};

// Must be built right after the hub opened the microphone, because it notes the hub's current
// branch as its own. The members initialise in declaration order, so the hub is set before the
// branch is read through it; the parameter of the same name has been moved from by then.
class GstMicStream final : public VoiceMediaStream
{
public:
    GstMicStream(std::shared_ptr<GstVoiceHub> hub, GstElement *volume)
        : hub(std::move(hub)), track(std::make_shared<GstMicTrack>(volume)),
          m_branch(this->hub->microphone)
    {}
    std::vector<std::shared_ptr<VoiceAudioTrack>> audioTracks() const override { return {track}; }
    void release() override
    {
        track->stop();
        // Naming the branch protects a newer microphone: if this stream opened A and B has
        // replaced it since, the hub finds that A is not current and leaves B running.
        hub->closeMicrophone(m_branch);
    }
    const std::shared_ptr<GstVoiceHub> hub;
    const std::shared_ptr<GstMicTrack> track;

private:
    GstElement *m_branch;
};

class GstPeerConnection final : public VoicePeerConnection
{
public:
    // Throws when webrtcbin is missing. Signals are connected and the ICE agent is set up before
    // the element joins the pipeline's state, so no early signal is missed and the address limits
    // hold before gathering begins.
    explicit GstPeerConnection(std::shared_ptr<GstVoiceHub> hub)
        : m_hub(std::move(hub)), m_shared(std::make_shared<GstPeerShared>())
    {
        m_media = std::make_unique<GstPeerMedia>();
        m_media->hub = m_hub.get();
        m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
        if (!m_webrtc)
            throw std::runtime_error("GStreamer has no webrtcbin");
        gst_util_set_object_arg(G_OBJECT(m_webrtc), "bundle-policy", "max-bundle");
        connectWeak("on-ice-candidate", G_CALLBACK(onIceCandidate));
        connectWeak("notify::connection-state", G_CALLBACK(onConnectionState));
        connectWeak("notify::ice-connection-state", G_CALLBACK(onIceConnectionState));
        // The handler gets a bare pointer to the media, which is why close() frees the media last,
        // after the elements have stopped.
        m_handlers.push_back(
            g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(onIncomingPad), m_media.get()));
        gst_bin_add(GST_BIN(m_hub->pipeline), m_webrtc);
        GstWebRTCICE *ice = nullptr;
        g_object_get(m_webrtc, "ice-agent", &ice, nullptr);
        // With no addresses listed the loop does nothing and ICE may use every interface. A
        // refused address, or a missing agent, is logged and the connection goes on.
        for (const auto &address : m_hub->options->localAddresses) {
            gboolean added = FALSE;
            if (ice)
                g_signal_emit_by_name(ice, "add-local-ip-address", address.c_str(), &added);
            if (!added)
                gstVoiceLog().warning("ICE cannot be kept to " + address);
        }
        if (ice) {
            withoutUpnp(G_OBJECT(ice));
            gst_object_unref(ice);
        }
        gst_element_sync_state_with_parent(m_webrtc);
    }
    ~GstPeerConnection() override { close(); }
    GstPeerConnection(const GstPeerConnection &) = delete;
    GstPeerConnection &operator=(const GstPeerConnection &) = delete;

    void setCallbacks(VoicePeerCallbacks callbacks) override
    {
        m_shared->callbacks = std::move(callbacks);
    }

    void addReceiveOnlyAudio() override
    {
        GstCaps *caps = gst_caps_from_string(gstVoiceRtpCaps);
        GstWebRTCRTPTransceiver *transceiver = nullptr;
        g_signal_emit_by_name(m_webrtc, "add-transceiver",
                              GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps, &transceiver);
        gst_caps_unref(caps);
        // The signal hands back a reference of its own; webrtcbin keeps the transceiver, so this
        // one can go.
        if (transceiver)
            gst_object_unref(transceiver);
    }

    // The track argument is not used: the sound comes from the hub's tee, whichever track is
    // passed. The stream must come from the same hub, as pads in two different pipelines cannot be
    // linked, and a connection sends at most once.
    void addTrack(std::shared_ptr<VoiceAudioTrack>,
                  std::shared_ptr<VoiceMediaStream> stream) override
    {
        auto mic = std::dynamic_pointer_cast<GstMicStream>(stream);
        if (!mic || mic->hub != m_hub)
            throw std::runtime_error("not this engine's microphone");
        if (!m_webrtc || m_send)
            throw std::runtime_error("the connection already sends, or is closed");
        // The queue gives this connection its own thread after the tee, so a slow webrtcbin does
        // not directly hold up the encoder or the other connections.
        m_send = gst_element_factory_make("queue", nullptr);
        gst_bin_add(GST_BIN(m_hub->pipeline), m_send);
        gst_element_sync_state_with_parent(m_send);
        m_fanPad = gst_element_request_pad_simple(m_hub->fan, "src_%u");
        GstPad *queueIn = gst_element_get_static_pad(m_send, "sink");
        gst_pad_link(m_fanPad, queueIn);
        gst_object_unref(queueIn);
        GstPad *queueOut = gst_element_get_static_pad(m_send, "src");
        GstPad *sink = gst_element_request_pad_simple(m_webrtc, "sink_%u");
        gst_pad_link(queueOut, sink);
        gst_object_unref(queueOut);
        gst_object_unref(sink);
    }
    // The options argument is ignored, here and in createAnswer(). The result is only a
    // description; it takes effect once it is passed to setLocalDescription().
    QCoro::Task<Result<VoiceSessionDescription>> createOffer(nlohmann::ordered_json) override
    {
        auto wait = ask("create-offer", "offer", nullptr);
        co_return co_await std::move(wait);
    }
    QCoro::Task<Result<VoiceSessionDescription>> createAnswer(nlohmann::ordered_json) override
    {
        auto wait = ask("create-answer", "answer", nullptr);
        co_return co_await std::move(wait);
    }
    QCoro::Task<Result<void>> setLocalDescription(VoiceSessionDescription description) override
    {
        auto wait = describe("set-local-description", description);
        auto done = co_await std::move(wait);
        co_return done ? Result<void>() : Result<void>(done.failure());
    }
    QCoro::Task<Result<void>> setRemoteDescription(VoiceSessionDescription description) override
    {
        auto wait = describe("set-remote-description", description);
        auto done = co_await std::move(wait);
        co_return done ? Result<void>() : Result<void>(done.failure());
    }
    QCoro::Task<Result<void>> addIceCandidate(VoiceIceCandidate candidate) override
    {
        if (!m_webrtc)
            co_return Failure::unknown("connection closed");
        // A negative index is sent as 0, so -1 lands on the first media section. Success means the
        // candidate was handed over, not that it was accepted or reachable.
        g_signal_emit_by_name(m_webrtc, "add-ice-candidate",
                              static_cast<guint>(std::max(0, candidate.sdpMLineIndex)),
                              candidate.candidate.c_str());
        co_return Result<void>();
    }
    QCoro::Task<Result<std::vector<VoiceStatsReport>>> getStats() override
    {
        std::vector<VoiceStatsReport> reports;
        // No media means the connection is closed, and the list comes back empty, as it does
        // before any audio branch exists. The totals grow from the start of reception, so a
        // loudness over some period is the difference between two reports.
        if (m_media) {
            std::lock_guard guard(m_media->totalsLock);
            if (m_media->receiving)
                reports.push_back({"inbound-rtp",
                                   {{"kind", "audio"},
                                    {"totalAudioEnergy", m_media->totalEnergy},
                                    {"totalSamplesDuration", m_media->totalDuration}}});
        }
        co_return reports;
    }

    /// Takes this connection's elements out of the shared pipeline, which plays on: first
    /// the feed from the tee, then what arrives, downstream before upstream so no thread
    /// stays blocked on a branch that is stopping.
    void close() override
    {
        // The media exists exactly as long as the connection is open, so a second call, such as
        // the destructor's after an explicit close, does nothing.
        if (!m_media)
            return;
        // Goes first, so that callbacks already queued on the main thread find their weak pointer
        // expired.
        m_shared.reset();
        for (auto id : m_handlers)
            g_signal_handler_disconnect(m_webrtc, id);
        m_handlers.clear();
        std::vector<GstElement *> incoming;
        std::vector<GstPad *> mixerPads;
        {
            // Waits for a pad handler that is still adding elements, then shuts out later ones.
            // The lists are emptied under the lock but worked on outside it, since stopping an
            // element waits for its threads, and one of those may be waiting for this lock.
            std::lock_guard guard(m_media->lock);
            m_media->closed = true;
            incoming.swap(m_media->incoming);
            mixerPads.swap(m_media->mixerPads);
        }
        // Set together with m_send, so the queue exists whenever this pad does. Unlinking first
        // lets the tee play on for the other connections.
        if (m_fanPad) {
            GstPad *queueIn = gst_element_get_static_pad(m_send, "sink");
            gst_pad_unlink(m_fanPad, queueIn);
            gst_object_unref(queueIn);
            gst_element_release_request_pad(m_hub->fan, m_fanPad);
            gst_object_unref(m_fanPad);
            m_fanPad = nullptr;
        }
        // Play branches come last in `incoming`'s order of creation; stop them first.
        for (auto it = incoming.rbegin(); it != incoming.rend(); ++it)
            gst_element_set_state(*it, GST_STATE_NULL);
        for (auto *pad : mixerPads) {
            gst_element_release_request_pad(m_hub->mixer, pad);
            gst_object_unref(pad);
        }
        // Once this returns, the bus handler can no longer reach the media; it has to come before
        // the media is freed below.
        m_hub->forgetMeters(m_media.get());
        gst_element_set_state(m_webrtc, GST_STATE_NULL);
        if (m_send)
            gst_element_set_state(m_send, GST_STATE_NULL);
        // Removal drops the pipeline's reference, often the last one, and an element must be in
        // the NULL state before it is disposed of; hence the separate pass after all have stopped.
        for (auto *element : incoming)
            gst_bin_remove(GST_BIN(m_hub->pipeline), element);
        gst_bin_remove(GST_BIN(m_hub->pipeline), m_webrtc);
        if (m_send)
            gst_bin_remove(GST_BIN(m_hub->pipeline), m_send);
        m_webrtc = nullptr;
        m_send = nullptr;
        m_media.reset();
    }

private:
    // Each handler gets its own heap copy of the weak pointer, freed by freeWeak. A strong one
    // would keep the callbacks alive past close().
    void connectWeak(const char *signal, GCallback callback)
    {
        m_handlers.push_back(g_signal_connect_data(
            m_webrtc, signal, callback, new WeakShared(m_shared), freeWeak, GConnectFlags(0)));
    }

    QCoro::Task<Result<VoiceSessionDescription>> ask(const char *signal, std::string field,
                                                     GstWebRTCSessionDescription *description)
    {
        auto outcome = std::make_shared<SharedOutcome<Result<VoiceSessionDescription>>>();
        if (!m_webrtc)
            co_return Failure::unknown("connection closed");
        auto *promise = gst_promise_new_with_change_func(
            onPromise, new PromiseWaiter{outcome, std::move(field)}, freeWaiter);
        // Arguments pass through C varargs, so the null options need a cast to a pointer type. The
        // set-description signals take the description in the same place.
        if (description)
            g_signal_emit_by_name(m_webrtc, signal, description, promise);
        else
            g_signal_emit_by_name(m_webrtc, signal, static_cast<GstStructure *>(nullptr), promise);
        auto wait = SharedOutcome<Result<VoiceSessionDescription>>::wait(outcome);
        co_return co_await std::move(wait);
    }

    QCoro::Task<Result<VoiceSessionDescription>> describe(const char *signal,
                                                          VoiceSessionDescription description)
    {
        ensureGstVoice();
        GstSDPMessage *sdp = nullptr;
        gst_sdp_message_new_from_text(description.sdp.c_str(), &sdp);
        if (!sdp)
            co_return Failure::validation({}, "unreadable session description");
        const auto type =
            description.type == "offer" ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER;
        // The new object takes ownership of the parsed message, so freeing it frees both. A QCoro
        // task starts running at once, so ask() has already emitted the signal with it when the
        // free below is reached.
        GstWebRTCSessionDescription *desc = gst_webrtc_session_description_new(type, sdp);
        auto wait = ask(signal, "", desc);
        gst_webrtc_session_description_free(desc);
        co_return co_await std::move(wait);
    }

    std::shared_ptr<GstVoiceHub> m_hub;
    std::shared_ptr<GstPeerShared> m_shared;
    std::unique_ptr<GstPeerMedia> m_media;
    GstElement *m_webrtc = nullptr;
    /// The queue between the tee and webrtcbin, and the tee's pad that feeds it, when sending.
    GstElement *m_send = nullptr;
    GstPad *m_fanPad = nullptr;
    std::vector<gulong> m_handlers;
};

/// The engine's hub, made by whichever factory needs it first and kept by the connections and
/// the microphone stream, so the pipeline and the devices go with the last of them.
class GstHubSlot
{
public:
    explicit GstHubSlot(std::shared_ptr<const GstVoiceOptions> options)
        : m_options(std::move(options))
    {}
    // The weak pointer lets the pipeline go with its last user; the next call then builds a fresh
    // one. If the constructor throws, the slot stays empty and a later call tries again.
    std::shared_ptr<GstVoiceHub> hub()
    {
        auto hub = m_hub.lock();
        if (!hub) {
            hub = std::make_shared<GstVoiceHub>(m_options);
            m_hub = hub;
        }
        return hub;
    }

private:
    std::shared_ptr<const GstVoiceOptions> m_options;
    std::weak_ptr<GstVoiceHub> m_hub;
};

// An output that does not start is reported as a microphone failure instead of an exception. If
// the microphone fails and no connection holds the hub, the hub is torn down on return.
QCoro::Task<Result<std::shared_ptr<VoiceMediaStream>>>
openMicrophone(std::shared_ptr<GstHubSlot> slot)
{
    std::shared_ptr<GstVoiceHub> hub;
    try {
        hub = slot->hub();
    } catch (const std::exception &error) {
        co_return Failure::notAvailable("microphone", error.what());
    }
    const auto volume = hub->openMicrophone(hub->options->microphone);
    if (!volume)
        co_return volume.failure();
    co_return std::shared_ptr<VoiceMediaStream>(std::make_shared<GstMicStream>(hub, *volume));
}

} // namespace

std::vector<std::string> gstVoiceMissingElements()
{
    ensureGstVoice();
    std::vector<std::string> missing;
    for (const char *name : {"webrtcbin", "webrtcdsp", "opusenc", "rtpopuspay", "level",
                             "decodebin", "volume", "audiomixer", "webrtcechoprobe", "tee"}) {
        // Finding a factory checks the registry without creating the element; the reference it
        // returns has to be dropped.
        GstElementFactory *factory = gst_element_factory_find(name);
        if (!factory) {
            missing.emplace_back(name);
            continue;
        }
        gst_object_unref(factory);
    }
    return missing;
}

bool gstVoiceAvailable()
{
    return gstVoiceMissingElements().empty();
}

GstVoiceFactories gstVoiceFactories(std::shared_ptr<const GstVoiceOptions> options)
{
    // Both factories share this slot, so a microphone and the connections meet in one hub, as
    // addTrack() demands. The connection factory lets exceptions through, while the microphone
    // factory turns them into a failure.
    auto slot = std::make_shared<GstHubSlot>(std::move(options));
    GstVoiceFactories factories;
    factories.peerConnections =
        [slot](const nlohmann::ordered_json &) -> std::shared_ptr<VoicePeerConnection> {
        return std::make_shared<GstPeerConnection>(slot->hub());
    };
    factories.microphone = [slot](nlohmann::ordered_json) { return openMicrophone(slot); };
    return factories;
}

} // namespace zavro
