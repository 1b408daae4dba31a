/*
 * Builds one grey, centre-cropped image for the item and paints it. New addresses and size changes
 * only ask for a polish; the polish makes the image from the source, or from the fallback when the
 * source gives none, and painting just draws the result. Several changes before the next polish
 * therefore cost one decode.
 */
#include "app/features/entity/view/widgets/session_card_picture.h"

#include "app/shared/format/text_color.h"

#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>

#include <cmath>

namespace zavro {

namespace {

// Turns "qrc:/a/b.svg" into ":/a/b.svg", the form QImageReader opens. Other schemes give an empty
// path, which ends as a null image.
QString readablePath(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return {};
}

} // namespace

SessionCardPicture::SessionCardPicture(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void SessionCardPicture::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    polish();
}

void SessionCardPicture::setFallback(const QUrl &fallback)
{
    if (fallback == m_fallback)
        return;
    m_fallback = fallback;
    Q_EMIT fallbackChanged();
    polish();
}

void SessionCardPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void SessionCardPicture::updatePolish()
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up to whole physical pixels: a width of 100.5 at ratio 1.5 is 150.75, so 151.
    const QSize size(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    // Made again only when what was asked for changed: a new source must replace the fallback
    // shown for an unreadable one.
    if (size == m_madeAt && m_madeForSource == m_source && m_madeForFallback == m_fallback &&
        !m_image.isNull())
        return;
    QImage image = greyCovering(m_source, size);
    if (image.isNull() && !m_fallback.isEmpty())
        image = greyCovering(m_fallback, size);
    m_image = std::move(image);
    m_madeForSource = m_source;
    m_madeForFallback = m_fallback;
    m_madeAt = size;
    // An item without a size has no image either, but that does not count as a failure.
    const bool failed = m_image.isNull() && !size.isEmpty();
    if (failed != m_failed) {
        m_failed = failed;
        Q_EMIT failedChanged();
    }
    update();
}

void SessionCardPicture::paint(QPainter *painter)
{
    if (!m_image.isNull())
        painter->drawImage(boundingRect(), m_image);
}

QImage SessionCardPicture::greyCovering(const QUrl &url, const QSize &size)
{
    const QString path = readablePath(url);
    if (path.isEmpty() || size.isEmpty())
        return {};
    QImageReader reader(path);
    // A drawing is rendered and a photo decoded at the covering size, not at its own.
    const QSize natural = reader.size();
    // Covering keeps the proportions: a 1600x900 picture for a 300x300 item is read at 533x300,
    // and the crop below starts at x = 116.
    const QSize covering =
        natural.isEmpty() ? size : natural.scaled(size, Qt::KeepAspectRatioByExpanding);
    reader.setScaledSize(covering);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // QImage::copy fills the area outside an image with blank pixels, so a smaller image is
    // enlarged first.
    if (image.width() < size.width() || image.height() < size.height())
        image = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect centre((image.width() - size.width()) / 2, (image.height() - size.height()) / 2,
                       size.width(), size.height());
    return withoutSaturation(image.copy(centre));
}

} // namespace zavro

#include "moc_session_card_picture.cpp"
