#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The picture of a session card outside the relevance window, in the grey that a black layer
/// with the "saturation" blend mode gives it: the picture (a file on disk or a resource), scaled
/// to cover the item and cropped at its centre, or the fallback when the picture cannot be read.
/// Decoded once per source and size, at the item's physical size. Main thread.
class SessionCardPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QUrl fallback READ fallback WRITE setFallback NOTIFY fallbackChanged)
    /// Neither the source nor the fallback could be read: nothing is painted.
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
public:
    explicit SessionCardPicture(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QUrl fallback() const { return m_fallback; }
    void setFallback(const QUrl &fallback);
    bool failed() const { return m_failed; }

    void paint(QPainter *painter) override;

    /// `url` (a "file:" or "qrc:" address) scaled to cover `size` and cropped at its centre, in
    /// grey; a null picture when it cannot be read or `size` is empty.
    static QImage greyCovering(const QUrl &url, const QSize &size);

Q_SIGNALS:
    void sourceChanged();
    void fallbackChanged();
    void failedChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    QUrl m_source;
    QUrl m_fallback;
    bool m_failed = false;
    QImage m_image;
    /// What `m_image` was made of.
    /// What the picture was made for: the source and the fallback asked for then.
    QUrl m_madeForSource;
    QUrl m_madeForFallback;
    QSize m_madeAt;
};

} // namespace zavro
