#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

enum class WifiJoinOutcome { joined, alreadyConnected, declined, timeout, unsupported, failed };

/// "joined", "alreadyConnected", ...
const char *wifiJoinOutcomeName(WifiJoinOutcome outcome);

struct WifiJoinResult
{
    WifiJoinOutcome outcome = WifiJoinOutcome::failed;
    /// The platform's error code, when it reported one.
    std::optional<std::string> detail;
    bool operator==(const WifiJoinResult &) const = default;
    /// "WifiJoinResult(<outcome>)" or "WifiJoinResult(<outcome>, <detail>)".
    std::string toString() const;
};

/// Joins or leaves a Wi-Fi network on the platform (to reach an opposing team's box as a guest).
/// Platform errors are results, never exceptions; the passphrase is never logged.
class WifiJoinService
{
public:
    virtual ~WifiJoinService() = default;
    virtual QCoro::Task<WifiJoinResult> join(std::string ssid, std::string passphrase) = 0;
    /// Forgets the network; a failure is only logged.
    virtual QCoro::Task<> leave(std::string ssid) = 0;
};

} // namespace zavro
