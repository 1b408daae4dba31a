/*
 * Reads QR codes from a camera and shows its picture. The pipeline's callbacks post grey and
 * preview frames to the scanner's thread; grey frames are decoded on a worker and their texts
 * offered to the handler one by one, while preview frames are stored and announced to the preview
 * item, which repaints. Scanner state is touched only on the scanner's own thread, so it needs no
 * lock.
 */
#include "app/features/sharing/qr_scanner.h"

#include "app/features/sharing/scanner/qr_camera_pipeline.h"
#include "app/shared/views/qr/qr_code_image.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace zavro {

QrScanner::QrScanner(QrScannerSource source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{}

// The flag drops first: if the handler deletes the scanner from within deliver(), that call is
// still on the stack and reads the flag through its own copy of the pointer.
QrScanner::~QrScanner()
{
    *m_alive = false;
    stop();
}

bool QrScanner::start()
{
    if (m_pipeline)
        return true;
    // The streaming threads post copies of the frames to this object's thread; a frame posted
    // after this object went is dropped by Qt with the posted call.
    QrCameraPipeline::Callbacks callbacks;
    callbacks.grey = [this](QByteArray bytes, int width, int height, int stride) {
        QMetaObject::invokeMethod(
            this,
            [this, bytes, width, height, stride] { onGreyFrame(bytes, width, height, stride); },
            Qt::QueuedConnection);
    };
    callbacks.preview = [this](QImage image) {
        QMetaObject::invokeMethod(
            this, [this, image] { onPreviewFrame(image); }, Qt::QueuedConnection);
    };
    std::string why;
    m_pipeline = QrCameraPipeline::start(m_source.description, std::move(callbacks), why);
    // On failure the pipeline stays null and no signal is sent, so a later start() can try again.
    if (!m_pipeline) {
        m_logger.info("the QR scanner shows no picture: " + why);
        return false;
    }
    Q_EMIT runningChanged();
    return true;
}

void QrScanner::stop()
{
    if (!m_pipeline)
        return;
    // Stopping waits for the streaming threads, so no callback runs after this.
    m_pipeline.reset();
    Q_EMIT runningChanged();
}

void QrScanner::onGreyFrame(QByteArray bytes, int width, int height, int stride)
{
    // One frame is decoded at a time, and those arriving meanwhile are dropped, so slow decoding
    // never builds up a backlog. The pipeline test discards frames that were still queued when
    // stop() ran.
    if (!m_pipeline || m_decoding)
        return;
    m_decoding = true;
    auto *watcher = new QFutureWatcher<std::vector<std::string>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // Cleared even if the scanner has stopped since, otherwise a restarted one would never
        // decode again.
        m_decoding = false;
        const auto texts = watcher->result();
        watcher->deleteLater();
        if (m_pipeline)
            deliver(texts);
    });
    // The worker captures only values and its own reference to the bytes, never this, so it can
    // finish after the scanner is gone.
    watcher->setFuture(QtConcurrent::run([bytes, width, height, stride] {
        return readQrCodeTexts(reinterpret_cast<const unsigned char *>(bytes.constData()), width,
                               height, stride);
    }));
}

void QrScanner::onPreviewFrame(QImage image)
{
    if (!m_pipeline)
        return;
    m_frame = std::move(image);
    Q_EMIT frameChanged();
}

void QrScanner::deliver(const std::vector<std::string> &texts)
{
    const auto alive = m_alive;
    for (const auto &text : texts) {
        // Tested on each round, since the handler just called may have been cleared.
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
    // The old scanner must no longer trigger repaints once another is set.
    disconnect(m_connection);
    m_scanner = scanner;
    if (m_scanner)
        m_connection = connect(m_scanner, &QrScanner::frameChanged, this, [this] { update(); });
    Q_EMIT scannerChanged();
    update();
}

void QrScannerPreview::paint(QPainter *painter)
{
    if (!m_scanner || m_scanner->frame().isNull())
        return;
    const QImage &frame = m_scanner->frame();
    // Cover: the picture fills the item, the overflow is cut evenly.
    const qreal scale = std::max(width() / frame.width(), height() / frame.height());
    // A 640x480 frame in a 300x300 item scales by 0.625, the larger ratio, to 400x300; the target
    // then starts at x = -50 and the clip cuts 50 on either side.
    const QSizeF drawn(frame.width() * scale, frame.height() * scale);
    const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2,
                        drawn.width(), drawn.height());
    painter->setClipRect(boundingRect());
    painter->drawImage(target, frame);
}

} // namespace zavro

#include "moc_qr_scanner.cpp"
