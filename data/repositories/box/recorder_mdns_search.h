#pragma once

#include "data/repositories/box/discovery_probe.h"
#include "data/services/dns_sd/mdns_transport.h"

#include <chrono>
#include <memory>

namespace zavro {

class TimerSource;

/// How long each raw mDNS lookup collects answers.
struct MdnsSearchWindows
{
    std::chrono::milliseconds ptr{5000};
    std::chrono::milliseconds srv{2000};
    std::chrono::milliseconds a{2000};
    std::chrono::milliseconds txt{2000};
};

/// The box's own service type, as the box announces it.
inline constexpr const char *recorderServiceType = "_zavro._tcp";

/// Finds the box by raw mDNS: PTR of the service, SRV of each instance, A of each target, then a
/// health probe; when the probe fails at a known address, the instance's TXT record may still
/// name the box. Each search owns its client for its own duration. Main thread only.
class MdnsRecorderSearch
{
public:
    MdnsRecorderSearch(MdnsTransportFactory transports, std::shared_ptr<TimerSource> timers,
                       MdnsSearchWindows windows = {});

    /// The first preferred box, else the first one found, else nothing.
    QCoro::Task<std::optional<RecorderHealth>>
    discover(HealthCheck check, PreferenceCheck preferred, FailureStageSink stage);
    /// A health built from the TXT record of an instance at `address` (no port in its base URL).
    QCoro::Task<std::optional<RecorderHealth>> discoverViaTxtRecord(std::string address,
                                                                    FailureStageSink stage);

private:
    MdnsTransportFactory m_transports;
    std::shared_ptr<TimerSource> m_timers;
    MdnsSearchWindows m_windows;
};

} // namespace zavro
