/*
 * Drops empty spans, sorts the rest by start and sweeps them once, adding each merged stretch when
 * a gap ends it.
 */
#include "domain/models/session/media_coverage.h"

#include <algorithm>
#include <utility>

namespace zavro {

std::chrono::milliseconds MediaCoverage::unionOf(const std::vector<MediaInterval> &intervals,
                                                 std::chrono::system_clock::time_point now)
{
    using Time = std::chrono::system_clock::time_point;
    std::vector<std::pair<Time, Time>> spans;
    for (const auto &interval : intervals) {
        const Time end = interval.endedAt.value_or(now);
        if (end > interval.startedAt)
            spans.emplace_back(interval.startedAt, end);
    }
    if (spans.empty())
        return std::chrono::milliseconds{0};
    std::sort(spans.begin(), spans.end());

    Time::duration total{0};
    auto current = spans.front();
    for (std::size_t i = 1; i < spans.size(); ++i) {
        const auto &next = spans[i];
        // Spans 0-10, 5-20 and 30-40 merge to 0-20, which is added when 30 is reached; the total
        // becomes 30.
        if (current.second < next.first) {
            total += current.second - current.first;
            current = next;
        } else if (next.second > current.second) {
            current.second = next.second;
        }
    }
    // The loop adds a stretch only when a later one begins, so the last is still open here.
    total += current.second - current.first;
    return std::chrono::duration_cast<std::chrono::milliseconds>(total);
}

} // namespace zavro
