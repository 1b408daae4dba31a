/*
 * Converts between positions in a video and wall-clock times by scaling the offset from the start
 * time. Both directions go through double milliseconds and one rounding helper, so parts below a
 * millisecond are lost. The coverage test builds on the reverse conversion, while clamping and
 * clip windows stay in plain microseconds.
 */
#include "domain/models/session/video_timeline_mapping.h"

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

using namespace std::chrono;

// About 126 years either way: far beyond any video, and still inside what a nanosecond
// time_point can hold when added to a present-day start, so a huge value saturates instead of
// overflowing.
constexpr double maxMillis = 4.0e12;

std::int64_t roundedMillis(double millis)
{
    // std::clamp lets NaN through, and casting NaN to an integer is undefined, so it is caught
    // first.
    if (std::isnan(millis))
        return 0;
    return static_cast<std::int64_t>(std::round(std::clamp(millis, -maxMillis, maxMillis)));
}

double millisOf(microseconds value)
{
    return static_cast<double>(value.count()) / 1000.0;
}

} // namespace

bool VideoTimelineMapping::hasUsableScale() const
{
    return std::isfinite(timelineScale) && timelineScale > 0.0;
}

double VideoTimelineMapping::effectiveScale() const
{
    return hasUsableScale() ? timelineScale : 1.0;
}

system_clock::time_point VideoTimelineMapping::sessionTimeForPosition(microseconds position) const
{
    // At scale 2.0, position 1,500,000 µs is 1500 ms and lands 3000 ms after the start.
    return startTime + milliseconds{roundedMillis(millisOf(position) * effectiveScale())};
}

microseconds VideoTimelineMapping::positionForSessionTime(system_clock::time_point time) const
{
    const auto difference = duration_cast<microseconds>(time - startTime);
    return milliseconds{roundedMillis(millisOf(difference) / effectiveScale())};
}

bool VideoTimelineMapping::coversSessionTime(system_clock::time_point time) const
{
    // The position is already rounded here: at scale 1, a time 0.4 ms before the start becomes 0
    // and counts as covered.
    const auto position = positionForSessionTime(time);
    if (position < microseconds{0})
        return false;
    return !duration || position <= *duration;
}

microseconds VideoTimelineMapping::clampPosition(microseconds position) const
{
    if (position < microseconds{0})
        return microseconds{0};
    if (duration && position > *duration)
        return *duration;
    return position;
}

ClipWindow ClipWindow::padded(microseconds start, microseconds duration)
{
    constexpr microseconds padding = seconds{10};
    // Padding cut off at 0 is not added at the end: start 4 s and duration 5 s give a window from
    // 0 to 19 s.
    const auto windowStart = std::max(start - padding, microseconds{0});
    const auto windowEnd = start + duration + padding;
    return ClipWindow{windowStart, windowEnd - windowStart};
}

} // namespace zavro
