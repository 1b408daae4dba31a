#pragma once

#include "data/services/dns_sd/recorder_dns_sd_discovery.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <vector>

namespace zavro {

class TimerSource;

/// An endpoint a DNS-SD browse found: an IPv4 address literal and a port above 0.
struct BonjourService
{
    std::string host;
    int port = 0;

    bool operator==(const BonjourService &) const = default;
};

/// Browses the local network for the box's service.
class BonjourScanner
{
public:
    virtual ~BonjourScanner() = default;
    /// The endpoints in first-seen order; a failure of the browser ends it with that failure.
    virtual QCoro::Task<Result<std::vector<BonjourService>>> browse() = 0;
};

/// Collects resolved services for a fixed time, one endpoint per address and port (a later event
/// replaces an earlier one in place). IPv6 addresses and port 0 give no endpoint. Main thread only.
class DnsSdRecorderScanner final : public BonjourScanner
{
public:
    DnsSdRecorderScanner(RecorderDnsSdDiscoveryFactory factory, std::shared_ptr<TimerSource> timers,
                         std::chrono::milliseconds browseDuration = std::chrono::seconds{4});

    QCoro::Task<Result<std::vector<BonjourService>>> browse() override;

private:
    RecorderDnsSdDiscoveryFactory m_factory;
    std::shared_ptr<TimerSource> m_timers;
    std::chrono::milliseconds m_browseDuration;
};

} // namespace zavro
