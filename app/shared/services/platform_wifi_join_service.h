#pragma once

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

class MethodChannel;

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

/// Asks the host to join or leave a Wi-Fi network over the channel "zavro/wifi_join" (used to
/// reach an opposing team's box as a guest). A host without a handler, as on this desktop,
/// answers `unsupported`; platform errors become results, never exceptions. The passphrase is
/// never logged. Main thread only.
class PlatformWifiJoinService
{
public:
    static constexpr const char *channelName = "zavro/wifi_join";

    explicit PlatformWifiJoinService(MethodChannel &channel);

    QCoro::Task<WifiJoinResult> join(std::string ssid, std::string passphrase);
    QCoro::Task<> leave(std::string ssid);

private:
    MethodChannel &m_channel;
    ZavroLogger m_logger{"PlatformWifiJoinService"};
};

} // namespace zavro
