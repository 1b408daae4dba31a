/*
 * Maps a discovery status to a fixed name by its variant index.
 */
#include "domain/features/box/box_discovery_status.h"

namespace zavro {

std::string_view boxDiscoveryStatusName(const BoxDiscoveryStatus &status)
{
    static constexpr std::string_view names[] = {
        "BoxDiscoveryUnknown",   "BoxDiscoveryNotFound",     "BoxDiscoveryNeedsSetup",
        "BoxDiscoveryNeedsAuth", "BoxDiscoveryIncompatible", "BoxDiscoveryConnected",
    };
    // This checks only the count; the names must also follow the variant's order.
    static_assert(std::size(names) == std::variant_size_v<BoxDiscoveryStatus>);
    return names[status.index()];
}

} // namespace zavro
