#pragma once

#include "domain/features/downloads/session_download_progress.h"

#include <cstdint>
#include <optional>

namespace zavro {

/// The small bar under the rail's download icon: its colour as 0xAARRGGBB and how much of it is
/// filled, 0 to 1.
struct DownloadRailBar
{
    std::uint32_t color = 0xFF9E9E9E;
    double fill = 0.0;

    bool operator==(const DownloadRailBar &) const = default;
};

/// Grey and empty without a record or while the sources are unavailable, green and full when
/// completed, amber with the downloaded fraction while downloading, grey and empty otherwise.
DownloadRailBar downloadRailBar(const std::optional<SessionDownloadProgress> &progress);

} // namespace zavro
