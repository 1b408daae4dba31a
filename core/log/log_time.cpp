/*
 * Supplies the current wall time and cuts times down to UTC days.
 */
#include "core/log/log_time.h"

#include "core/time/iso_time.h"

namespace zavro {

using namespace std::chrono;

WallClock systemWallClock()
{
    return [] { return system_clock::now(); };
}

std::string utcDayText(system_clock::time_point time)
{
    return formatIsoTimeUtc(time).substr(0, 10);
}

system_clock::time_point utcDayStart(system_clock::time_point time)
{
    // `floor` rounds towards the past, so times before 1970 also get their own day's start.
    return time_point_cast<system_clock::duration>(floor<days>(time));
}

} // namespace zavro
