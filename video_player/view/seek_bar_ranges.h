#pragma once

#include "video_player/controls/seek_bar_geometry.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace zavro {

/// The parts of a video held locally, as one value that the control model hands to the seek
/// track through QML; the views only pass it on. `count` is for the views' own checks.
class SeekBarRanges
{
    Q_GADGET
    QML_VALUE_TYPE(seekBarRanges)
    Q_PROPERTY(int count READ count)
public:
    std::vector<DownloadedRange> ranges;

    int count() const { return static_cast<int>(ranges.size()); }
    bool operator==(const SeekBarRanges &) const = default;
};

} // namespace zavro
