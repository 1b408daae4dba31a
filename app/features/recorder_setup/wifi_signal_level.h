#pragma once

#include <cstdint>

namespace zavro {

/// How a Wi-Fi network's signal reads, from its strength in dBm.
enum class WifiSignalLevel { excellent, good, fair, weak };

/// At least -55 dBm excellent, at least -65 good, at least -75 fair, below that weak.
constexpr WifiSignalLevel wifiSignalLevelOf(std::int64_t dBm)
{
    if (dBm >= -55)
        return WifiSignalLevel::excellent;
    if (dBm >= -65)
        return WifiSignalLevel::good;
    if (dBm >= -75)
        return WifiSignalLevel::fair;
    return WifiSignalLevel::weak;
}

} // namespace zavro
