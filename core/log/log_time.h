#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace zavro {

/// The wall clock the log writer, its files and the boot recovery log read; tests pass a fake.
using WallClock = std::function<std::chrono::system_clock::time_point()>;
WallClock systemWallClock();

/// UTC as ISO-8601: date, "T", time with three digits of milliseconds, three more digits of
/// microseconds when they are not zero, and "Z" ("2024-03-01T10:00:00.123Z").
std::string isoUtcText(std::chrono::system_clock::time_point time);
/// The UTC date "YYYY-MM-DD" of a time.
std::string utcDayText(std::chrono::system_clock::time_point time);
/// 00:00 UTC of the day of `time`.
std::chrono::system_clock::time_point utcDayStart(std::chrono::system_clock::time_point time);

} // namespace zavro
