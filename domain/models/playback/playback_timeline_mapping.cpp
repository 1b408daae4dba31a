/*
 * Converts between session time and media position in both directions, cleaning the scale with the
 * same helper so that the two agree. With scale 2, 10 s of session time are 5 s of media, and
 * back.
 */
#include "domain/models/playback/playback_timeline_mapping.h"

#include <cmath>
#include <limits>

namespace zavro {

namespace {

using namespace std::chrono;

double usableScale(double scale)
{
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

// Rounds halves away from zero and saturates, so a huge value from a peer cannot overflow.
std::int64_t roundSaturated(long double value)
{
    constexpr auto limit = static_cast<long double>(std::numeric_limits<std::int64_t>::max() / 4);
    // Tested first because every comparison with NaN is false, so it would slip past both limits
    // into `llround`.
    if (std::isnan(value))
        return 0;
    if (value > limit)
        return static_cast<std::int64_t>(limit);
    if (value < -limit)
        return static_cast<std::int64_t>(-limit);
    return static_cast<std::int64_t>(std::llround(value));
}

} // namespace

microseconds PlaybackTimelineMapping::positionForSessionTime(SessionInstant time) const
{
    const auto difference = (time - sessionStart).count();
    const double scale = usableScale(timelineScale);
    // Stays in whole integers, so the common unscaled case is exact and never rounded or
    // saturated.
    if (scale == 1.0)
        return microseconds{difference};
    return microseconds{roundSaturated(static_cast<long double>(difference) / scale)};
}

SessionInstant PlaybackTimelineMapping::sessionTimeForPosition(microseconds position) const
{
    const double scale = usableScale(timelineScale);
    if (scale == 1.0)
        return sessionStart + position;
    return sessionStart +
           microseconds{roundSaturated(static_cast<long double>(position.count()) * scale)};
}

bool PlaybackTimelineMapping::covers(SessionInstant time) const
{
    if (time < sessionStart)
        return false;
    // The duration is media time: 10 s at scale 2 cover 20 s of session time.
    return !duration || time <= sessionTimeForPosition(*duration);
}

} // namespace zavro
