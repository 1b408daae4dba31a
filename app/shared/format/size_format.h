#pragma once

#include <cstdint>
#include <string>

namespace zavro {

/// A byte count in binary units with a point as the decimal separator in both languages:
/// "1023 B", "1.5 KB", "1.0 MB", "1.00 GB" (GB from 1 GiB up, with two decimals). A negative
/// count, which no size should be, is shown in bytes.
std::string formatBytes(std::int64_t bytes);

} // namespace zavro
