/*
 * Merges the entries of an uplink scan by SSID and orders them by signal, working on a copy.
 */
#include "domain/features/recorder_setup/recorder_network.h"

#include <algorithm>

namespace zavro {

std::vector<RecorderUplinkNetwork>
RecorderUplinkNetwork::dedupedBySsid(const std::vector<RecorderUplinkNetwork> &networks)
{
    std::vector<RecorderUplinkNetwork> merged;
    for (const auto &network : networks) {
        if (network.ssid.empty())
            continue;
        const auto same = std::find_if(merged.begin(), merged.end(), [&](const auto &known) {
            return known.ssid == network.ssid;
        });
        if (same == merged.end()) {
            merged.push_back(network);
            continue;
        }
        // Readings of -70 and -50 for one SSID leave -50.
        same->signal = std::max(same->signal, network.signal);
        same->encrypted = same->encrypted || network.encrypted;
    }
    // Sorting waits for the merge to finish, since a later duplicate can still raise an entry's
    // signal.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto &a, const auto &b) { return a.signal > b.signal; });
    return merged;
}

} // namespace zavro
