#pragma once

#include "core/log/zavro_logger.h"
#include "domain/features/sharing/wifi_join_service.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

class MethodChannel;

/// Asks the host to join or leave a Wi-Fi network over the channel "zavro/wifi_join" (used to
/// reach an opposing team's box as a guest). A host without a handler, as on this desktop,
/// answers `unsupported`; platform errors become results, never exceptions. The passphrase is
/// never logged. Main thread only.
class PlatformWifiJoinService final : public WifiJoinService
{
public:
    static constexpr const char *channelName = "zavro/wifi_join";

    explicit PlatformWifiJoinService(MethodChannel &channel);

    QCoro::Task<WifiJoinResult> join(std::string ssid, std::string passphrase) override;
    QCoro::Task<> leave(std::string ssid) override;

private:
    MethodChannel &m_channel;
    ZavroLogger m_logger{"PlatformWifiJoinService"};
};

} // namespace zavro
