/*
 * Converts between session time and media position through the start time and scale, and renders a
 * video as text for logs.
 */
#include "video_player/models/video_info.h"

#include "core/time/iso_time.h"

#include <cmath>
#include <sstream>

namespace zavro {

using std::chrono::milliseconds;
using std::chrono::system_clock;

namespace {

// A peer can send a scale of 0, a negative one or NaN; no mapping exists for it.
bool usableScale(double scale)
{
    return std::isfinite(scale) && scale > 0;
}

} // namespace

// With a scale of 2, a time 10 s after the start gives 10000 / 2 = 5000 ms; a time before the
// start gives a negative position.
std::optional<milliseconds> VideoInfo::positionForSessionTime(system_clock::time_point time) const
{
    if (!startTime || !usableScale(timelineScale))
        return std::nullopt;
    // Fractions of a millisecond are kept until after the division, so rounding happens once.
    const double differenceMs =
        std::chrono::duration<double, std::milli>(time - *startTime).count();
    return milliseconds{static_cast<std::int64_t>(std::round(differenceMs / timelineScale))};
}

// With a scale of 2, position 5000 ms gives the start plus 10 s. Rounding can make a round trip
// differ slightly.
std::optional<system_clock::time_point>
VideoInfo::sessionTimeForPosition(std::chrono::duration<double, std::milli> position) const
{
    if (!startTime || !usableScale(timelineScale))
        return std::nullopt;
    const auto offset =
        milliseconds{static_cast<std::int64_t>(std::round(position.count() * timelineScale))};
    return *startTime + offset;
}

std::string VideoInfo::toString() const
{
    std::ostringstream out;
    // Just the number of request headers is printed, so their values stay out of the text.
    out << "VideoInfo(id: " << id << ", size: " << size.width << "x" << size.height
        << ", vodUrl: " << vodUrl.value_or("null") << ", liveUrl: " << liveUrl.value_or("null")
        << ", requestHeaders: " << requestHeaders.size()
        << ", startTime: " << (startTime ? formatIsoTimeUtc(*startTime) : std::string("null"))
        << ", timelineScale: " << timelineScale << ", latency: " << latencyOrZero().count()
        << "ms, growing: " << (growing ? "true" : "false") << ")";
    return out.str();
}

} // namespace zavro
