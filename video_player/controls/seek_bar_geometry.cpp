/*
 * Computes the seek bar's layout and input mapping from the arguments alone, holding no state.
 * planSeekBar() turns one frame's input into lines, live marks and a thumb position, with
 * seekBarPositionToX() placing times on the track. The drag and tap functions go the other way,
 * from x to time, over the same length shortened in live mode, and the scrub functions turn a
 * pointer position into a speed.
 */
#include "video_player/controls/seek_bar_geometry.h"

#include <algorithm>
#include <cmath>

namespace zavro {

using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

constexpr double scrubMaxSpeed = 10;
constexpr double liveTapZone = 30;
/// The stretch before the live edge over which the track and the thumb turn red.
constexpr double liveFadeLength = 50;
constexpr double liveFadeSpan = 30;

/// The length a drag or tap maps over: the live track stops at the corona.
double mappedLength(double width, bool isLive)
{
    return isLive ? width - seekBarLiveCoronaRadius : width;
}

microseconds roundedMicros(double value)
{
    return microseconds{static_cast<std::int64_t>(std::llround(value))};
}

} // namespace

double seekBarPositionToX(microseconds position, microseconds duration, double width)
{
    // Counted in whole milliseconds, so a duration under 1 ms returns before the division. 30 s of
    // 120 s on a width of 400 gives 100.
    const auto total = std::chrono::duration_cast<milliseconds>(duration).count();
    if (total < 1 || !(width > 0))
        return 0;
    const auto at = std::chrono::duration_cast<milliseconds>(position).count();
    return std::clamp(double(at) / double(total) * width, 0.0, width);
}

SeekBarPaintPlan planSeekBar(const SeekBarPaintInput &input, double width)
{
    SeekBarPaintPlan plan;
    // A live width of 415 gives a = 400 for placing times and c = 392 as the limit for lines,
    // which stop at the dot's edge.
    const double a = input.isLive ? width - seekBarLiveCoronaRadius : width;
    // A live track narrower than its dot leaves nothing to draw lines into.
    const double c = std::max(0.0, input.isLive ? a - seekBarLiveDotRadius : a);
    plan.trackLength = a;
    plan.upperLimit = c;
    const auto x = [&](microseconds p) {
        return seekBarPositionToX(p, input.duration, std::max(a, 0.0));
    };
    const auto limited = [c](double v) { return std::clamp(v, 0.0, c); };
    const auto line = [&plan](SeekBarStroke stroke, double from, double to) {
        plan.lines.push_back({stroke, from, to});
    };

    // Lines are drawn in the order added, so the played part covers the downloaded one and the
    // dimming comes last, over the other lines.
    line(SeekBarStroke::inactiveBackground, 0, limited(a));
    line(SeekBarStroke::inactiveBar, 0, limited(a));
    line(SeekBarStroke::inactiveBar, 0, limited(x(input.recordingDuration)));

    std::vector<std::pair<double, double>> gaps;
    if (!input.downloadedRanges.empty()) {
        // The cursor is the furthest downloaded end so far, and gaps come out right only when
        // ranges are sorted by start. With c = 400, ranges at 100 to 200 and 150 to 300 give gaps
        // 0 to 100 and 300 to 400.
        double cursor = 0;
        for (const auto &range : input.downloadedRanges) {
            const double o = limited(x(range.start));
            const double m = limited(x(range.end));
            if (o - cursor > 0.5)
                gaps.emplace_back(cursor, o);
            if (m - o > 0.5)
                line(SeekBarStroke::downloadedBar, o, m);
            cursor = std::max(cursor, m);
        }
        if (c - cursor > 0.5)
            gaps.emplace_back(cursor, c);
    }

    const double played = limited(x(input.position));
    line(SeekBarStroke::activeBackground, 0, played);
    line(SeekBarStroke::activeBar, 0, played);
    for (const auto &[from, to] : gaps)
        line(SeekBarStroke::beyondDownloadedDim, from, to);

    if (input.isLive) {
        plan.liveDotFilled = input.position >= input.duration;
        plan.liveCoronaOpacity = 0.3 + 0.2 * seekBarEaseOut(input.livePulse);
    }
    plan.thumbX = x(input.position);
    if (input.isLive) {
        // With a = 400 the thumb starts to redden at 350, is half red at 365 and fully red from
        // 380.
        const double d = plan.thumbX - (a - liveFadeLength);
        plan.thumbRedness = std::clamp(d / liveFadeSpan, 0.0, 1.0);
    }
    return plan;
}

bool seekBarNeedsRepaint(const SeekBarPaintInput &previous, const SeekBarPaintInput &next)
{
    return previous.thumbRadius != next.thumbRadius || previous.duration != next.duration ||
           previous.position != next.position ||
           previous.recordingDuration != next.recordingDuration || previous.isLive != next.isLive ||
           previous.livePulse != next.livePulse ||
           previous.downloadedRanges != next.downloadedRanges;
}

double seekBarEaseOut(double t)
{
    // The cubic Bézier (0,0) (0,0) (0.58,1) (1,1): solve x(s) = t for s by bisection, then y(s).
    t = std::clamp(t, 0.0, 1.0);
    const auto bezier = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double low = 0, high = 1;
    // x(s) rises with s, so each pass halves the interval that holds the answer; 40 passes leave a
    // width of about 1e-12.
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        if (bezier(0.0, 0.58, mid) < t)
            low = mid;
        else
            high = mid;
    }
    return bezier(0.0, 1.0, (low + high) / 2);
}

microseconds seekBarDragPosition(microseconds dragPosition, microseconds duration, double dx,
                                 double width, bool isLive)
{
    const double length = mappedLength(width, isLive);
    if (!(length > 0))
        return std::clamp(dragPosition, microseconds{0}, std::max(duration, microseconds{0}));
    // On a length of 400, a move of 40 shifts the position in a 100 s video by 10 s.
    const auto change = roundedMicros(double(duration.count()) * dx / length);
    // std::clamp needs an upper bound not below the lower one, so a negative duration counts as 0.
    return std::clamp(dragPosition + change, microseconds{0}, std::max(duration, microseconds{0}));
}

microseconds seekBarTapTarget(double x, microseconds duration, double width, bool isLive)
{
    if (isLive && x > width - liveTapZone)
        return duration;
    const double length = mappedLength(width, isLive);
    if (!(length > 0))
        return microseconds{0};
    return roundedMicros(double(duration.count()) * x / length);
}

std::optional<double> scrubOffsetAt(double pointerX, double areaWidth)
{
    if (!(areaWidth > 0))
        return std::nullopt;
    const double half = areaWidth / 2;
    return std::clamp((pointerX - half) / half, -1.0, 1.0);
}

std::optional<double> scrubSpeedAt(double pointerX, double areaWidth)
{
    const auto u = scrubOffsetAt(pointerX, areaWidth);
    if (!u)
        return std::nullopt;
    const double sign = *u < 0 ? -1.0 : 1.0;
    // Squaring gives finer control near the centre but loses the sign, which is put back. In an
    // area 200 wide, x = 150 gives u = 0.5 and speed 2.5; x = 50 gives -2.5.
    return sign * *u * *u * scrubMaxSpeed;
}

SeekBarVisibility seekBarVisibility(const PlayerControlsState &s, double width)
{
    const bool shown = s.controlsVisible || s.seekbarPinned;
    SeekBarVisibility v;
    v.timeInfo = shown && !s.isSeeking && !s.isScrubbing;
    v.scrubBar = s.isScrubbing || (shown && !s.isSeeking);
    v.controls = shown && !s.isSeeking && !s.isScrubbing;
    // The pin doesn't count here, so a pinned bar loses its native controls when the overlay
    // fades.
    v.nativeControls = s.controlsVisible && width >= seekBarNarrowWidth;
    v.seekPositionInfo = s.alwaysShowSeekInfo || s.isSeeking || s.isScrubbing;
    return v;
}

} // namespace zavro
