#pragma once

#include <chrono>
#include <string>

namespace zavro {

/// Whole minutes (at least two digits, not wrapped at 60) and seconds, "75:03"; a negative
/// duration gets a leading "-" before its absolute value ("-00:05"). Sub-second parts are
/// dropped.
std::string toMMSS(std::chrono::milliseconds duration);

} // namespace zavro
