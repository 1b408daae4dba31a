#pragma once

#include "video_player/controls/seek_bar_geometry.h"
#include "video_player/view/seek_bar_ranges.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace zavro {

/// The seek track's painting: archive reach, downloaded ranges, played part, live edge and thumb,
/// from `planSeekBar`. Its inputs change at frame rate (position, the emphasis and live-pulse
/// animations); it repaints only when one that is drawn differs. Times in milliseconds.
/// Main thread.
class SeekBarTrack : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY inputChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY inputChanged)
    Q_PROPERTY(double recordingDuration READ recordingDuration WRITE setRecordingDuration NOTIFY
                   inputChanged)
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY inputChanged)
    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY inputChanged)
    Q_PROPERTY(double thumbRadius READ thumbRadius WRITE setThumbRadius NOTIFY inputChanged)
    Q_PROPERTY(double livePulse READ livePulse WRITE setLivePulse NOTIFY inputChanged)
    /// The downloaded ranges, as the control model gives them.
    Q_PROPERTY(zavro::SeekBarRanges ranges READ ranges WRITE setRanges NOTIFY inputChanged)
public:
    explicit SeekBarTrack(QQuickItem *parent = nullptr);

    double position() const;
    void setPosition(double ms);
    double duration() const;
    void setDuration(double ms);
    double recordingDuration() const;
    void setRecordingDuration(double ms);
    bool live() const { return m_input.isLive; }
    void setLive(bool live);
    double barWidth() const { return m_input.barWidth; }
    void setBarWidth(double width);
    double thumbRadius() const { return m_input.thumbRadius; }
    void setThumbRadius(double radius);
    double livePulse() const { return m_input.livePulse; }
    void setLivePulse(double pulse);
    /// The parts of the video held locally.
    void setDownloadedRanges(std::vector<DownloadedRange> ranges);
    SeekBarRanges ranges() const { return {m_input.downloadedRanges}; }
    void setRanges(const SeekBarRanges &ranges) { setDownloadedRanges(ranges.ranges); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void inputChanged();

private:
    void apply(SeekBarPaintInput next);

    SeekBarPaintInput m_input;
    SeekBarPaintInput m_painted;
};

} // namespace zavro
