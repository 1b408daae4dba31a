/*
 * Paints the seek bar from a single input value, m_input. Each setter changes one field in a copy
 * and passes it to apply(), which stores and signals a changed input and schedules a repaint only
 * if seekBarNeedsRepaint() asks for one. paint() remembers the input it draws in m_painted,
 * against which the next change is judged. The geometry comes from planSeekBar(); the code here
 * picks pens and colours and draws from back to front.
 */
#include "video_player/view/seek_bar_track.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointF>

#include <cmath>

namespace zavro {

using std::chrono::microseconds;

namespace {

const QColor liveRed(0xF4, 0x43, 0x36);

// Rounds to the nearest microsecond: 12.3456 ms becomes 12346 us, so a getter may return a
// slightly different number than was set.
microseconds fromMs(double ms)
{
    // QML hands any number: a NaN or infinite time counts as 0.
    return std::isfinite(ms) ? microseconds{static_cast<std::int64_t>(std::llround(ms * 1000))}
                             : microseconds{0};
}

double toMs(microseconds us)
{
    return double(us.count()) / 1000.0;
}

// Works on its own copy, so a shared constant such as liveRed keeps its alpha.
QColor withAlpha(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

/// The live track turns translucent red over the last 50 to 20 before the edge.
QBrush liveBrush(const QColor &colour, double trackLength)
{
    QLinearGradient gradient(0, 0, trackLength, 0);
    // At least 1, so a track of no length does not divide by zero below.
    const double a = std::max(trackLength, 1.0);
    gradient.setColorAt(0, colour);
    // For a track of 200 the stops lie at 0.75 and 0.9. For one of 40 the first would be -0.25;
    // clamping keeps it in the range from 0 to 1 that QGradient accepts.
    gradient.setColorAt(std::clamp((a - 50) / a, 0.0, 1.0), colour);
    gradient.setColorAt(std::clamp((a - 20) / a, 0.0, 1.0), withAlpha(liveRed, 0.5));
    gradient.setColorAt(1, withAlpha(liveRed, 0.5));
    return gradient;
}

} // namespace

SeekBarTrack::SeekBarTrack(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitHeight(seekBarHeight);
    // The item's width is not part of m_input although paint() plans with it, so apply() cannot
    // notice a resize.
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
}

double SeekBarTrack::position() const
{
    return toMs(m_input.position);
}

void SeekBarTrack::setPosition(double ms)
{
    auto next = m_input;
    next.position = fromMs(ms);
    apply(std::move(next));
}

double SeekBarTrack::duration() const
{
    return toMs(m_input.duration);
}

void SeekBarTrack::setDuration(double ms)
{
    auto next = m_input;
    next.duration = fromMs(ms);
    apply(std::move(next));
}

double SeekBarTrack::recordingDuration() const
{
    return toMs(m_input.recordingDuration);
}

void SeekBarTrack::setRecordingDuration(double ms)
{
    auto next = m_input;
    next.recordingDuration = fromMs(ms);
    apply(std::move(next));
}

void SeekBarTrack::setLive(bool live)
{
    auto next = m_input;
    next.isLive = live;
    apply(std::move(next));
}

void SeekBarTrack::setBarWidth(double width)
{
    auto next = m_input;
    next.barWidth = width;
    apply(std::move(next));
}

void SeekBarTrack::setThumbRadius(double radius)
{
    auto next = m_input;
    next.thumbRadius = radius;
    apply(std::move(next));
}

void SeekBarTrack::setLivePulse(double pulse)
{
    auto next = m_input;
    // Outside live mode the pulse stands at 0 and causes no repaint.
    next.livePulse = next.isLive ? pulse : 0;
    apply(std::move(next));
}

void SeekBarTrack::setDownloadedRanges(std::vector<DownloadedRange> ranges)
{
    auto next = m_input;
    next.downloadedRanges = std::move(ranges);
    apply(std::move(next));
}

void SeekBarTrack::apply(SeekBarPaintInput next)
{
    if (next == m_input)
        return;
    // Compared with what was last painted, not with the previous input, so small steps that need
    // no repaint singly still add up to one. It must run before next is moved from.
    const bool repaint = seekBarNeedsRepaint(m_painted, next);
    m_input = std::move(next);
    // Sent even when nothing is repainted, since the properties have changed all the same.
    Q_EMIT inputChanged();
    if (repaint)
        update();
}

void SeekBarTrack::paint(QPainter *painter)
{
    // Recorded here and not in apply(), because update() only schedules: several inputs may arrive
    // before one paint.
    m_painted = m_input;
    const double w = m_input.barWidth;
    const double cy = height() / 2;
    const auto plan = planSeekBar(m_input, width());
    const double a = plan.trackLength;
    const QBrush inactive = m_input.isLive ? liveBrush(withAlpha(Qt::white, 0.7), a)
                                           : QBrush(withAlpha(Qt::white, 0.7));
    const QBrush active = m_input.isLive ? liveBrush(Qt::white, a) : QBrush(Qt::white);
    // Backgrounds are wider than their bars and leave a dark rim: with w = 4 the active bar is 5
    // wide on 7, the inactive one 4 on 5. Flat caps end a line exactly at its planned ends.
    const auto penOf = [&](SeekBarStroke stroke) {
        switch (stroke) {
        case SeekBarStroke::inactiveBackground:
            return QPen(withAlpha(Qt::black, 0.54), w + 1, Qt::SolidLine, Qt::FlatCap);
        case SeekBarStroke::inactiveBar: return QPen(inactive, w, Qt::SolidLine, Qt::FlatCap);
        case SeekBarStroke::downloadedBar:
            return QPen(withAlpha(Qt::white, 0.55), w, Qt::SolidLine, Qt::FlatCap);
        case SeekBarStroke::beyondDownloadedDim:
            return QPen(withAlpha(Qt::black, 0.35), w + 1, Qt::SolidLine, Qt::FlatCap);
        case SeekBarStroke::activeBackground:
            return QPen(withAlpha(Qt::black, 0.54), w + 3, Qt::SolidLine, Qt::FlatCap);
        case SeekBarStroke::activeBar: break;
        }
        return QPen(active, w + 1, Qt::SolidLine, Qt::FlatCap);
    };
    painter->setRenderHint(QPainter::Antialiasing);
    // Later lines cover earlier ones, so the plan's order matters.
    for (const auto &line : plan.lines) {
        if (line.to <= line.from)
            continue;
        painter->setPen(penOf(line.stroke));
        painter->drawLine(QPointF(line.from, cy), QPointF(line.to, cy));
    }
    // The live dot sits on the end of the track, its corona drawn first so that the dot stays on
    // top.
    if (m_input.isLive && a > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(withAlpha(liveRed, plan.liveCoronaOpacity));
        painter->drawEllipse(QPointF(a, cy), seekBarLiveCoronaRadius, seekBarLiveCoronaRadius);
        painter->setPen(QPen(liveRed, 1.5));
        painter->setBrush(plan.liveDotFilled ? QBrush(liveRed) : QBrush(Qt::NoBrush));
        painter->drawEllipse(QPointF(a, cy), seekBarLiveDotRadius, seekBarLiveDotRadius);
    }
    const double red = plan.thumbRedness;
    // Blends each channel from white at redness 0 to liveRed at 1; at 0.5 green is about 0.63.
    const QColor thumb = QColor::fromRgbF(float(1 + (liveRed.redF() - 1) * red),
                                          float(1 + (liveRed.greenF() - 1) * red),
                                          float(1 + (liveRed.blueF() - 1) * red));
    const double r = m_input.thumbRadius;
    // Brush and pen are set anew, as the lines and the live dot leave their own behind; drawn
    // last, the thumb covers both.
    painter->setBrush(thumb);
    painter->setPen(QPen(withAlpha(Qt::black, 0.54), 1.0));
    painter->drawEllipse(QPointF(plan.thumbX, cy), r, r);
}

} // namespace zavro

#include "moc_seek_bar_track.cpp"
