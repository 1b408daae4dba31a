#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace zavro {

/// The wall clock the log writer, its files and the boot recovery log read; tests pass a fake.
using WallClock = std::function<std::chrono::system_clock::time_point()>;
WallClock systemWallClock();

/// The UTC date "YYYY-MM-DD" of a time.
std::string utcDayText(std::chrono::system_clock::time_point time);
/// 00:00 UTC of the day of `time`.
std::chrono::system_clock::time_point utcDayStart(std::chrono::system_clock::time_point time);

} // namespace zavro
