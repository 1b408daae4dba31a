/*
 * Builds and runs the one pipeline voice uses: a silent live source and incoming branches are
 * mixed and played, while an optional microphone branch is encoded into a tee. Connections attach
 * to the mixer and the tee directly, and the bus handler turns level messages into energy totals
 * for the media registered with meter(). That handler runs on streaming threads, so the meter map
 * has a lock, and work for the main thread is queued. Teardown stops the pipeline before dropping
 * its references.
 */
#include "app/features/voice/gst_voice_hub.h"

#include "core/log/zavro_logger.h"

#include <QCoreApplication>
#include <QMetaObject>

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zavro {

namespace {

/// How long the mixer waits for branches plugged in later.
constexpr guint64 hubMixerLatency = 300 * GST_MSECOND;

} // namespace

/// The pipeline's bus, answered on the streaming thread that posts.
struct GstVoiceHub::Bus
{
    static GstBusSyncReply onMessage(GstBus *, GstMessage *message, gpointer data);
};

const ZavroLogger &gstVoiceLog()
{
    static const ZavroLogger log("GstPeerConnection");
    return log;
}

// The action is queued even when the caller is on the main thread, so it does not run inside the
// call and callers may hold locks. Without an application object it is discarded.
void gstVoiceToMain(std::function<void()> action)
{
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(action), Qt::QueuedConnection);
}

void ensureGstVoice()
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
}

GstVoiceHub::GstVoiceHub(std::shared_ptr<const GstVoiceOptions> options)
    : options(std::move(options))
{
    ensureGstVoice();
    static std::atomic<int> counter{0};
    // webrtcdsp looks its probe up by name across the whole process, so each hub needs its own:
    // the first gets "zavro-echo-probe-1", the next one "zavro-echo-probe-2".
    probeName = "zavro-echo-probe-" + std::to_string(++counter);
    // A silent live source keeps the mixer, and so the echo probe, running while no one
    // talks. The mixer waits long enough for branches plugged in later, whose jitter
    // buffers add latency the first latency query did not see. The mixer is the
    // pipeline's own child, so the branches of every connection can link to it.
    const std::string description =
        "audiotestsrc wave=silence is-live=true ! " + std::string(gstVoiceRawCaps) +
        " ! audiomixer name=mix min-upstream-latency=" + std::to_string(hubMixerLatency) + " ! " +
        gstVoiceRawCaps + " ! webrtcechoprobe name=" + probeName +
        " ! audioconvert ! audioresample ! " + this->options->output;
    GError *error = nullptr;
    GstElement *parsed = gst_parse_launch(description.c_str(), &error);
    // A description that yields something other than a pipeline is discarded here and handled as a
    // failure below.
    if (parsed && GST_IS_PIPELINE(parsed))
        pipeline = parsed;
    else if (parsed)
        gst_object_unref(gst_object_ref_sink(parsed));
    fan = pipeline ? gst_element_factory_make("tee", nullptr) : nullptr;
    if (!pipeline || !fan) {
        const std::string text = error ? error->message : "missing elements";
        if (error)
            g_error_free(error);
        // A constructor that throws gets no destructor call, so the pipeline must be let go here.
        // The error text was copied before its source was freed.
        release();
        throw std::runtime_error("voice output: " + text);
    }
    if (error)
        g_error_free(error);
    // Lets the microphone run while no connection is attached; a tee without this setting stops
    // its source with a not-linked error.
    g_object_set(fan, "allow-not-linked", TRUE, nullptr);
    gst_bin_add(GST_BIN(pipeline), fan);
    mixer = gst_bin_get_by_name(GST_BIN(pipeline), "mix");
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    // Installed before the pipeline starts, so start-up messages are handled too. It holds a bare
    // pointer to the hub, which release() clears.
    gst_bus_set_sync_handler(bus, Bus::onMessage, this, nullptr);
    gst_object_unref(bus);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        release();
        throw std::runtime_error("the voice output does not start");
    }
}

GstVoiceHub::~GstVoiceHub()
{
    release();
}

Result<GstElement *> GstVoiceHub::openMicrophone(const std::string &source)
{
    // The old branch goes first so that its device is free for the new one. If the new one then
    // fails, no microphone is left open.
    closeMicrophone();
    const std::string dsp = std::string("webrtcdsp probe=") + probeName +
                            " echo-cancel=" + (options->echoCancellation ? "true" : "false") +
                            " noise-suppression=true gain-control=true";
    // The payload type set on rtpopuspay has to match the 111 in the RTP caps behind it, or the
    // two cannot agree on a format.
    const std::string description =
        source + " ! audioconvert ! audioresample ! " + gstVoiceRawCaps + " ! " + dsp +
        " ! volume name=mute ! audioconvert ! opusenc ! rtpopuspay pt=111 ! capsfilter "
        "caps=\"" +
        gstVoiceRtpCaps + "\"";
    GError *error = nullptr;
    GstElement *bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (!bin) {
        std::string text = error ? error->message : "unknown";
        if (error)
            g_error_free(error);
        return Failure::notAvailable("microphone", text);
    }
    gst_bin_add(GST_BIN(pipeline), bin);
    // The zero timeout asks for the state without waiting, so it catches a failure that is already
    // known; a device still starting passes.
    if (!gst_element_link(bin, fan) || gst_element_sync_state_with_parent(bin) == FALSE ||
        gst_element_get_state(bin, nullptr, nullptr, 0) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(bin, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline), bin);
        return Failure::notAvailable("microphone", "the microphone does not start");
    }
    microphone = bin;
    // Returns a new reference, which the caller must release; the branch holds its own.
    return gst_bin_get_by_name(GST_BIN(bin), "mute");
}

void GstVoiceHub::closeMicrophone(GstElement *only)
{
    if (!microphone || (only && only != microphone))
        return;
    // Stopped before it is unlinked, so the capture thread is no longer pushing when the link
    // goes.
    gst_element_set_state(microphone, GST_STATE_NULL);
    gst_element_unlink(microphone, fan);
    gst_bin_remove(GST_BIN(pipeline), microphone);
    microphone = nullptr;
}

void GstVoiceHub::meter(GstElement *level, GstPeerMedia *media)
{
    std::lock_guard guard(lock);
    meters[level] = media;
}

// Takes the lock the bus handler holds while it adds to the totals, so the media may be freed once
// this returns.
void GstVoiceHub::forgetMeters(const GstPeerMedia *media)
{
    std::lock_guard guard(lock);
    std::erase_if(meters, [media](const auto &entry) { return entry.second == media; });
}

void GstVoiceHub::recalculateLatency()
{
    // The extra reference keeps the pipeline valid until the queued call has run, even if the hub
    // is gone by then.
    GstElement *target = GST_ELEMENT(gst_object_ref(pipeline));
    gstVoiceToMain([target] {
        gst_bin_recalculate_latency(GST_BIN(target));
        gst_object_unref(target);
    });
}

// Reaching NULL stops the streaming threads, after which the handler can be removed. The mixer has
// its own reference from the lookup by name, while the tee and the microphone belong to the
// pipeline and go with it.
void GstVoiceHub::release()
{
    if (!pipeline)
        return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    if (mixer)
        gst_object_unref(mixer);
    gst_object_unref(pipeline);
    pipeline = mixer = fan = microphone = nullptr;
}

GstBusSyncReply GstVoiceHub::Bus::onMessage(GstBus *, GstMessage *message, gpointer data)
{
    auto *hub = static_cast<GstVoiceHub *>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        const GstStructure *s = gst_message_get_structure(message);
        if (s && gst_structure_has_name(s, "level")) {
            const GValue *rms = gst_structure_get_value(s, "rms");
            // A floor in decibels. Silence is reported as minus infinity and loses to it, giving
            // an amplitude of 1e-10, practically zero. With several channels the loudest one
            // counts.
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
            // Decibels become a linear amplitude: -20 dB gives 0.1, and over a 0.1 s interval adds
            // 0.1 * 0.1 * 0.1 = 0.001 to the energy and 0.1 to the duration.
            const double amplitude = std::isfinite(loudest) ? std::pow(10.0, loudest / 20.0) : 0.0;
            // The meter map is held while the totals change, so a closing connection cannot
            // free them in between.
            std::lock_guard guard(hub->lock);
            const auto it = hub->meters.find(GST_ELEMENT(GST_MESSAGE_SRC(message)));
            if (it != hub->meters.end()) {
                std::lock_guard totals(it->second->totalsLock);
                it->second->totalEnergy += amplitude * amplitude * seconds;
                it->second->totalDuration += seconds;
            }
        }
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY) {
        hub->recalculateLatency();
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        std::string text = error ? error->message : "unknown";
        if (error)
            g_error_free(error);
        gstVoiceToMain([text] { gstVoiceLog().warning("voice pipeline error: " + text); });
    }
    // Dropping each message keeps the bus queue from growing, since nothing here reads it.
    return GST_BUS_DROP;
}

} // namespace zavro
