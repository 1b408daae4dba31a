/*
 * Writes byte counts as short texts in two styles, one picking its unit by thresholds and one by
 * repeated division by 1024. Neither keeps state.
 */
#include "app/shared/format/size_format.h"

#include <QString>

#include <array>

namespace zavro {

// The unit is chosen before rounding, so 1048575 bytes, one below a mebibyte, read "1024.0 KB".
std::string formatBytes(std::int64_t bytes)
{
    constexpr std::int64_t kib = 1024;
    constexpr std::int64_t mib = kib * 1024;
    constexpr std::int64_t gib = mib * 1024;
    // QString::number writes a point whatever the process's C locale says.
    if (bytes < kib)
        return std::to_string(bytes) + " B";
    if (bytes < mib)
        return QString::number(double(bytes) / double(kib), 'f', 1).toStdString() + " KB";
    if (bytes >= gib)
        return QString::number(double(bytes) / double(gib), 'f', 2).toStdString() + " GB";
    return QString::number(double(bytes) / double(mib), 'f', 1).toStdString() + " MB";
}

std::string formatRoundedBytes(std::int64_t bytes)
{
    if (bytes <= 0)
        return "0 B";
    static constexpr std::array<const char *, 5> units{"B", "kB", "MB", "GB", "TB"};
    double value = double(bytes);
    std::size_t unit = 0;
    // The second condition stops at the last unit, so larger counts stay in TB with a bigger
    // number.
    while (value >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    // The unrounded value decides the decimals: 5 bytes give "5.0 B" and 99.96 gives "100.0".
    return QString::number(value, 'f', value < 100 ? 1 : 0).toStdString() + " " + units[unit];
}

} // namespace zavro
