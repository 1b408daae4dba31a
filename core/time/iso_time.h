#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// The one reader and writer of ISO-8601 date-times. Every layer reads through `readIsoTimeText`,
/// so a text that one part of the client accepts is accepted by all of them. Accepted forms:
///
/// | part     | forms                                                                        |
/// |----------|------------------------------------------------------------------------------|
/// | date     | "YYYY-MM-DD"; "+YYYYYY-MM-DD" or "-YYYYYY-MM-DD" for years past four digits |
/// | time     | none, or "T", "t" or a blank, then "hh:mm", "hh:mm:ss" or "hh:mm:ss.f...";   |
/// |          | the fraction takes "." or "," and one or more digits (past six are dropped)  |
/// | zone     | none; "Z" or "z"; an offset "+hh", "+hhmm" or "+hh:mm" (or "-"), which may   |
/// |          | follow a blank                                                               |
///
/// Days that do not exist, fields out of range (hour 24, minute 60, offset hour 24) and trailing
/// text are refused.
struct IsoTimeText
{
    enum class Zone { none, utc, offset };

    /// The date and time as written, before any zone is applied.
    std::chrono::local_time<std::chrono::microseconds> wallClock;
    Zone zone = Zone::none;
    /// East of UTC; set when `zone` is `offset`.
    std::chrono::minutes offset{0};

    bool operator==(const IsoTimeText &) const = default;
};
std::optional<IsoTimeText> readIsoTimeText(std::string_view text);

/// A point in time read from ISO-8601 text, with whether the text named its zone. A text without a
/// zone designator is a wall-clock time of this machine's local zone; legacy session documents
/// hold such texts and are rewritten to UTC, so readers need to know which kind they got.
struct IsoTime
{
    std::chrono::system_clock::time_point time;
    bool hasZone = false;

    bool operator==(const IsoTime &) const = default;
};
/// `readIsoTimeText` with its zone applied; none also for a time outside what a system clock time
/// point can hold.
std::optional<IsoTime> parseIsoTime(std::string_view text);

/// "2024-03-01T10:00:00.000Z": UTC with milliseconds, or six fraction digits when the time carries
/// microseconds.
std::string formatIsoTimeUtc(std::chrono::system_clock::time_point time);
/// The wall-clock fields in the same form, without a zone ("2024-03-01T10:00:00.000"). Years
/// outside 0..9999 are written with their sign and six digits.
void appendIsoWallClock(std::string &out, std::chrono::local_time<std::chrono::microseconds> time);

/// Milliseconds since the epoch as a time point, saturated to what a time point can hold (about
/// 292 years either side): stamps from peers can carry any number of digits.
std::chrono::system_clock::time_point timeFromEpochMillis(std::int64_t millis);

} // namespace zavro
