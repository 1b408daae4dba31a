#include "video_player/view/color_band_icon.h"

#include "video_player/controls/speed_and_colour_band.h"

#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

namespace zavro {

namespace {

constexpr int iconSize = 25;

QString readablePath(const QString &source)
{
    // Image readers take resource paths as ":/…", not as URLs.
    if (source.startsWith(QLatin1String("qrc:")))
        return source.mid(3);
    if (source.startsWith(QLatin1String("file://")))
        return source.mid(7);
    return source;
}

// The glyph of `source`, rasterised once per source: a seek bar over a match makes dozens of
// icons of the same two glyphs, and reading an SVG costs more than the rest of an icon. The
// images are implicitly shared. Main thread only, like the items that ask.
QImage glyphOf(const QString &source)
{
    static QHash<QString, QImage> glyphs;
    if (const auto found = glyphs.constFind(source); found != glyphs.constEnd())
        return *found;
    QImageReader reader(readablePath(source));
    // Drawn at twice its size, so it stays sharp while the playhead passes and it grows.
    reader.setScaledSize(QSize(iconSize * 4, iconSize * 4));
    QImage glyph = reader.read();
    // A handful of glyphs are in use; a source that changes without end is not kept for ever.
    if (glyphs.size() >= 64)
        glyphs.clear();
    glyphs.insert(source, glyph);
    return glyph;
}

} // namespace

ColorBandIcon::ColorBandIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(iconSize, iconSize);
    setAntialiasing(true);
}

void ColorBandIcon::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    m_glyph = glyphOf(source);
    Q_EMIT changed();
    update();
}

void ColorBandIcon::setColors(const QList<QColor> &colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    Q_EMIT changed();
    update();
}

void ColorBandIcon::paint(QPainter *painter)
{
    if (m_glyph.isNull())
        return;
    std::vector<std::uint32_t> argb;
    for (const auto &colour : m_colors)
        argb.push_back(colour.rgba());
    const auto bands = colorBandStops(colorBandColors(argb));

    QImage tinted(m_glyph.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, m_glyph);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        if (!bands.empty()) {
            // The bands run along the diagonal of the icon's square, each colour at both of its
            // stops so that they do not blend.
            QLinearGradient gradient(0, 0, tinted.width(), tinted.height());
            for (const auto &band : bands) {
                gradient.setColorAt(band.from, QColor::fromRgba(band.argb));
                gradient.setColorAt(std::min(band.to, 1.0) - 1e-6 * (band.to < 1.0),
                                    QColor::fromRgba(band.argb));
            }
            p.fillRect(tinted.rect(), gradient);
        } else {
            p.fillRect(tinted.rect(),
                       argb.size() == 1 ? QColor::fromRgba(argb.front()) : QColor(Qt::white));
        }
    }
    QImage shadow(m_glyph.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.drawImage(0, 0, m_glyph);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), QColor(0, 0, 0, 138));
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target(0, 0, width(), height());
    // A soft shadow: the glyph's outline in black, spread a pixel around it.
    painter->setOpacity(0.35);
    for (const auto offset : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1.5)})
        painter->drawImage(target.translated(offset), shadow);
    painter->setOpacity(1);
    painter->drawImage(target, tinted);
}

} // namespace zavro

#include "moc_color_band_icon.cpp"
