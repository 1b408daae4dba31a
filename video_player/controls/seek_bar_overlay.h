#pragma once

#include "core/math/smoothstep.h"

#include "video_player/models/video_info.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zavro {

using SessionTime = std::chrono::system_clock::time_point;

/// A span of session time drawn as a coloured band over the track, with a handle at each end by
/// which the user moves its start and end.
struct SeekBarOverlayMarker
{
    /// Stable from one list to the next: a marker being edited keeps its drags by it.
    std::string id;
    SessionTime start;
    SessionTime end;
    std::uint32_t argb = 0xFFFFFFFF;
    /// Called when the user lets a handle go after moving it.
    std::function<void(SessionTime start, SessionTime end)> onTimesChanged;
};

/// A point in session time drawn as an icon above the track, growing while the playhead passes.
struct SeekBarOverlayIcon
{
    std::string id;
    SessionTime time;
    /// The glyph's image URL.
    std::string glyph;
    /// The glyph's colour bands; empty draws it white.
    std::vector<std::uint32_t> colors;
    std::function<void()> onTap;
    /// What a pointer over the icon names it by (a scene's name or tags, an event's kind); asked
    /// only while the pointer is there. None names it by its time alone.
    std::function<std::string()> label;
};

/// What a host places on the seek bar's timeline; drawn in list order, later ones on top.
using SeekBarOverlayItem = std::variant<SeekBarOverlayMarker, SeekBarOverlayIcon>;

/// Where a marker's time lies on the track as a share of the video, pinned to its ends; none
/// without a video, with a duration under 1 ms, or for a time the video cannot place.
std::optional<double> markerFraction(const VideoInfo *video, std::chrono::milliseconds duration,
                                     SessionTime time);
/// Where an icon's time lies; none outside the video (icons beyond its ends are hidden).
std::optional<double> iconFraction(const VideoInfo *video, std::chrono::milliseconds duration,
                                   SessionTime time);
/// The session time of a share of the video: the position round(f·D) ms.
std::optional<SessionTime> timeOfFraction(const VideoInfo &video,
                                          std::chrono::milliseconds duration, double fraction);

/// The width of an icon on the track at its normal size, in pixels.
inline constexpr double seekBarIconWidth = 25;

/// Icons that would overlap on the track drawn as one: each group's members in list order, and
/// the share of the video its glyph stands at (the middle of the members' span).
struct SeekBarIconGroup
{
    std::vector<std::size_t> members;
    double fraction = 0;
    bool operator==(const SeekBarIconGroup &) const = default;
};

/// Groups the shown icons (`fractions` in list order, none for an icon not shown) on a track
/// `width` pixels wide: walking them by their share of the video, an icon joins the group
/// before it while it lies less than an icon's width from that group's first icon. Groups come
/// in the order of their first member in the list. Without a width (not laid out yet) every
/// shown icon is a group of its own.
std::vector<SeekBarIconGroup> groupSeekBarIcons(const std::vector<std::optional<double>> &fractions,
                                                double width);
/// The member of `group` nearest to the share `fraction` (a pointer over the group's glyph).
std::size_t nearestMember(const SeekBarIconGroup &group,
                          const std::vector<std::optional<double>> &fractions, double fraction);

/// How near the playhead, as a share of the video, an icon grows.
inline constexpr double seekBarIconReach = 0.03;

/// An icon's size as the playhead passes it: 2 at the playhead, 1 from 3 % of the duration away:
/// 1 + smoothstep(0, 0.03, 0.03 − |f − p|). Inline: it runs for every icon near the playhead on
/// every frame.
inline double overlayIconScale(double iconFraction, double playheadFraction)
{
    return 1.0 + smoothstep(0.0, seekBarIconReach,
                            seekBarIconReach - std::abs(iconFraction - playheadFraction));
}

/// One marker being shown and perhaps edited: its times as the host gave them and the shares its
/// handles were dragged to. The dragged shares stay after a release, so the band stays where it
/// was dropped, until the host answers with other times.
class SeekBarMarkerEdit
{
public:
    struct Span
    {
        double start = 0;
        double end = 0;
        bool operator==(const Span &) const = default;
    };
    struct Times
    {
        SessionTime start;
        SessionTime end;
        bool operator==(const Times &) const = default;
    };

    SeekBarMarkerEdit(SessionTime start, SessionTime end) : m_start(start), m_end(end) {}

    /// A new marker of the same id: other times forget the drags.
    void setTimes(SessionTime start, SessionTime end);
    /// The band as shares of the video; none while either end cannot be placed.
    std::optional<Span> span(const VideoInfo *video, std::chrono::milliseconds duration) const;
    /// Moves a handle by `dx` on a layer `width` wide; neither passes the other.
    void dragStart(double dx, double width, const VideoInfo *video,
                   std::chrono::milliseconds duration);
    void dragEnd(double dx, double width, const VideoInfo *video,
                 std::chrono::milliseconds duration);
    /// The times to report when a handle is let go; none when that handle was never dragged.
    std::optional<Times> releaseStart(const VideoInfo &video,
                                      std::chrono::milliseconds duration) const;
    std::optional<Times> releaseEnd(const VideoInfo &video,
                                    std::chrono::milliseconds duration) const;

private:
    std::optional<Times> release(const VideoInfo &video, std::chrono::milliseconds duration) const;

    SessionTime m_start;
    SessionTime m_end;
    std::optional<double> m_draggedStart;
    std::optional<double> m_draggedEnd;
};

/// The sizes of the seek bar's icons as the playhead moves. Position updates arrive at frame
/// rate, so only the icons within 3 % of the playhead, before or after the update, are looked at:
/// the icons are kept sorted by their share of the video.
class SeekBarIconScales
{
public:
    static constexpr double reach = seekBarIconReach;

    /// The icons' shares of the video in list order; none for an icon that is not shown.
    void setIcons(const std::vector<std::optional<double>> &fractions);
    /// Every icon whose size changed, as (list index, new size).
    const std::vector<std::pair<std::size_t, double>> &moveTo(double playheadFraction);
    double scaleOf(std::size_t index) const { return m_scales.at(index); }

private:
    /// Sizes the icons with shares in [from, to] against the playhead.
    void rescale(double playhead, double from, double to);

    /// (share, list index), sorted by share.
    std::vector<std::pair<double, std::size_t>> m_sorted;
    std::vector<double> m_scales;
    std::optional<double> m_playhead;
    std::vector<std::pair<std::size_t, double>> m_changed;
};

} // namespace zavro
