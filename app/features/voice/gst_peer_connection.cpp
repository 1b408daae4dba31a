#include "app/features/voice/gst_peer_connection.h"

#include "core/async/shared_outcome.h"
#include "core/log/zavro_logger.h"

#include <QCoreApplication>
#include <QMetaObject>

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zavro {

namespace {

constexpr const char *rtpCaps =
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000";

const ZavroLogger &gstLog()
{
    static const ZavroLogger log("GstPeerConnection");
    return log;
}

/// Runs `action` on the main thread's loop.
void toMain(std::function<void()> action)
{
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(action), Qt::QueuedConnection);
}

void ensureGst()
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
}

/// What the streaming threads may touch: fixed after construction, the level totals behind a
/// lock. Freed only after the pipeline has stopped.
struct GstPeerMedia
{
    GstElement *pipeline = nullptr;
    std::string output;
    std::mutex lock;
    bool receiving = false;
    double totalEnergy = 0;
    double totalDuration = 0;
};

/// What main-thread callbacks reach; gone when the connection closes.
struct GstPeerShared
{
    VoicePeerCallbacks callbacks;
};
using WeakShared = std::weak_ptr<GstPeerShared>;

void freeWeak(gpointer data, GClosure *)
{
    delete static_cast<WeakShared *>(data);
}

void onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer data)
{
    WeakShared weak = *static_cast<WeakShared *>(data);
    std::string line = candidate ? candidate : "";
    const int index = static_cast<int>(mline);
    toMain([weak, line, index] {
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

void onConnectionState(GObject *object, GParamSpec *, gpointer data)
{
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(object, "connection-state", &state, nullptr);
    WeakShared weak = *static_cast<WeakShared *>(data);
    const auto mapped = peerState(state);
    toMain([weak, mapped] {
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
    toMain([weak, mapped] {
        auto shared = weak.lock();
        if (shared && shared->callbacks.onIceConnectionState)
            shared->callbacks.onIceConnectionState(mapped);
    });
}

void onDecodedPad(GstElement *, GstPad *pad, gpointer data)
{
    auto *media = static_cast<GstPeerMedia *>(data);
    GstCaps *caps = gst_pad_get_current_caps(pad);
    const bool audio =
        caps && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio");
    if (caps)
        gst_caps_unref(caps);
    if (!audio)
        return;
    const std::string description =
        "queue ! audioconvert ! audioresample ! level post-messages=true interval=100000000 ! " +
        media->output;
    GError *error = nullptr;
    GstElement *sinkBin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (!sinkBin) {
        if (error)
            g_error_free(error);
        return;
    }
    gst_bin_add(GST_BIN(media->pipeline), sinkBin);
    gst_element_sync_state_with_parent(sinkBin);
    GstPad *sink = gst_element_get_static_pad(sinkBin, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
    std::lock_guard guard(media->lock);
    media->receiving = true;
}

void onIncomingPad(GstElement *, GstPad *pad, gpointer data)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto *media = static_cast<GstPeerMedia *>(data);
    GstElement *decode = gst_element_factory_make("decodebin", nullptr);
    if (!decode)
        return;
    g_signal_connect(decode, "pad-added", G_CALLBACK(onDecodedPad), media);
    gst_bin_add(GST_BIN(media->pipeline), decode);
    gst_element_sync_state_with_parent(decode);
    GstPad *sink = gst_element_get_static_pad(decode, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

GstBusSyncReply onBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    auto *media = static_cast<GstPeerMedia *>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        const GstStructure *s = gst_message_get_structure(message);
        if (s && gst_structure_has_name(s, "level")) {
            const GValue *rms = gst_structure_get_value(s, "rms");
            double loudest = -200;
            if (rms && G_VALUE_HOLDS(rms, G_TYPE_VALUE_ARRAY)) {
                G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                auto *array = static_cast<GValueArray *>(g_value_get_boxed(rms));
                for (guint i = 0; array && i < array->n_values; ++i)
                    loudest =
                        std::max(loudest, g_value_get_double(g_value_array_get_nth(array, i)));
                G_GNUC_END_IGNORE_DEPRECATIONS
            }
            GstClockTime duration = 0;
            gst_structure_get_clock_time(s, "duration", &duration);
            const double seconds = static_cast<double>(duration) / GST_SECOND;
            const double amplitude = std::isfinite(loudest) ? std::pow(10.0, loudest / 20.0) : 0.0;
            std::lock_guard guard(media->lock);
            media->totalEnergy += amplitude * amplitude * seconds;
            media->totalDuration += seconds;
        }
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        std::string text = error ? error->message : "unknown";
        if (error)
            g_error_free(error);
        toMain([text] { gstLog().warning("voice pipeline error: " + text); });
    }
    return GST_BUS_DROP;
}

/// A promise whose reply settles a main-thread outcome.
struct PromiseWaiter
{
    std::shared_ptr<SharedOutcome<Result<VoiceSessionDescription>>> outcome;
    /// "offer" or "answer" to read a description, empty for a plain acknowledgement.
    std::string field;
};

void onPromise(GstPromise *promise, gpointer data)
{
    auto *waiter = static_cast<PromiseWaiter *>(data);
    auto outcome = waiter->outcome;
    const auto field = waiter->field;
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
                result = VoiceSessionDescription{field, text ? text : ""};
                g_free(text);
                gst_webrtc_session_description_free(description);
            }
        }
    }
    gst_promise_unref(promise);
    toMain([outcome, result] { outcome->complete(result); });
}

void freeWaiter(gpointer data)
{
    delete static_cast<PromiseWaiter *>(data);
}

/// One microphone track: the `volume` elements of every connection that carries it.
class GstMicTrack final : public VoiceAudioTrack
{
public:
    ~GstMicTrack() override { forgetAll(); }
    void setEnabled(bool enabled) override
    {
        m_enabled = enabled;
        for (auto *volume : m_volumes)
            g_object_set(volume, "mute", !enabled, nullptr);
    }
    bool enabled() const override { return m_enabled; }
    void stop() override
    {
        setEnabled(false);
        forgetAll();
    }
    void carry(GstElement *volume)
    {
        gst_object_ref(volume);
        g_object_set(volume, "mute", !m_enabled, nullptr);
        m_volumes.push_back(volume);
    }
    void forget(GstElement *volume)
    {
        const auto it = std::find(m_volumes.begin(), m_volumes.end(), volume);
        if (it == m_volumes.end())
            return;
        gst_object_unref(*it);
        m_volumes.erase(it);
    }

private:
    void forgetAll()
    {
        for (auto *volume : m_volumes)
            gst_object_unref(volume);
        m_volumes.clear();
    }
    bool m_enabled = true;
    std::vector<GstElement *> m_volumes;
};

class GstMicStream final : public VoiceMediaStream
{
public:
    explicit GstMicStream(std::string description) : description(std::move(description)) {}
    std::vector<std::shared_ptr<VoiceAudioTrack>> audioTracks() const override { return {track}; }
    void release() override { track->stop(); }
    const std::string description;
    std::shared_ptr<GstMicTrack> track = std::make_shared<GstMicTrack>();
};

class GstPeerConnection final : public VoicePeerConnection
{
public:
    explicit GstPeerConnection(std::shared_ptr<const GstVoiceOptions> options)
        : m_options(std::move(options)), m_shared(std::make_shared<GstPeerShared>())
    {
        ensureGst();
        m_media = std::make_unique<GstPeerMedia>();
        m_media->output = m_options->output;
        m_media->pipeline = gst_pipeline_new(nullptr);
        m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
        if (!m_media->pipeline || !m_webrtc)
            throw std::runtime_error("GStreamer has no webrtcbin");
        gst_util_set_object_arg(G_OBJECT(m_webrtc), "bundle-policy", "max-bundle");
        gst_bin_add(GST_BIN(m_media->pipeline), m_webrtc);
        GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_media->pipeline));
        gst_bus_set_sync_handler(bus, onBusMessage, m_media.get(), nullptr);
        gst_object_unref(bus);
        connectWeak("on-ice-candidate", G_CALLBACK(onIceCandidate));
        connectWeak("notify::connection-state", G_CALLBACK(onConnectionState));
        connectWeak("notify::ice-connection-state", G_CALLBACK(onIceConnectionState));
        m_handlers.push_back(
            g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(onIncomingPad), m_media.get()));
        if (!m_options->localAddresses.empty()) {
            GstWebRTCICE *ice = nullptr;
            g_object_get(m_webrtc, "ice-agent", &ice, nullptr);
            for (const auto &address : m_options->localAddresses) {
                gboolean added = FALSE;
                if (ice)
                    g_signal_emit_by_name(ice, "add-local-ip-address", address.c_str(), &added);
                if (!added)
                    gstLog().warning("ICE cannot be kept to " + address);
            }
            if (ice)
                gst_object_unref(ice);
        }
        gst_element_set_state(m_media->pipeline, GST_STATE_PLAYING);
    }
    ~GstPeerConnection() override { close(); }

    void setCallbacks(VoicePeerCallbacks callbacks) override
    {
        m_shared->callbacks = std::move(callbacks);
    }

    void addReceiveOnlyAudio() override
    {
        GstCaps *caps = gst_caps_from_string(rtpCaps);
        GstWebRTCRTPTransceiver *transceiver = nullptr;
        g_signal_emit_by_name(m_webrtc, "add-transceiver",
                              GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps, &transceiver);
        gst_caps_unref(caps);
        if (transceiver)
            gst_object_unref(transceiver);
    }

    void addTrack(std::shared_ptr<VoiceAudioTrack> track,
                  std::shared_ptr<VoiceMediaStream> stream) override
    {
        auto mic = std::dynamic_pointer_cast<GstMicStream>(stream);
        auto micTrack = std::dynamic_pointer_cast<GstMicTrack>(track);
        if (!mic || !micTrack)
            throw std::runtime_error("not a GStreamer microphone");
        const std::string dsp = std::string("webrtcdsp echo-cancel=") +
                                (m_options->echoCancellation ? "true" : "false") +
                                " noise-suppression=true gain-control=true";
        const std::string description =
            mic->description +
            " ! audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1 ! " + dsp +
            " ! volume name=mute ! audioconvert ! opusenc ! rtpopuspay pt=111 ! capsfilter "
            "caps=\"" +
            rtpCaps + "\"";
        GError *error = nullptr;
        GstElement *source = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
        if (!source) {
            std::string text = error ? error->message : "unknown";
            if (error)
                g_error_free(error);
            throw std::runtime_error("microphone branch: " + text);
        }
        gst_bin_add(GST_BIN(m_media->pipeline), source);
        GstPad *src = gst_element_get_static_pad(source, "src");
        GstPad *sink = gst_element_request_pad_simple(m_webrtc, "sink_%u");
        gst_pad_link(src, sink);
        gst_object_unref(src);
        gst_object_unref(sink);
        gst_element_sync_state_with_parent(source);
        GstElement *volume = gst_bin_get_by_name(GST_BIN(source), "mute");
        if (volume) {
            micTrack->carry(volume);
            m_volumes.emplace_back(micTrack, volume);
        }
    }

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
        g_signal_emit_by_name(m_webrtc, "add-ice-candidate",
                              static_cast<guint>(std::max(0, candidate.sdpMLineIndex)),
                              candidate.candidate.c_str());
        co_return Result<void>();
    }
    QCoro::Task<Result<std::vector<VoiceStatsReport>>> getStats() override
    {
        std::vector<VoiceStatsReport> reports;
        if (m_media) {
            std::lock_guard guard(m_media->lock);
            if (m_media->receiving)
                reports.push_back({"inbound-rtp",
                                   {{"kind", "audio"},
                                    {"totalAudioEnergy", m_media->totalEnergy},
                                    {"totalSamplesDuration", m_media->totalDuration}}});
        }
        co_return reports;
    }

    void close() override
    {
        if (!m_media)
            return;
        m_shared.reset();
        for (auto id : m_handlers)
            g_signal_handler_disconnect(m_webrtc, id);
        m_handlers.clear();
        gst_element_set_state(m_media->pipeline, GST_STATE_NULL);
        for (auto &[track, volume] : m_volumes) {
            if (auto t = track.lock())
                t->forget(volume);
            gst_object_unref(volume);
        }
        m_volumes.clear();
        GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_media->pipeline));
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(m_media->pipeline);
        m_webrtc = nullptr;
        m_media.reset();
    }

private:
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
        ensureGst();
        GstSDPMessage *sdp = nullptr;
        gst_sdp_message_new_from_text(description.sdp.c_str(), &sdp);
        if (!sdp)
            co_return Failure::validation({}, "unreadable session description");
        const auto type =
            description.type == "offer" ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER;
        GstWebRTCSessionDescription *desc = gst_webrtc_session_description_new(type, sdp);
        auto wait = ask(signal, "", desc);
        gst_webrtc_session_description_free(desc);
        co_return co_await std::move(wait);
    }

    std::shared_ptr<const GstVoiceOptions> m_options;
    std::shared_ptr<GstPeerShared> m_shared;
    std::unique_ptr<GstPeerMedia> m_media;
    GstElement *m_webrtc = nullptr;
    std::vector<gulong> m_handlers;
    std::vector<std::pair<std::weak_ptr<GstMicTrack>, GstElement *>> m_volumes;
};

QCoro::Task<Result<std::shared_ptr<VoiceMediaStream>>> openMicrophone(std::string description)
{
    ensureGst();
    GError *error = nullptr;
    GstElement *probe = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (!probe) {
        std::string text = error ? error->message : "unknown";
        if (error)
            g_error_free(error);
        co_return Failure::notAvailable("microphone", text);
    }
    gst_object_unref(gst_object_ref_sink(probe));
    co_return std::shared_ptr<VoiceMediaStream>(std::make_shared<GstMicStream>(description));
}

} // namespace

bool gstVoiceAvailable()
{
    ensureGst();
    for (const char *name :
         {"webrtcbin", "webrtcdsp", "opusenc", "rtpopuspay", "level", "decodebin", "volume"}) {
        GstElementFactory *factory = gst_element_factory_find(name);
        if (!factory)
            return false;
        gst_object_unref(factory);
    }
    return true;
}

VoicePeerConnectionFactory gstPeerConnectionFactory(std::shared_ptr<const GstVoiceOptions> options)
{
    return [options](const nlohmann::ordered_json &) -> std::shared_ptr<VoicePeerConnection> {
        return std::make_shared<GstPeerConnection>(options);
    };
}

VoiceMicrophoneFactory gstMicrophoneFactory(std::shared_ptr<const GstVoiceOptions> options)
{
    return [options](nlohmann::ordered_json) { return openMicrophone(options->microphone); };
}

} // namespace zavro
