#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// A point in time read from ISO-8601 text, with whether the text named its zone. A text without a
/// zone designator is a wall-clock time of this machine's local zone; legacy session documents
/// hold such texts and are rewritten to UTC, so readers need to know which kind they got.
struct IsoTime
{
    std::chrono::system_clock::time_point time;
    bool hasZone = false;

    bool operator==(const IsoTime &) const = default;
};

/// Reads "2024-03-01", "2024-03-01T10:00", "2024-03-01T10:00:00.123456Z", "...+01:00", "...+0100"
/// and the same with a blank instead of "T". Fractions keep up to microseconds. Days that do not
/// exist, fields out of range and trailing text give none.
std::optional<IsoTime> parseIsoTime(std::string_view text);

/// Milliseconds since the epoch as a time point, saturated to what a time point can hold (about
/// 292 years either side): stamps from peers can carry any number of digits.
std::chrono::system_clock::time_point timeFromEpochMillis(std::int64_t millis);

/// "2024-03-01T10:00:00.000Z": UTC with milliseconds, or six fraction digits when the time carries
/// microseconds.
std::string formatIsoTimeUtc(std::chrono::system_clock::time_point time);

} // namespace zavro
