/*
 * Gives Wi-Fi join outcomes a text form; `toString` builds on the outcome names.
 */
#include "domain/features/sharing/wifi_join_service.h"

namespace zavro {

const char *wifiJoinOutcomeName(WifiJoinOutcome outcome)
{
    switch (outcome) {
    case WifiJoinOutcome::joined: return "joined";
    case WifiJoinOutcome::alreadyConnected: return "alreadyConnected";
    case WifiJoinOutcome::declined: return "declined";
    case WifiJoinOutcome::timeout: return "timeout";
    case WifiJoinOutcome::unsupported: return "unsupported";
    case WifiJoinOutcome::failed: return "failed";
    }
    // A value outside the enumerators reads as a failure.
    return "failed";
}

std::string WifiJoinResult::toString() const
{
    std::string text = std::string("WifiJoinResult(") + wifiJoinOutcomeName(outcome);
    // Tests presence, not content: an empty detail still adds the comma and space.
    if (detail)
        text += ", " + *detail;
    return text + ")";
}

} // namespace zavro
