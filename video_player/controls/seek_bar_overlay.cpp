/*
 * Places session times on the seek bar as shares of the video's length, and keeps the state of
 * marker drags and icon sizes. The forward conversions build on rawFraction and differ in how they
 * treat results outside 0 to 1, while timeOfFraction leads back to a time. A marker edit stores
 * drags as shares and turns them into times only at release. Icon sizes sit in list order beside a
 * copy sorted by share, so a playhead move finds the affected icons by binary search.
 */
#include "video_player/controls/seek_bar_overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zavro {

using std::chrono::milliseconds;

namespace {

std::optional<double> rawFraction(const VideoInfo *video, milliseconds duration, SessionTime time)
{
    // At least 1 ms of duration also keeps the division below from dividing by zero.
    if (!video || duration.count() < 1)
        return std::nullopt;
    const auto position = video->positionForSessionTime(time);
    if (!position)
        return std::nullopt;
    // Not limited to the track: 12000 ms in a 10000 ms video gives 1.2, and the callers decide
    // whether to pin or drop it.
    return double(position->count()) / double(duration.count());
}

} // namespace

std::optional<double> markerFraction(const VideoInfo *video, milliseconds duration,
                                     SessionTime time)
{
    const auto f = rawFraction(video, duration, time);
    if (!f)
        return std::nullopt;
    return std::clamp(*f, 0.0, 1.0);
}

std::optional<double> iconFraction(const VideoInfo *video, milliseconds duration, SessionTime time)
{
    const auto f = rawFraction(video, duration, time);
    // Exactly 0 and exactly 1 still count as inside.
    if (!f || *f < 0 || *f > 1)
        return std::nullopt;
    return f;
}

std::optional<SessionTime> timeOfFraction(const VideoInfo &video, milliseconds duration,
                                          double fraction)
{
    const auto position = std::llround(fraction * double(duration.count()));
    const auto time =
        video.sessionTimeForPosition(std::chrono::duration<double, std::milli>(double(position)));
    if (!time)
        return std::nullopt;
    // The cast brings the result to SessionTime's own tick and truncates anything finer.
    return std::chrono::time_point_cast<SessionTime::duration>(*time);
}

std::vector<SeekBarIconGroup> groupSeekBarIcons(const std::vector<std::optional<double>> &fractions,
                                                double width)
{
    // The list index travels with the share, so that groups can name list positions after sorting;
    // equal shares are ordered by index.
    std::vector<std::pair<double, std::size_t>> sorted;
    sorted.reserve(fractions.size());
    for (std::size_t i = 0; i < fractions.size(); ++i)
        if (fractions[i])
            sorted.emplace_back(*fractions[i], i);
    std::sort(sorted.begin(), sorted.end());
    std::vector<SeekBarIconGroup> groups;
    const bool merges = width > 0;
    double first = 0;
    double last = 0;
    for (const auto &[fraction, index] : sorted) {
        // The distance is measured from the group's first icon, not its latest, so a chain of
        // close icons cannot grow without end. On 1000 pixels, 0.10 and 0.12 share a group (20
        // px), while 0.13 starts a new one (30 px) though it is 10 px from its neighbour.
        if (groups.empty() || !merges || (fraction - first) * width >= seekBarIconWidth) {
            // A new icon closes the group before it. At this point last still holds that group's
            // final share, so 0.10 and 0.12 put the glyph at 0.11.
            if (!groups.empty())
                groups.back().fraction = (first + last) / 2;
            groups.push_back({{index}, fraction});
            first = fraction;
        } else {
            groups.back().members.push_back(index);
        }
        last = fraction;
    }
    // No icon follows the last group to close it, so its middle is set here.
    if (!groups.empty())
        groups.back().fraction = (first + last) / 2;
    // Members were gathered by share. Sorting them makes front() the smallest list index, which
    // the ordering of the groups below relies on.
    for (auto &group : groups)
        std::sort(group.members.begin(), group.members.end());
    std::sort(groups.begin(), groups.end(),
              [](const SeekBarIconGroup &a, const SeekBarIconGroup &b) {
                  return a.members.front() < b.members.front();
              });
    return groups;
}

std::size_t nearestMember(const SeekBarIconGroup &group,
                          const std::vector<std::optional<double>> &fractions, double fraction)
{
    // The answer when no member has a share. A group must have at least one member.
    std::size_t best = group.members.front();
    double distance = std::numeric_limits<double>::infinity();
    for (const auto member : group.members) {
        const auto at = member < fractions.size() ? fractions[member] : std::nullopt;
        // The strict comparison lets the earlier member win a tie.
        if (at && std::abs(*at - fraction) < distance) {
            distance = std::abs(*at - fraction);
            best = member;
        }
    }
    return best;
}

void SeekBarMarkerEdit::setTimes(SessionTime start, SessionTime end)
{
    // A repeated list with the same times leaves the drags alone; a change of either time drops
    // both.
    if (start == m_start && end == m_end)
        return;
    m_start = start;
    m_end = end;
    m_draggedStart.reset();
    m_draggedEnd.reset();
}

std::optional<SeekBarMarkerEdit::Span> SeekBarMarkerEdit::span(const VideoInfo *video,
                                                               milliseconds duration) const
{
    // Each end is chosen separately: a dragged share wins over the time the host gave.
    const auto start = m_draggedStart ? m_draggedStart : markerFraction(video, duration, m_start);
    const auto end = m_draggedEnd ? m_draggedEnd : markerFraction(video, duration, m_end);
    if (!start || !end)
        return std::nullopt;
    return Span{*start, *end};
}

void SeekBarMarkerEdit::dragStart(double dx, double width, const VideoInfo *video,
                                  milliseconds duration)
{
    const auto current = span(video, duration);
    // Written this way round, the test also turns away a NaN width.
    if (!current || !(width > 0))
        return;
    // Successive moves add up, because span returns the share stored by the move before. A start
    // at 0.2 on a width of 500 moved by 50 becomes (100 + 50) / 500 = 0.3.
    m_draggedStart = std::clamp((current->start * width + dx) / width, 0.0, current->end);
}

void SeekBarMarkerEdit::dragEnd(double dx, double width, const VideoInfo *video,
                                milliseconds duration)
{
    const auto current = span(video, duration);
    if (!current || !(width > 0))
        return;
    m_draggedEnd = std::clamp((current->end * width + dx) / width, current->start, 1.0);
}

std::optional<SeekBarMarkerEdit::Times> SeekBarMarkerEdit::release(const VideoInfo &video,
                                                                   milliseconds duration) const
{
    // An end that was not dragged is reported exactly as the host gave it, without the rounding of
    // a trip through a share.
    Times times{m_start, m_end};
    if (m_draggedStart) {
        const auto start = timeOfFraction(video, duration, *m_draggedStart);
        if (!start)
            return std::nullopt;
        times.start = *start;
    }
    if (m_draggedEnd) {
        const auto end = timeOfFraction(video, duration, *m_draggedEnd);
        if (!end)
            return std::nullopt;
        times.end = *end;
    }
    return times;
}

std::optional<SeekBarMarkerEdit::Times> SeekBarMarkerEdit::releaseStart(const VideoInfo &video,
                                                                        milliseconds duration) const
{
    if (!m_draggedStart)
        return std::nullopt;
    // A drag still held for the other handle is reported along with this one.
    return release(video, duration);
}

std::optional<SeekBarMarkerEdit::Times> SeekBarMarkerEdit::releaseEnd(const VideoInfo &video,
                                                                      milliseconds duration) const
{
    if (!m_draggedEnd)
        return std::nullopt;
    return release(video, duration);
}

void SeekBarIconScales::setIcons(const std::vector<std::optional<double>> &fractions)
{
    m_sorted.clear();
    // Hidden icons get an entry too and stay at 1.0, so that positions here match the host's list.
    m_scales.assign(fractions.size(), 1.0);
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        if (fractions[i])
            m_sorted.emplace_back(*fractions[i], i);
    }
    std::sort(m_sorted.begin(), m_sorted.end());
    // Every shown icon is sized afresh against the playhead it had.
    if (m_playhead) {
        for (const auto &[fraction, index] : m_sorted)
            m_scales[index] = overlayIconScale(fraction, *m_playhead);
    }
}

const std::vector<std::pair<std::size_t, double>> &SeekBarIconScales::moveTo(double playhead)
{
    m_changed.clear();
    const auto previous = m_playhead;
    m_playhead = playhead;
    // Icons the playhead leaves shrink back and those it comes near grow: one pass over both
    // windows, which overlap from one frame to the next.
    const double from = std::min(previous.value_or(playhead), playhead) - reach;
    const double to = std::max(previous.value_or(playhead), playhead) + reach;
    // A jump of more than twice the reach leaves a gap between the windows. From 0.1 to 0.9 only
    // 0.07 to 0.13 and 0.87 to 0.93 are visited, and the icons between are skipped.
    if (to - from > 4 * reach && previous) {
        rescale(playhead, *previous - reach, *previous + reach);
        rescale(playhead, playhead - reach, playhead + reach);
    } else {
        rescale(playhead, from, to);
    }
    // The list is reused: the next call clears it, so a caller that needs it longer must copy it.
    return m_changed;
}

void SeekBarIconScales::rescale(double playhead, double from, double to)
{
    // Index 0 sorts before or level with any icon of the same share, so one lying exactly at from
    // is included.
    const auto first =
        std::lower_bound(m_sorted.begin(), m_sorted.end(), std::pair{from, std::size_t{0}});
    for (auto it = first; it != m_sorted.end() && it->first <= to; ++it) {
        const double scale = overlayIconScale(it->first, playhead);
        auto &current = m_scales[it->second];
        if (scale != current) {
            current = scale;
            m_changed.emplace_back(it->second, scale);
        }
    }
}

} // namespace zavro
