#pragma once

#include <cstdint>
#include <string>

namespace zavro {

/// A byte count in binary units with a point as the decimal separator in both languages:
/// "1023 B", "1.5 KB", "1.0 MB", "1.00 GB" (GB from 1 GiB up, with two decimals). A negative
/// count, which no size should be, is shown in bytes.
std::string formatBytes(std::int64_t bytes);

/// A byte count in binary units rounded for a sentence: "0 B" for 0 or less; otherwise divided
/// by 1024 while at least 1024 (up to TB), with one decimal below 100 and none from 100 on:
/// "500 B", "1.5 kB", "4.5 GB", "120 GB". The decimal separator is a point in both languages.
std::string formatRoundedBytes(std::int64_t bytes);

} // namespace zavro
