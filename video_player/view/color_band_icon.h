#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace zavro {

/// An event icon of the seek bar's overlay: its glyph in hard-edged diagonal colour bands (white
/// without colours, plain with one), with a soft dark shadow. Main thread.
class ColorBandIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The glyph's image: "qrc:/…", ":/…" or a file path.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors NOTIFY changed)
public:
    explicit ColorBandIcon(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor> &colors);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    QString m_source;
    QList<QColor> m_colors;
    QImage m_glyph;
};

} // namespace zavro
