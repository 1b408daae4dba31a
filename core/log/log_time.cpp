#include "core/log/log_time.h"

#include <cstdio>

namespace zavro {

using namespace std::chrono;

WallClock systemWallClock()
{
    return [] { return system_clock::now(); };
}

std::string isoUtcText(system_clock::time_point time)
{
    const auto micros = time_point_cast<microseconds>(time);
    const auto day = floor<days>(micros);
    const year_month_day date{day};
    const hh_mm_ss clock{micros - day};
    const auto fraction = clock.subseconds().count();
    char text[40];
    if (fraction % 1000 == 0) {
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ",
                      int(date.year()), unsigned(date.month()), unsigned(date.day()),
                      long(clock.hours().count()), long(clock.minutes().count()),
                      long(clock.seconds().count()), long(fraction / 1000));
    } else {
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%06ldZ",
                      int(date.year()), unsigned(date.month()), unsigned(date.day()),
                      long(clock.hours().count()), long(clock.minutes().count()),
                      long(clock.seconds().count()), long(fraction));
    }
    return text;
}

std::string utcDayText(system_clock::time_point time) { return isoUtcText(time).substr(0, 10); }

system_clock::time_point utcDayStart(system_clock::time_point time)
{
    return time_point_cast<system_clock::duration>(floor<days>(time));
}

} // namespace zavro
