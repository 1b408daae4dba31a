/*
 * Scans QR codes from a GStreamer source and paints its picture. QrScanner::start() builds and
 * plays the pipeline; the streaming threads copy frames and queue them to the scanner's thread,
 * where onGreyFrame() gives grey ones to a worker and onPreviewFrame() keeps the latest colour
 * picture. Decoded texts come back to the scanner's thread and pass through deliver() to the
 * handler, while QrScannerPreview repaints on frameChanged. A non-null m_pipeline means the
 * scanner runs; queued frames and decode results that arrive while it is null are dropped.
 */
#include "app/features/sharing/scanner/qr_scanner.h"

#include "app/shared/views/qr/qr_code_image.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

namespace zavro {

namespace {

/// Everything behind the source: both branches, each dropping frames it cannot take at once.
constexpr const char *branches =
    "videoconvert ! tee name=t "
    "t. ! queue leaky=downstream max-size-buffers=1 ! videoconvert ! "
    "video/x-raw,format=GRAY8 ! appsink name=scan max-buffers=1 drop=true "
    "t. ! queue leaky=downstream max-size-buffers=1 ! videoconvert ! "
    "video/x-raw,format=RGBx ! appsink name=preview max-buffers=1 drop=true";

// Can be called at every start: once GStreamer is initialised, gst_init_check just returns true.
// The error text is written only on failure.
bool initGstreamer(std::string &error)
{
    GError *failure = nullptr;
    if (gst_init_check(nullptr, nullptr, &failure))
        return true;
    error = failure ? failure->message : "unknown";
    if (failure)
        g_error_free(failure);
    return false;
}

/// The first camera the device monitor lists, as an element; null without one.
GstElement *firstCamera()
{
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GstElement *element = nullptr;
    GList *devices = gst_device_monitor_get_devices(monitor);
    // Without a device the element stays null, which start() reports as having no camera.
    if (devices)
        element = gst_device_create_element(GST_DEVICE(devices->data), "camera");
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return element;
}

struct Frame
{
    QByteArray bytes;
    int width = 0;
    int height = 0;
    int stride = 0;
    QImage::Format format = QImage::Format_Invalid;
};

/// The sample's picture, copied out of the buffer.
std::optional<Frame> copyFrame(GstSample *sample)
{
    GstVideoInfo info;
    GstCaps *caps = gst_sample_get_caps(sample);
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
    // The byte count follows the stride, not the width: an RGBx picture of 640 by 480 with a
    // stride of 2560 gives 1228800 bytes. The frame must still be mapped while these bytes are
    // copied.
    frame.bytes = QByteArray(static_cast<const char *>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0)),
                             qsizetype(frame.stride) * frame.height);
    gst_video_frame_unmap(&video);
    return frame;
}

} // namespace

// Holds the pipeline and a reference to each of its two sinks. Pointers that were never filled
// stay null, so a half-built pipeline can be destroyed as well.
struct QrScanner::Pipeline
{
    GstElement *pipeline = nullptr;
    GstElement *scan = nullptr;
    GstElement *preview = nullptr;

    ~Pipeline()
    {
        // Stopping comes before the references are dropped, because a pipeline must be in the NULL
        // state when its last reference goes.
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

QrScanner::QrScanner(QrScannerSource source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{}

QrScanner::~QrScanner()
{
    *m_alive = false;
    // Called from the destructor body while the members still exist, since the streaming threads
    // use a raw pointer to this object until the pipeline is down. The flag is cleared first for a
    // deliver() that may be further up the stack.
    stop();
}

bool QrScanner::start()
{
    // A second start keeps the running pipeline and emits nothing.
    if (m_pipeline)
        return true;
    std::string error;
    if (!initGstreamer(error)) {
        m_logger.warning("no QR scanner: GStreamer did not start: " + error);
        return false;
    }
    GstElement *source = nullptr;
    GError *failure = nullptr;
    if (m_source.description) {
        source = gst_parse_bin_from_description(m_source.description->c_str(), TRUE, &failure);
    } else {
        source = firstCamera();
        if (!source) {
            m_logger.info("no camera found: the QR scanner shows no picture");
            return false;
        }
    }
    GstElement *rest = source ? gst_parse_bin_from_description(branches, TRUE, &failure) : nullptr;
    if (!source || !rest) {
        m_logger.warning(std::string("the QR scanner pipeline did not build: ") +
                         (failure ? failure->message : "unknown"));
        if (failure)
            g_error_free(failure);
        // No bin owns the source yet, so it has to be released by hand.
        if (source)
            gst_object_unref(source);
        return false;
    }
    auto pipeline = std::make_unique<Pipeline>();
    pipeline->pipeline = gst_pipeline_new("qr-scanner");
    // The bin now owns both elements, and returning early destroys them together with the local
    // pipeline.
    gst_bin_add_many(GST_BIN(pipeline->pipeline), source, rest, nullptr);
    if (!gst_element_link(source, rest)) {
        m_logger.warning("the QR scanner's source does not link to its branches");
        return false;
    }
    pipeline->scan = gst_bin_get_by_name(GST_BIN(rest), "scan");
    pipeline->preview = gst_bin_get_by_name(GST_BIN(rest), "preview");

    // The streaming threads copy each frame and post it to this object's thread; a frame that
    // arrives after this object went is dropped by Qt with the posted call.
    GstAppSinkCallbacks scanCallbacks{};
    // Answers GST_FLOW_OK even when a frame could not be read, so one bad frame is skipped and the
    // stream goes on.
    scanCallbacks.new_sample = [](GstAppSink *sink, gpointer data) -> GstFlowReturn {
        GstSample *sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_OK;
        auto frame = copyFrame(sample);
        gst_sample_unref(sample);
        if (frame) {
            auto *self = static_cast<QrScanner *>(data);
            // The queued call moves the frame to the scanner's thread. Calling onGreyFrame()
            // directly would touch m_decoding and create the watcher on a streaming thread.
            QMetaObject::invokeMethod(
                self,
                [self, f = std::move(*frame)] {
                    self->onGreyFrame(f.bytes, f.width, f.height, f.stride);
                },
                Qt::QueuedConnection);
        }
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(pipeline->scan), &scanCallbacks, this, nullptr);
    GstAppSinkCallbacks previewCallbacks{};
    previewCallbacks.new_sample = [](GstAppSink *sink, gpointer data) -> GstFlowReturn {
        GstSample *sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_OK;
        auto frame = copyFrame(sample);
        gst_sample_unref(sample);
        if (frame) {
            QImage image(reinterpret_cast<const uchar *>(frame->bytes.constData()), frame->width,
                         frame->height, frame->stride, QImage::Format_RGBX8888);
            auto *self = static_cast<QrScanner *>(data);
            // The image points into the frame's bytes, which are gone when the queued call runs,
            // so the call carries a deep copy.
            QMetaObject::invokeMethod(
                self, [self, copy = image.copy()] { self->onPreviewFrame(copy); },
                Qt::QueuedConnection);
        }
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(pipeline->preview), &previewCallbacks, this, nullptr);

    if (gst_element_set_state(pipeline->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        m_logger.warning("the QR scanner pipeline does not play");
        return false;
    }
    // Only a playing pipeline is stored. After a failed start m_pipeline is still null, so start()
    // can be tried again.
    m_pipeline = pipeline.release();
    Q_EMIT runningChanged();
    return true;
}

void QrScanner::stop()
{
    if (!m_pipeline)
        return;
    // Stopping waits for the streaming threads, so no callback runs after this.
    delete m_pipeline;
    // Cleared before the signal, so that a slot asking for the state finds the scanner stopped.
    m_pipeline = nullptr;
    Q_EMIT runningChanged();
}

void QrScanner::onGreyFrame(QByteArray bytes, int width, int height, int stride)
{
    // A frame queued before stop() can still arrive after it. While a decode runs, new frames are
    // dropped instead of queued: if one decode lasts three frames, those three are lost and the
    // fourth is read.
    if (!m_pipeline || m_decoding)
        return;
    m_decoding = true;
    auto *watcher = new QFutureWatcher<std::vector<std::string>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // Everything that needs the members happens before deliver(), because the handler may
        // destroy the scanner and nothing here may touch it afterwards.
        m_decoding = false;
        const auto texts = watcher->result();
        watcher->deleteLater();
        // Checked again because stop() may have been called while the worker was decoding.
        if (m_pipeline)
            deliver(texts);
    });
    // The bytes are captured by value. QByteArray counts references, so the pixels are not copied
    // again, yet they stay valid on the worker even if the scanner goes meanwhile.
    watcher->setFuture(QtConcurrent::run([bytes, width, height, stride] {
        return readQrCodeTexts(reinterpret_cast<const unsigned char *>(bytes.constData()), width,
                               height, stride);
    }));
}

void QrScanner::onPreviewFrame(QImage image)
{
    // Skips a picture that was posted before stop() and delivered after it.
    if (!m_pipeline)
        return;
    m_frame = std::move(image);
    Q_EMIT frameChanged();
}

void QrScanner::deliver(const std::vector<std::string> &texts)
{
    // A local copy of the shared pointer, so the flag can still be read when the handler has
    // destroyed this object. That is also why the flag is tested before the loop reads m_handler
    // again.
    const auto alive = m_alive;
    for (const auto &text : texts) {
        if (!m_handler)
            return;
        // The handler may close the sheet that owns this scanner.
        const bool stopHere = m_handler(text);
        if (!*alive || stopHere)
            return;
    }
}

QrScannerPreview::QrScannerPreview(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void QrScannerPreview::setScanner(QrScanner *scanner)
{
    if (scanner == m_scanner)
        return;
    // Without this, frames of the previous scanner would go on repainting the item.
    disconnect(m_connection);
    m_scanner = scanner;
    if (m_scanner)
        m_connection = connect(m_scanner, &QrScanner::frameChanged, this, [this] { update(); });
    Q_EMIT scannerChanged();
    update();
}

void QrScannerPreview::paint(QPainter *painter)
{
    // Returning on a null picture also keeps its zero width and height out of the divisions below.
    if (!m_scanner || m_scanner->frame().isNull())
        return;
    const QImage &frame = m_scanner->frame();
    // Cover: the picture fills the item, the overflow is cut evenly.
    const qreal scale = std::max(width() / frame.width(), height() / frame.height());
    // A 640 by 480 frame in a 300 by 300 item has the scale max(0.469, 0.625) = 0.625 and is drawn
    // 400 by 300 at x = -50, which cuts 50 from the left and 50 from the right.
    const QSizeF drawn(frame.width() * scale, frame.height() * scale);
    const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2,
                        drawn.width(), drawn.height());
    // The target can reach beyond the item, so painting is clipped to the item's own bounds.
    painter->setClipRect(boundingRect());
    painter->drawImage(target, frame);
}

} // namespace zavro

#include "moc_qr_scanner.cpp"
