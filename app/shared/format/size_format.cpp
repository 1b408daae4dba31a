#include "app/shared/format/size_format.h"

#include <QString>

namespace zavro {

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

} // namespace zavro
