#pragma once

#include "core/log/zavro_logger.h"

#include <QImage>
#include <QObject>
#include <QQuickPaintedItem>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class QrCameraPipeline;

/// Where the scanner takes its pictures from: the first camera, or (in tests and demos) a
/// GStreamer source description such as "filesrc location=code.png ! pngdec ! imagefreeze".
struct QrScannerSource
{
    std::optional<std::string> description;
};

/// Reads QR codes from a camera through GStreamer: the source, "videoconvert ! tee", one branch
/// as GRAY8 into the decoder, one as RGBx for the preview. Frames decode on a worker; a frame
/// that arrives while one decodes is dropped. Each capture's texts go in order to the handler,
/// which answers whether to stop at that text. Without a camera the preview stays empty and a
/// line is logged. Main thread only (GStreamer's threads only copy frames and post them).
class QrScanner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sheet that scans")
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameChanged)
public:
    using Handler = std::function<bool(const std::string &text)>;

    explicit QrScanner(QrScannerSource source = {}, QObject *parent = nullptr);
    ~QrScanner() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    /// Starts the pipeline; false (logged) without a camera or GStreamer.
    bool start();
    void stop();
    bool running() const { return bool(m_pipeline); }
    bool hasFrame() const { return !m_frame.isNull(); }
    const QImage &frame() const { return m_frame; }

Q_SIGNALS:
    void runningChanged();
    void frameChanged();

private:
    void onGreyFrame(QByteArray bytes, int width, int height, int stride);
    void onPreviewFrame(QImage image);
    void deliver(const std::vector<std::string> &texts);

    QrScannerSource m_source;
    Handler m_handler;
    std::unique_ptr<QrCameraPipeline> m_pipeline;
    bool m_decoding = false;
    QImage m_frame;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_logger{"QrScanner"};
};

/// The scanner's camera picture, cropped to fill the item.
class QrScannerPreview : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zavro::QrScanner *scanner READ scanner WRITE setScanner NOTIFY scannerChanged)
public:
    explicit QrScannerPreview(QQuickItem *parent = nullptr);

    QrScanner *scanner() const { return m_scanner; }
    void setScanner(QrScanner *scanner);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void scannerChanged();

private:
    QrScanner *m_scanner = nullptr;
    QMetaObject::Connection m_connection;
};

} // namespace zavro
