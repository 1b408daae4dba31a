/*
 * Builds, plays and tears down the GStreamer pipeline that feeds the QR scanner. start() makes a
 * source, joins it to the two fixed branches, sets a callback on each branch's appsink and only
 * then plays the pipeline. From there the work runs on GStreamer's threads: a sink announces a
 * sample, pull() takes it, copyFrame() copies its pixels, and the matching function in Callbacks
 * receives them. The sinks hold a raw pointer to Parts, so Parts must outlive the streaming
 * threads.
 */
#include "app/features/sharing/scanner/qr_camera_pipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

namespace zavro {

namespace {

/// Everything behind the source: both branches, whose sinks drop frames they cannot take at
/// once. The queues must not leak: a still picture or a test pattern is not live, so only the
/// sinks' waiting for each frame's time paces it. Leaky queues let such a source race ahead and
/// leave the sinks waiting seconds for the far-future frame they kept.
constexpr const char *branches =
    "videoconvert ! tee name=t "
    "t. ! queue max-size-buffers=1 ! videoconvert ! "
    "video/x-raw,format=GRAY8 ! appsink name=scan max-buffers=1 drop=true "
    "t. ! queue max-size-buffers=1 ! videoconvert ! "
    "video/x-raw,format=RGBx ! appsink name=preview max-buffers=1 drop=true";

/// The first camera the device monitor lists, as an element; null without one.
GstElement *firstCamera()
{
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    // Limits the listing to video sources; without the filter the first device could be a
    // microphone or a speaker.
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GstElement *element = nullptr;
    GList *devices = gst_device_monitor_get_devices(monitor);
    if (devices)
        element = gst_device_create_element(GST_DEVICE(devices->data), "camera");
    // The list owns a reference to each device, so both go here; with no devices it is a null
    // pointer, which GLib accepts.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return element;
}

// One copied picture. Rows start stride bytes apart, which can be more than the pixels of a row
// need.
struct Frame
{
    QByteArray bytes;
    int width = 0;
    int height = 0;
    int stride = 0;
};

/// The sample's first plane, copied out of the buffer.
std::optional<Frame> copyFrame(GstSample *sample)
{
    GstVideoInfo info;
    GstCaps *caps = gst_sample_get_caps(sample);
    // The plane's size and layout are worked out from the caps, so a sample without usable video
    // caps is given up.
    if (!caps || !gst_video_info_from_caps(&info, caps))
        return std::nullopt;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoFrame video;
    if (!buffer || !gst_video_frame_map(&video, &info, buffer, GST_MAP_READ))
        return std::nullopt;
    Frame frame;
    frame.width = GST_VIDEO_FRAME_WIDTH(&video);
    frame.height = GST_VIDEO_FRAME_HEIGHT(&video);
    frame.stride = GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0);
    // Padding at the row ends is copied along: a GRAY8 picture 638 pixels wide with a stride of
    // 640 and 480 rows gives 307200 bytes. The copy must come before the unmap, which ends the
    // plane pointer's validity.
    frame.bytes = QByteArray(static_cast<const char *>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0)),
                             qsizetype(frame.stride) * frame.height);
    gst_video_frame_unmap(&video);
    return frame;
}

std::optional<Frame> pull(GstAppSink *sink)
{
    // Null at the end of the stream or once the sink has stopped. Otherwise the sample belongs to
    // this function, which releases it whether or not the copy succeeded.
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return std::nullopt;
    auto frame = copyFrame(sample);
    gst_sample_unref(sample);
    return frame;
}

} // namespace

struct QrCameraPipeline::Parts
{
    QrCameraPipeline::Callbacks callbacks;
    GstElement *pipeline = nullptr;
    GstElement *scan = nullptr;
    GstElement *preview = nullptr;

    ~Parts()
    {
        // Going to NULL waits for the streaming threads, which use callbacks through a raw pointer
        // to this object, so it must come before anything is released. The callbacks member itself
        // is destroyed only after this body.
        if (pipeline)
            gst_element_set_state(pipeline, GST_STATE_NULL);
        if (scan)
            gst_object_unref(scan);
        if (preview)
            gst_object_unref(preview);
        if (pipeline)
            gst_object_unref(pipeline);
    }
};

QrCameraPipeline::QrCameraPipeline(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}

// Defaulted here because unique_ptr needs the complete Parts to delete it, and the header only
// declares that type.
QrCameraPipeline::~QrCameraPipeline() = default;

std::unique_ptr<QrCameraPipeline>
QrCameraPipeline::start(const std::optional<std::string> &description, Callbacks callbacks,
                        std::string &why)
{
    GError *failure = nullptr;
    if (!gst_init_check(nullptr, nullptr, &failure)) {
        why = std::string("GStreamer did not start: ") + (failure ? failure->message : "unknown");
        if (failure)
            g_error_free(failure);
        return nullptr;
    }
    GstElement *source = nullptr;
    if (description) {
        source = gst_parse_bin_from_description(description->c_str(), TRUE, &failure);
    } else {
        source = firstCamera();
        if (!source) {
            why = "no camera found";
            return nullptr;
        }
    }
    GstElement *rest = source ? gst_parse_bin_from_description(branches, TRUE, &failure) : nullptr;
    if (!source || !rest) {
        why =
            std::string("the pipeline did not build: ") + (failure ? failure->message : "unknown");
        if (failure)
            g_error_free(failure);
        // The source is not in a bin yet, so nothing else would release it.
        if (source)
            gst_object_unref(source);
        return nullptr;
    }
    auto parts = std::make_unique<Parts>();
    parts->callbacks = std::move(callbacks);
    parts->pipeline = gst_pipeline_new("qr-scanner");
    // The bin takes over both elements; from here on, an early return frees them through ~Parts.
    gst_bin_add_many(GST_BIN(parts->pipeline), source, rest, nullptr);
    if (!gst_element_link(source, rest)) {
        why = "the source does not link to the branches";
        return nullptr;
    }
    // Each lookup returns a new reference, which ~Parts gives back.
    parts->scan = gst_bin_get_by_name(GST_BIN(rest), "scan");
    parts->preview = gst_bin_get_by_name(GST_BIN(rest), "preview");

    GstAppSinkCallbacks scanCallbacks{};
    scanCallbacks.new_sample = [](GstAppSink *sink, gpointer data) -> GstFlowReturn {
        auto *self = static_cast<Parts *>(data);
        // The sample is pulled before the callback is checked, so the sink's single slot is
        // emptied even when no callback is set.
        if (auto frame = pull(sink); frame && self->callbacks.grey)
            self->callbacks.grey(std::move(frame->bytes), frame->width, frame->height,
                                 frame->stride);
        return GST_FLOW_OK;
    };
    // The address handed over stays valid when the unique_ptr is moved into the QrCameraPipeline
    // below, since only the pointer moves and not the Parts object.
    gst_app_sink_set_callbacks(GST_APP_SINK(parts->scan), &scanCallbacks, parts.get(), nullptr);
    GstAppSinkCallbacks previewCallbacks{};
    previewCallbacks.new_sample = [](GstAppSink *sink, gpointer data) -> GstFlowReturn {
        auto *self = static_cast<Parts *>(data);
        if (auto frame = pull(sink); frame && self->callbacks.preview) {
            const QImage image(reinterpret_cast<const uchar *>(frame->bytes.constData()),
                               frame->width, frame->height, frame->stride, QImage::Format_RGBX8888);
            // The image only borrows the frame's bytes, which end with this block; copy() gives
            // the receiver pixels of its own.
            self->callbacks.preview(image.copy());
        }
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(parts->preview), &previewCallbacks, parts.get(),
                               nullptr);
    if (gst_element_set_state(parts->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        why = "the pipeline does not play";
        return nullptr;
    }
    return std::unique_ptr<QrCameraPipeline>(new QrCameraPipeline(std::move(parts)));
}

} // namespace zavro
