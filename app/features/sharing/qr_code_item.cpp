#include "app/features/sharing/qr_code_item.h"

#include "app/shared/views/qr/qr_code_image.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>

namespace zavro {

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_code = text.isEmpty() ? QImage() : qrCodeImage(text.toStdString(), 1);
    Q_EMIT textChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    if (m_code.isNull())
        return;
    const int side = int(std::min(width(), height()));
    const int modules = m_code.width();
    // Whole device pixels per module keep the edges sharp for a camera; a code larger than the
    // item is scaled down rather than cut.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const int perModule = std::max(1, int(side * dpr) / modules);
    const qreal drawn = std::min<qreal>(side, perModule * modules / dpr);
    const QRectF target((width() - drawn) / 2, (height() - drawn) / 2, drawn, drawn);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, m_code);
}

} // namespace zavro

#include "moc_qr_code_item.cpp"
