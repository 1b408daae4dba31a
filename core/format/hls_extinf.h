#pragma once

#include "core/format/hls_tags.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace zavro {

/// The seconds of an "#EXTINF:" line (white space around it already cut): the text after the tag
/// up to the first ",", without ASCII blanks around it, read as a decimal number ("6", "+6.0",
/// "5.005", "1e1"). None for a line of another tag and for anything that is not a finite number;
/// the sign and the range are the reader's to judge.
std::optional<double> hlsExtinfSeconds(std::string_view line);

/// The duration of an "#EXTINF:" line in whole microseconds, halves away from zero; none also for
/// a negative number and beyond 1e9 seconds, where a count of microseconds would overflow further
/// on.
std::optional<std::chrono::microseconds> hlsExtinfDuration(std::string_view line);

/// The target duration of an "#EXT-X-TARGETDURATION:" line (white space around it already cut):
/// the decimal digits after the tag, without ASCII blanks around them. None for a line of another
/// tag, for anything but digits (a sign, a fraction) and beyond 1e9 seconds, as for "#EXTINF:".
std::optional<std::chrono::seconds> hlsTargetDuration(std::string_view line);

} // namespace zavro
