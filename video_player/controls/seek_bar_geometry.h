#pragma once

#include "video_player/controls/player_controls_bloc.h"

#include <chrono>
#include <optional>
#include <vector>

namespace zavro {

/// A stretch of the video's timeline held locally.
struct DownloadedRange
{
    std::chrono::microseconds start{0};
    std::chrono::microseconds end{0};
    bool operator==(const DownloadedRange &) const = default;
};

/// `position` as x on a track `width` wide: 0 for a duration under 1 ms, else the share in whole
/// milliseconds, limited to [0, width].
double seekBarPositionToX(std::chrono::microseconds position, std::chrono::microseconds duration,
                          double width);

/// What the track paints from, one value per frame of its animations.
struct SeekBarPaintInput
{
    std::chrono::microseconds position{0};
    std::chrono::microseconds duration{0};
    std::chrono::microseconds recordingDuration{0};
    std::vector<DownloadedRange> downloadedRanges;
    bool isLive = false;
    double barWidth = 2;
    double livePulse = 0;
    double thumbRadius = 4;
    bool operator==(const SeekBarPaintInput &) const = default;
};

/// Which paint a line uses.
enum class SeekBarStroke {
    inactiveBackground,
    inactiveBar,
    downloadedBar,
    beyondDownloadedDim,
    activeBackground,
    activeBar,
};

struct SeekBarLine
{
    SeekBarStroke stroke;
    double from = 0;
    double to = 0;
    bool operator==(const SeekBarLine &) const = default;
};

/// Everything the track draws, in drawing order, on one horizontal line at half its height.
struct SeekBarPaintPlan
{
    /// Where the live edge sits (the track's length): the width outside live mode, else the width
    /// less the corona radius.
    double trackLength = 0;
    /// How far lines may reach: the track length, less the live dot's radius in live mode.
    double upperLimit = 0;
    std::vector<SeekBarLine> lines;
    /// The live dot is filled at the live edge, an outline behind it.
    bool liveDotFilled = false;
    /// Opacity of the live corona, pulsing between 0.3 and 0.5.
    double liveCoronaOpacity = 0;
    double thumbX = 0;
    /// How far the thumb's colour has turned from white to red (live, near the edge).
    double thumbRedness = 0;
    bool operator==(const SeekBarPaintPlan &) const = default;
};

constexpr double seekBarLiveCoronaRadius = 15;
constexpr double seekBarLiveDotRadius = 8;
constexpr double seekBarHeight = 40;

/// The geometry of one frame of the track, `width` wide.
SeekBarPaintPlan planSeekBar(const SeekBarPaintInput &input, double width);

/// Whether a new frame differs from the last painted one in anything drawn.
bool seekBarNeedsRepaint(const SeekBarPaintInput &previous, const SeekBarPaintInput &next);

/// The cubic ease-out curve (0, 0, 0.58, 1) at `t`.
double seekBarEaseOut(double t);

/// The drag position after a horizontal move of `dx` on a track `width` wide: relative to where
/// it was, limited to [0, duration].
std::chrono::microseconds seekBarDragPosition(std::chrono::microseconds dragPosition,
                                              std::chrono::microseconds duration, double dx,
                                              double width, bool isLive);

/// Where a tap at `x` seeks: the live edge (the duration) within 30 of the right end of a live
/// track, else the tapped share of the track.
std::chrono::microseconds seekBarTapTarget(double x, std::chrono::microseconds duration,
                                           double width, bool isLive);

/// The scrub speed of a handle at `pointerX` in a scrub area `areaWidth` wide: sign(u)·u²·10 for
/// the offset u in [-1, 1] from the centre. None before the area has a width.
std::optional<double> scrubSpeedAt(double pointerX, double areaWidth);
/// The handle's offset in [-1, 1] at `pointerX`.
std::optional<double> scrubOffsetAt(double pointerX, double areaWidth);

/// Which parts of the seek bar show for a controls state and a bar `width` wide.
struct SeekBarVisibility
{
    bool timeInfo = false;
    bool scrubBar = false;
    bool controls = false;
    bool nativeControls = false;
    bool seekPositionInfo = false;
    bool operator==(const SeekBarVisibility &) const = default;
};
SeekBarVisibility seekBarVisibility(const PlayerControlsState &state, double width);

/// The bar is narrow under 400 and very narrow under 200.
constexpr double seekBarNarrowWidth = 400;
constexpr double seekBarVeryNarrowWidth = 200;

} // namespace zavro
