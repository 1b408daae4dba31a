/*
 * Stamps each request it handles with the current time in an X-App-Time header, in UTC with
 * milliseconds.
 */
#include "data/services/remote/app_time_header_interceptor.h"

#include <cstdio>

namespace zavro {

AppTimeHeaderInterceptor::AppTimeHeaderInterceptor(Clock clock) : m_clock(std::move(clock))
{
    // An empty clock would throw when called, so the system clock stands in.
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
}

void AppTimeHeaderInterceptor::onRequest(HttpRequest &request)
{
    setHeader(request.headers, "X-App-Time", headerValue(m_clock()));
}

std::string AppTimeHeaderInterceptor::headerValue(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // Rounds down, also before 1970, so the time of day is never negative: 1 ms before the epoch
    // gives 1969-12-31T23:59:59.999Z.
    const auto millis = floor<milliseconds>(time);
    const auto day = floor<days>(millis);
    const year_month_day date{day};
    const hh_mm_ss clock{millis - day};
    char text[40];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

} // namespace zavro
