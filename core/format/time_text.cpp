#include "core/format/time_text.h"

#include <cstdio>

namespace zavro {

std::string toMMSS(std::chrono::milliseconds duration)
{
    const bool negative = duration.count() < 0;
    // Through unsigned, so that the most negative duration has an absolute value too.
    const auto absoluteMs = negative ? 0ULL - static_cast<unsigned long long>(duration.count())
                                     : static_cast<unsigned long long>(duration.count());
    const auto totalSeconds = absoluteMs / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%s%02llu:%02llu", negative ? "-" : "", totalSeconds / 60,
                  totalSeconds % 60);
    return text;
}

} // namespace zavro
